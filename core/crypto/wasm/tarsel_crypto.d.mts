// Types of the generated tarsel_crypto module.
export interface TarselCryptoModule {
  /** UTF-8 text in, Base64 (encapsulated key, ciphertext, tag) out. */
  encryptData(plaintext: string): string;
  /**
   * The sign-in request's certificate, sealed, and its `sign`: an HMAC-SHA-256 (hex) over the
   * sealed key, offset and certificate, keyed by a secret exported from the certificate's context.
   */
  sealSignIn(certificate: string, sealedKey: string, sealedOffset: string): { certificate: string; sign: string };
}

export interface TarselCryptoOptions {
  /** Where the .wasm file is, given its bare name. */
  locateFile?: (path: string, scriptDirectory: string) => string;
  /** The .wasm bytes, when they are already at hand (Node, tests). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export default function createTarselCrypto(options?: TarselCryptoOptions): Promise<TarselCryptoModule>;
