import type { ChartFile } from '../../types/charts';

export const CHART_BLOB_CACHE_MAX_ENTRIES = 30;
export const CHART_BLOB_CACHE_MAX_BYTES = 128 * 1024 * 1024;

/**
 * Chart files in memory, least recently used first out: at most 30 files
 * and 128 MiB together. A file larger than the byte bound alone is dropped
 * as soon as it is stored (the viewer still shows it).
 */
export class ChartBlobCache {
  private readonly entries = new Map<string, ChartFile>();
  private bytes = 0;

  constructor(
    private readonly maxEntries = CHART_BLOB_CACHE_MAX_ENTRIES,
    private readonly maxBytes = CHART_BLOB_CACHE_MAX_BYTES,
  ) {}

  /** The file, now the most recently used; undefined when not kept. */
  get(key: string): ChartFile | undefined {
    const entry = this.entries.get(key);
    if (!entry) return undefined;
    this.entries.delete(key);
    this.entries.set(key, entry);
    return entry;
  }

  /** Stores the file as the most recent; an entry under the same key is replaced, not counted twice. */
  set(key: string, file: ChartFile): void {
    this.delete(key);
    this.entries.set(key, file);
    this.bytes += file.blob.size;
    for (const [oldest, entry] of this.entries) {
      if (this.entries.size <= this.maxEntries && this.bytes <= this.maxBytes) break;
      this.entries.delete(oldest);
      this.bytes = Math.max(0, this.bytes - entry.blob.size);
    }
  }

  delete(key: string): void {
    const entry = this.entries.get(key);
    if (!entry) return;
    this.entries.delete(key);
    this.bytes = Math.max(0, this.bytes - entry.blob.size);
  }

  clear(): void {
    this.entries.clear();
    this.bytes = 0;
  }

  keys(): string[] {
    return [...this.entries.keys()];
  }

  get byteTotal(): number {
    return this.bytes;
  }

  get size(): number {
    return this.entries.size;
  }
}

export function chartFileKey(airportIcao: string, chartId: string): string {
  return `${airportIcao.trim().toUpperCase()}:${chartId}`;
}
