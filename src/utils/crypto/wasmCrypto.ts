/**
 * The page's binding of the payload-encryption module. The module is loaded
 * once, while the page starts; `encryptData` and `sealSignIn` wait for that load.
 */
export interface PayloadCipher {
  encryptData(plaintext: string): string;
  /** The sign-in certificate, sealed, and its `sign` MAC over the three sealed parts. */
  sealSignIn(certificate: string, sealedKey: string, sealedOffset: string): { certificate: string; sign: string };
}
export type CryptoModuleLoader = () => Promise<PayloadCipher>;

const defaultLoader: CryptoModuleLoader = async () => {
  const { loadTarselCrypto } = await import('../wasm/tarsel-crypto');
  return loadTarselCrypto();
};

let loader: CryptoModuleLoader = defaultLoader;
let loading: Promise<PayloadCipher> | null = null;

/** Starts loading the module (idempotent); a failed load may be tried again. */
export function loadWasmCrypto(): Promise<PayloadCipher> {
  if (!loading) {
    loading = loader().catch((error: unknown) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}

/** Encrypts UTF-8 text for the backend; the result is Base64 text. */
export async function encryptData(plaintext: string): Promise<string> {
  return (await loadWasmCrypto()).encryptData(plaintext);
}

/** Seals the sign-in certificate and computes the request's `sign`. */
export async function sealSignIn(
  certificate: string,
  sealedKey: string,
  sealedOffset: string,
): Promise<{ certificate: string; sign: string }> {
  return (await loadWasmCrypto()).sealSignIn(certificate, sealedKey, sealedOffset);
}

/** Replaces the module loader (tests inject one; pass null to restore the real module). */
export function setCryptoModuleLoader(next: CryptoModuleLoader | null): void {
  loader = next ?? defaultLoader;
  loading = null;
}

/**
 * Start-up: begins loading the module so that the first sign-in does not
 * wait for it. The load time is recorded as the performance measure
 * "ts-crypto-load".
 */
export function preloadWasmCrypto(): void {
  const startedAt = performance.now();
  loadWasmCrypto().then(
    () => performance.measure('ts-crypto-load', { start: startedAt, end: performance.now() }),
    (error: unknown) => console.error('[wasmCrypto] load failed:', error),
  );
}
