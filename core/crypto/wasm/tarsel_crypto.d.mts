// Types of the generated tarsel_crypto module.
export interface TarselCryptoModule {
  /** UTF-8 text in, Base64 (encapsulated key, ciphertext, tag) out. */
  encryptData(plaintext: string): string;
}

export interface TarselCryptoOptions {
  /** Where the .wasm file is, given its bare name. */
  locateFile?: (path: string, scriptDirectory: string) => string;
  /** The .wasm bytes, when they are already at hand (Node, tests). */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export default function createTarselCrypto(options?: TarselCryptoOptions): Promise<TarselCryptoModule>;
