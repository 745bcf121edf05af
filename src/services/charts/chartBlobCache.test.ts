// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { ChartBlobCache, CHART_BLOB_CACHE_MAX_BYTES } from './chartBlobCache';

const MiB = 1024 * 1024;

/** A blob that reports a size without holding the bytes. */
function sized(size: number): Blob {
  return { size, type: 'image/png' } as Blob;
}

describe('chart file cache', () => {
  it('evicts the least recently used of 31 charts; a read moves an entry to the end', () => {
    const cache = new ChartBlobCache();
    for (let i = 1; i <= 30; i++) cache.set(`ZSPD:${i}`, { blob: sized(1000), variant: 'image' });
    expect(cache.get('ZSPD:1')).toBeDefined();
    cache.set('ZSPD:31', { blob: sized(1000), variant: 'image' });
    expect(cache.size).toBe(30);
    expect(cache.get('ZSPD:2')).toBeUndefined();
    expect(cache.keys()[0]).toBe('ZSPD:3');
    expect(cache.keys().at(-2)).toBe('ZSPD:1');
    expect(cache.byteTotal).toBe(30 * 1000);
  });

  it('keeps no single file over the byte bound, and evicts older files to fit a large one', () => {
    const cache = new ChartBlobCache();
    cache.set('A', { blob: sized(100 * MiB), variant: 'image' });
    cache.set('B', { blob: sized(130 * MiB), variant: 'pdf' });
    expect(cache.keys()).toEqual([]);
    expect(cache.byteTotal).toBe(0);

    cache.set('C', { blob: sized(100 * MiB), variant: 'image' });
    cache.set('D', { blob: sized(40 * MiB), variant: 'image' });
    expect(cache.keys()).toEqual(['D']);
    expect(cache.byteTotal).toBeLessThanOrEqual(CHART_BLOB_CACHE_MAX_BYTES);
  });

  it('counts a chart stored twice once', () => {
    const cache = new ChartBlobCache();
    cache.set('A', { blob: sized(10), variant: 'image' });
    cache.set('B', { blob: sized(20), variant: 'image' });
    cache.set('A', { blob: sized(15), variant: 'image' });
    expect(cache.keys()).toEqual(['B', 'A']);
    expect(cache.byteTotal).toBe(35);
  });
});
