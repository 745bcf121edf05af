import type { PreAuthLoginRequest } from '../../services/api/services/auth';
import { encryptData as wasmEncryptData } from '../crypto/wasmCrypto';
import { randomId, type RandomBytes } from './randomId';
import { sha256Hex } from './sha256Hex';


export interface PreAuthLoginDeps {
  encryptData: (plaintext: string) => Promise<string> | string;
  random?: RandomBytes;
  now?: () => number;
}

const KEY_PAIR_ID_LENGTH = 24;
const CERTIFICATE_RANDOM_LENGTH = 16;

/**
 * Builds the sign-in request: the password travels only inside the
 * encrypted certificate and as its SHA-256 digest.
 */
export async function buildPreAuthLogin(
  username: string,
  password: string,
  deps: PreAuthLoginDeps = { encryptData: wasmEncryptData },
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
  const [offset, encryptedCertificate, sign] = await Promise.all([
    deps.encryptData(String(time)),
    deps.encryptData(certificate),
    sha256Hex(password),
  ]);
  return {
    username: username.trim(),
    'key-pair-id': keyPairId,
    key: encryptedKey,
    offset,
    certificate: encryptedCertificate,
    sign,
  };
}
