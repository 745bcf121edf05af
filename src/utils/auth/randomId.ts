const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
/** Bytes at or above this value would favour the first characters; they are drawn again. */
const UNBIASED_LIMIT = 256 - (256 % ALPHABET.length);

export type RandomBytes = (bytes: Uint8Array<ArrayBuffer>) => void;

const browserRandom: RandomBytes = (bytes) => {
  crypto.getRandomValues(bytes);
};

/**
 * A random identifier over A–Z, a–z, 0–9 from the cryptographic generator:
 * one byte per character taken modulo 62, redrawing the few bytes that
 * would make some characters likelier than others.
 */
export function randomId(length: number, random: RandomBytes = browserRandom): string {
  let id = '';
  const buffer = new Uint8Array(Math.max(length, 16));
  while (id.length < length) {
    random(buffer);
    for (const byte of buffer) {
      if (byte >= UNBIASED_LIMIT) continue;
      id += ALPHABET[byte % ALPHABET.length];
      if (id.length === length) break;
    }
  }
  return id;
}
