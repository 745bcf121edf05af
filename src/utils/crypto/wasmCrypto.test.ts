import { afterEach, describe, expect, it, vi } from 'vitest';
import { encryptData, setCryptoModuleLoader } from './wasmCrypto';

afterEach(() => setCryptoModuleLoader(null));

describe('payload-encryption binding', () => {
  it('loads the module once for every caller', async () => {
    const loader = vi.fn(async () => (text: string) => `sealed(${text})`);
    setCryptoModuleLoader(loader);
    await expect(Promise.all([encryptData('a'), encryptData('b')])).resolves.toEqual(['sealed(a)', 'sealed(b)']);
    expect(loader).toHaveBeenCalledTimes(1);
  });

  it('tries the load again after a failure', async () => {
    const loader = vi
      .fn<() => Promise<(text: string) => string>>()
      .mockRejectedValueOnce(new Error('fetch failed'))
      .mockResolvedValue((text) => `sealed(${text})`);
    setCryptoModuleLoader(loader);
    await expect(encryptData('x')).rejects.toThrow('fetch failed');
    await expect(encryptData('x')).resolves.toBe('sealed(x)');
  });

});
