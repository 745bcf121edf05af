import type { PreAuthLoginRequest } from '../../services/api/services/auth';
import { encryptData as wasmEncryptData, sealSignIn as wasmSealSignIn, type PayloadCipher } from '../crypto/wasmCrypto';
import { randomId, type RandomBytes } from './randomId';


type Awaitable<T> = T | Promise<T>;

export interface PreAuthLoginDeps {
  encryptData: (plaintext: string) => Awaitable<string>;
  sealSignIn: (...args: Parameters<PayloadCipher['sealSignIn']>) => Awaitable<ReturnType<PayloadCipher['sealSignIn']>>;
  random?: RandomBytes;
  now?: () => number;
}

const KEY_PAIR_ID_LENGTH = 24;
const CERTIFICATE_RANDOM_LENGTH = 16;

/**
 * Builds the sign-in request: the password travels only inside the encrypted
 * certificate; `sign` is a MAC over the three sealed parts under a secret that
 * only the page and the service derive from the certificate's encryption.
 */
export async function buildPreAuthLogin(
  username: string,
  password: string,
  deps: PreAuthLoginDeps = { encryptData: wasmEncryptData, sealSignIn: wasmSealSignIn },
): Promise<PreAuthLoginRequest> {
  const time = (deps.now ?? Date.now)();
  const keyPairId = randomId(KEY_PAIR_ID_LENGTH, deps.random);
  const encryptedKey = await deps.encryptData(keyPairId);
  const certificate = JSON.stringify({
    time,
    au: password,
    k: encryptedKey,
    kid: keyPairId,
    random: randomId(CERTIFICATE_RANDOM_LENGTH, deps.random),
  });
  const offset = await deps.encryptData(String(time));
  const { certificate: encryptedCertificate, sign } = await deps.sealSignIn(certificate, encryptedKey, offset);
  return {
    username: username.trim(),
    'key-pair-id': keyPairId,
    key: encryptedKey,
    offset,
    certificate: encryptedCertificate,
    sign,
  };
}
