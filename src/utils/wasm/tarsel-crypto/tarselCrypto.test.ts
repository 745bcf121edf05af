// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { loadTarselCrypto } from './index';

// Decryption is the service's side and is checked against this module by the
// native interop test; here: the binding's text handling.
const wasmBinary = readFileSync(new URL('./generated/tarsel_crypto.wasm', import.meta.url));

function sealedLength(base64: string): number {
  return Buffer.from(base64, 'base64').length;
}

describe('tarsel_crypto binding', () => {
  it('encrypts the UTF-8 bytes of any text into fresh Base64 each time', async () => {
    const { encryptData } = await loadTarselCrypto({ wasmBinary });
    const cases = ['', 'abc', '浦东机场', '羽田空港', 'x'.repeat(65536)];
    for (const text of cases) {
      const first = encryptData(text);
      expect(first).toMatch(/^[A-Za-z0-9+/]+={0,2}$/);
      // 32-byte encapsulated key + ciphertext + 16-byte tag.
      expect(sealedLength(first)).toBe(32 + new TextEncoder().encode(text).length + 16);
      expect(encryptData(text)).not.toBe(first);
    }
  });

  it('seals the sign-in certificate and gives a hex MAC that changes with every sealing', async () => {
    const { encryptData, sealSignIn } = await loadTarselCrypto({ wasmBinary });
    const key = encryptData('kid');
    const offset = encryptData('1790000000000');
    const certificate = JSON.stringify({ au: 'パスワード', kid: 'kid' });
    const first = sealSignIn(certificate, key, offset);
    expect(sealedLength(first.certificate)).toBe(32 + new TextEncoder().encode(certificate).length + 16);
    expect(first.sign).toMatch(/^[0-9a-f]{64}$/);
    const second = sealSignIn(certificate, key, offset);
    expect(second.certificate).not.toBe(first.certificate);
    expect(second.sign).not.toBe(first.sign);
  });
});
