import type { DBSchema } from 'idb';
import { sharedConnection } from '../../utils/idb/sharedConnection';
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

/** One shared connection; see `sharedConnection`. */
const connection = sharedConnection<NavdataSchema>(NAVDATA_DB_NAME, 1, (db) => {
  if (!db.objectStoreNames.contains('version')) db.createObjectStore('version', { keyPath: 'id' });
  if (!db.objectStoreNames.contains('sectors')) db.createObjectStore('sectors', { keyPath: 'icao' });
});

/** Whether a row can be stored and drawn: a text key and a first feature with an outline. */
export function isUsableSectorRow(row: unknown): row is RawSectorRow {
  if (typeof row !== 'object' || row === null) return false;
  const r = row as RawSectorRow;
  const type = r.geojson?.features?.[0]?.geometry?.type;
  return typeof r.icao === 'string' && r.icao.trim() !== '' && (type === 'Polygon' || type === 'MultiPolygon');
}

export async function readCachedVersion(): Promise<NavdataVersion | null> {
  try {
    const record = await (await connection.open()).get('version', CURRENT);
    if (!record) return null;
    const { id: _id, ...version } = record;
    return version;
  } catch {
    return null;
  }
}

export async function readCachedSectors(): Promise<RawSectorRow[]> {
  try {
    return await (await connection.open()).getAll('sectors');
  } catch {
    return [];
  }
}

/**
 * Replaces the cached file in one transaction over both stores: the rows and the version
 * record are written together or not at all, so a failed write keeps the old pair.
 */
export async function replaceCachedNavdata(version: NavdataVersion, rows: readonly RawSectorRow[]): Promise<void> {
  const db = await connection.open();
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
  connection.forget();
}
