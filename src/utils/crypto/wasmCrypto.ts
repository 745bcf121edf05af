/**
 * The page's binding of the payload-encryption module. The module is loaded
 * once, while the page starts; `encryptData` waits for that load.
 */
export type EncryptFn = (plaintext: string) => string;
export type CryptoModuleLoader = () => Promise<EncryptFn>;

const defaultLoader: CryptoModuleLoader = async () => {
  const { loadTarselCrypto } = await import('../wasm/tarsel-crypto');
  return loadTarselCrypto();
};

let loader: CryptoModuleLoader = defaultLoader;
let loading: Promise<EncryptFn> | null = null;

/** Starts loading the module (idempotent); a failed load may be tried again. */
export function loadWasmCrypto(): Promise<EncryptFn> {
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
  const encrypt = await loadWasmCrypto();
  return encrypt(plaintext);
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
