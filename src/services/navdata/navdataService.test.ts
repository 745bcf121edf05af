import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { RawSectorRow } from '../atc/types';
import { forgetNavdataConnection, readCachedSectors, readCachedVersion } from './navdataIdb';
import { fillSectorData } from './navdataService';

const row = (icao: string, extra: Record<string, unknown> = {}): RawSectorRow => ({
  icao,
  name: icao,
  geojson: { type: 'FeatureCollection', features: [{ geometry: { type: 'Polygon', coordinates: [[[0, 0], [1, 0], [1, 1], [0, 0]]] } }] },
  ...extra,
});
const version = (bundle: string, id: string) => ({ bundle_id: bundle, version_id: id, update_date: '2026-12-16T06:00:00Z' });

let published: { version: unknown; rows: unknown; versionStatus?: number };
let fetched: string[];

beforeEach(() => {
  vi.stubGlobal('indexedDB', new IDBFactory());
  forgetNavdataConnection();
  fetched = [];
  vi.stubGlobal('fetch', async (url: string) => {
    fetched.push(url.replace(/^.*\/efb\/public-navdata\//, ''));
    const body = url.includes('version.json') ? published.version : published.rows;
    const status = url.includes('version.json') ? (published.versionStatus ?? 200) : 200;
    return { ok: status < 300, status, json: async () => body };
  });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function fill() {
  const applied: string[][] = [];
  let seen: unknown = null;
  await fillSectorData((rows) => applied.push(rows.map((r) => r.icao).sort()), (v) => (seen = v));
  return { applied, seen };
}

describe('sector file cache', () => {
  it('empty cache: downloads and applies only the new rows, stores both', async () => {
    published = { version: version('1', '2612.1'), rows: [row('A_CTR'), row('B_CTR'), row('C_APP')] };
    const { applied, seen } = await fill();
    expect(applied).toEqual([['A_CTR', 'B_CTR', 'C_APP']]);
    expect(seen).toEqual(version('1', '2612.1'));
    expect(fetched[0]).toMatch(/^version\.json\?t=\d+$/);
    expect(fetched[1]).toBe('app.json?remote_version=1');
    expect(await readCachedVersion()).toEqual(version('1', '2612.1'));
  });

  it('same version: no download, the cached rows are applied', async () => {
    published = { version: version('1', '2612.1'), rows: [row('A_CTR')] };
    await fill();
    fetched = [];
    const { applied } = await fill();
    expect(fetched.filter((f) => f.startsWith('app.json'))).toEqual([]);
    expect(applied).toEqual([['A_CTR']]);
  });

  it('a new version_id downloads; three rows replaced by two leave none of the old', async () => {
    published = { version: version('1', '2612.1'), rows: [row('A_CTR'), row('B_CTR'), row('C_APP')] };
    await fill();
    published = { version: version('1', '2612.2'), rows: [row('A_CTR'), row('D_CTR')] };
    const { applied } = await fill();
    expect(applied).toEqual([['A_CTR', 'B_CTR', 'C_APP'], ['A_CTR', 'D_CTR']]); // old rows first, then the new
    expect((await readCachedSectors()).map((r) => r.icao)).toEqual(['A_CTR', 'D_CTR']);
    expect((await readCachedVersion())?.version_id).toBe('2612.2');
  });

  it('malformed rows are dropped before writing', async () => {
    published = { version: version('1', '1'), rows: [row('A_CTR'), { icao: 5 }, { name: 'no key' }, row('B_CTR', { geojson: null }), null] };
    const { applied } = await fill();
    expect(applied).toEqual([['A_CTR']]);
    expect((await readCachedSectors()).map((r) => r.icao)).toEqual(['A_CTR']);
  });

  it('a failed write keeps the old version with its rows, and the downloaded rows still apply', async () => {
    published = { version: version('1', '1'), rows: [row('A_CTR'), row('B_CTR')] };
    await fill();
    // A value that cannot be stored makes the write fail half way.
    published = { version: version('2', '2'), rows: [row('C_CTR'), row('D_CTR', { extra: () => 1 })] };
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { applied } = await fill();
    expect(applied[applied.length - 1]).toEqual(['C_CTR', 'D_CTR']);
    expect(await readCachedVersion()).toEqual(version('1', '1'));
    expect((await readCachedSectors()).map((r) => r.icao)).toEqual(['A_CTR', 'B_CTR']);
    // So the next start still sees the update.
    fetched = [];
    published.rows = [row('C_CTR')];
    await fill();
    expect(fetched.some((f) => f.startsWith('app.json'))).toBe(true);
  });

  it('version.json unreachable: the cache is applied only when it has rows', async () => {
    published = { version: null, rows: [], versionStatus: 503 };
    expect((await fill()).applied).toEqual([]);
    published = { version: version('1', '1'), rows: [row('A_CTR')] };
    await fill();
    published = { version: null, rows: [], versionStatus: 503 };
    expect((await fill()).applied).toEqual([['A_CTR']]);
  });

  it('without IndexedDB the downloaded rows still apply', async () => {
    vi.stubGlobal('indexedDB', undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    published = { version: version('1', '1'), rows: [row('A_CTR')] };
    expect((await fill()).applied).toEqual([['A_CTR']]);
  });
});
