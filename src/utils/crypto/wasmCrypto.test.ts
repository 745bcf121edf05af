import { afterEach, describe, expect, it, vi } from 'vitest';
import { encryptData, setCryptoModuleLoader, type PayloadCipher } from './wasmCrypto';

const cipher = (): PayloadCipher => ({
  encryptData: (text) => `sealed(${text})`,
  sealSignIn: (certificate) => ({ certificate: `sealed(${certificate})`, sign: 'mac' }),
});

afterEach(() => setCryptoModuleLoader(null));

describe('payload-encryption binding', () => {
  it('loads the module once for every caller', async () => {
    const loader = vi.fn(async () => cipher());
    setCryptoModuleLoader(loader);
    await expect(Promise.all([encryptData('a'), encryptData('b')])).resolves.toEqual(['sealed(a)', 'sealed(b)']);
    expect(loader).toHaveBeenCalledTimes(1);
  });

  it('tries the load again after a failure', async () => {
    const loader = vi
      .fn<() => Promise<PayloadCipher>>()
      .mockRejectedValueOnce(new Error('fetch failed'))
      .mockResolvedValue(cipher());
    setCryptoModuleLoader(loader);
    await expect(encryptData('x')).rejects.toThrow('fetch failed');
    await expect(encryptData('x')).resolves.toBe('sealed(x)');
  });

});
