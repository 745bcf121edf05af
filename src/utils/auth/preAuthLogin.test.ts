import { describe, expect, it } from 'vitest';
import { buildPreAuthLogin } from './preAuthLogin';
import { randomId } from './randomId';

/** A reversible stand-in for the cipher, so the test can read what was encrypted. */
const fakeEncrypt = (plaintext: string) => `enc(${plaintext})`;
const fakeSealSignIn = (certificate: string, key: string, offset: string) => ({
  certificate: fakeEncrypt(certificate),
  sign: `mac(${key}|${offset}|${fakeEncrypt(certificate)})`,
});
const decrypt = (ciphertext: string) => /^enc\((.*)\)$/s.exec(ciphertext)?.[1] ?? '';

describe('randomId', () => {
  it('maps bytes modulo 62 over A–Z, a–z, 0–9', () => {
    const bytes = [0, 25, 26, 51, 52, 61, 62, 123, 247];
    const id = randomId(bytes.length, (buffer) => buffer.set(bytes.concat(Array(buffer.length - bytes.length).fill(0))));
    expect(id).toBe('AZaz09A9' + '9');
  });

  it('redraws bytes that would bias the first characters', () => {
    let call = 0;
    const id = randomId(2, (buffer) => {
      buffer.fill(call++ === 0 ? 250 : 1);
      buffer[buffer.length - 1] = 248;
    });
    expect(id).toBe('BB');
  });

  it('draws from the cryptographic generator by default', () => {
    const ids = new Set(Array.from({ length: 50 }, () => randomId(24)));
    expect(ids.size).toBe(50);
    for (const id of ids) expect(id).toMatch(/^[A-Za-z0-9]{24}$/);
  });
});

describe('buildPreAuthLogin', () => {
  it('builds every field from the trimmed user name, the password and fresh identifiers', async () => {
    const now = 1_790_000_000_123;
    const request = await buildPreAuthLogin('  pilot01 ', 'pa ss', { encryptData: fakeEncrypt, sealSignIn: fakeSealSignIn, now: () => now });
    expect(request.username).toBe('pilot01');
    expect(request['key-pair-id']).toMatch(/^[A-Za-z0-9]{24}$/);
    expect(request.key).toBe(`enc(${request['key-pair-id']})`);
    expect(decrypt(request.offset)).toBe('1790000000123');
    const certificate = JSON.parse(decrypt(request.certificate)) as Record<string, unknown>;
    expect(certificate).toEqual({
      time: now,
      au: 'pa ss',
      k: request.key,
      kid: request['key-pair-id'],
      random: expect.stringMatching(/^[A-Za-z0-9]{16}$/),
    });
    // The MAC covers the three sealed parts as sent.
    expect(request.sign).toBe(`mac(${request.key}|${request.offset}|${request.certificate})`);
    expect(Object.keys(request).sort()).toEqual(['certificate', 'key', 'key-pair-id', 'offset', 'sign', 'username']);
  });

  it('never sends the password in the clear', async () => {
    const request = await buildPreAuthLogin('pilot', 'hunter2-secret', {
      encryptData: (p) => btoa(unescape(encodeURIComponent(p))).split('').reverse().join(''),
      sealSignIn: (c) => ({ certificate: btoa(unescape(encodeURIComponent(c))), sign: '0'.repeat(64) }),
    });
    expect(JSON.stringify(request)).not.toContain('hunter2-secret');
  });
});
