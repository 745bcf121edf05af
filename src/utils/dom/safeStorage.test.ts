import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isStorageUsable, readStorage, removeStorage, writeStorage } from './safeStorage';

describe('safeStorage', () => {
  afterEach(() => localStorage.clear());

  it('reads, writes and removes through local storage', () => {
    expect(readStorage('a:b:v1')).toBeNull();
    writeStorage('a:b:v1', 'x');
    expect(localStorage.getItem('a:b:v1')).toBe('x');
    expect(readStorage('a:b:v1')).toBe('x');
    removeStorage('a:b:v1');
    expect(readStorage('a:b:v1')).toBeNull();
    expect(isStorageUsable()).toBe(true);
    expect(localStorage.getItem('__ts_storage_probe__')).toBeNull();
  });

  it('never throws when every storage call throws', () => {
    const boom = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(boom);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(boom);
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(boom);
    expect(readStorage('k')).toBeNull();
    expect(() => writeStorage('k', 'v')).not.toThrow();
    expect(() => removeStorage('k')).not.toThrow();
    expect(isStorageUsable()).toBe(false);
  });

  it('treats a storage whose removal fails as unusable', () => {
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(() => {
      throw new Error('nope');
    });
    expect(isStorageUsable()).toBe(false);
  });
});

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.(ts|tsx)$/.test(name) ? [path] : [];
  });
}

it('is the only module that touches browser storage', () => {
  const src = join(__dirname, '../..');
  const direct = sourceFiles(src)
    .filter((f) => /\b(localStorage|sessionStorage)\b/.test(readFileSync(f, 'utf8')))
    .map((f) => relative(src, f));
  expect(direct).toEqual(['utils/dom/safeStorage.ts']);
});
