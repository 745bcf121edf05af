import { openDB, type DBSchema, type IDBPDatabase } from 'idb';
import type { RawSectorRow } from '../atc/types';

/** The published sector file's version record. */
export interface NavdataVersion {
  bundle_id: string | number;
  version_id: string | number;
  update_date: string;
  [field: string]: unknown;
}

interface NavdataSchema extends DBSchema {
  version: { key: string; value: NavdataVersion & { id: string } };
  sectors: { key: string; value: RawSectorRow };
}

export const NAVDATA_DB_NAME = 'TarselNavdata';
const CURRENT = 'current';

let pending: { factory: IDBFactory; db: Promise<IDBPDatabase<NavdataSchema>> } | null = null;

/** One shared connection per IndexedDB factory; forgotten when it fails, closes or must upgrade. */
function database(): Promise<IDBPDatabase<NavdataSchema>> {
  const factory = globalThis.indexedDB;
  if (!factory) return Promise.reject(new Error('IndexedDB is not available'));
  if (pending && pending.factory === factory) return pending.db;
  const entry = {
    factory,
    db: openDB<NavdataSchema>(NAVDATA_DB_NAME, 1, {
      upgrade(db) {
        if (!db.objectStoreNames.contains('version')) db.createObjectStore('version', { keyPath: 'id' });
        if (!db.objectStoreNames.contains('sectors')) db.createObjectStore('sectors', { keyPath: 'icao' });
      },
      blocking(_current, _next, event) {
        (event.target as IDBDatabase).close();
        if (pending === entry) pending = null;
      },
      terminated() {
        if (pending === entry) pending = null;
      },
    }),
  };
  pending = entry;
  entry.db.catch(() => {
    if (pending === entry) pending = null;
  });
  return entry.db;
}

/** Whether a row can be stored and drawn: a text key and a first feature with an outline. */
export function isUsableSectorRow(row: unknown): row is RawSectorRow {
  if (typeof row !== 'object' || row === null) return false;
  const r = row as RawSectorRow;
  const type = r.geojson?.features?.[0]?.geometry?.type;
  return typeof r.icao === 'string' && r.icao.trim() !== '' && (type === 'Polygon' || type === 'MultiPolygon');
}

export async function readCachedVersion(): Promise<NavdataVersion | null> {
  try {
    const record = await (await database()).get('version', CURRENT);
    if (!record) return null;
    const { id: _id, ...version } = record;
    return version;
  } catch {
    return null;
  }
}

export async function readCachedSectors(): Promise<RawSectorRow[]> {
  try {
    return await (await database()).getAll('sectors');
  } catch {
    return [];
  }
}

/**
 * Replaces the cached file in one transaction over both stores: the rows and the version
 * record are written together or not at all, so a failed write keeps the old pair.
 */
export async function replaceCachedNavdata(version: NavdataVersion, rows: readonly RawSectorRow[]): Promise<void> {
  const db = await database();
  const tx = db.transaction(['version', 'sectors'], 'readwrite');
  const done = tx.done;
  // Each request's own result only matters through the transaction's.
  const requests: Promise<unknown>[] = [];
  const issue = (request: Promise<unknown>) => requests.push(request.catch(() => undefined));
  try {
    const sectors = tx.objectStore('sectors');
    issue(sectors.clear());
    for (const row of rows) issue(sectors.put(row));
    issue(tx.objectStore('version').put({ ...version, id: CURRENT }));
  } catch (error) {
    try {
      tx.abort();
    } catch {
      // already finished
    }
    await Promise.all([done.catch(() => undefined), ...requests]);
    throw error;
  }
  await Promise.all([done, ...requests]);
}

/** For tests: forget the shared connection. */
export function forgetNavdataConnection(): void {
  pending = null;
}
