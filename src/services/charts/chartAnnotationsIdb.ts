import { openDB, type DBSchema, type IDBPDatabase } from 'idb';
import type { AnnotationSnapshot } from '../../components/chartViewer/sketchLayerUtils';

interface StoredSnapshot {
  userId: string;
  chartId: string;
  snapshot: AnnotationSnapshot;
}

interface AnnotationSchema extends DBSchema {
  snapshots: { key: [string, string]; value: StoredSnapshot };
}

export const ANNOTATIONS_DB_NAME = 'VireoChartAnnotations';

let pending: { factory: IDBFactory; db: Promise<IDBPDatabase<AnnotationSchema>> } | null = null;

/** One shared connection per IndexedDB factory; forgotten when it fails or closes. */
function database(): Promise<IDBPDatabase<AnnotationSchema>> {
  const factory = globalThis.indexedDB;
  if (!factory) return Promise.reject(new Error('IndexedDB is not available'));
  if (pending && pending.factory === factory) return pending.db;
  const entry = {
    factory,
    db: openDB<AnnotationSchema>(ANNOTATIONS_DB_NAME, 1, {
      upgrade(db) {
        if (!db.objectStoreNames.contains('snapshots')) db.createObjectStore('snapshots', { keyPath: ['userId', 'chartId'] });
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

export async function readStoredSnapshot(userId: string, chartId: string): Promise<AnnotationSnapshot | null> {
  const record = await (await database()).get('snapshots', [userId, chartId]);
  return record?.snapshot ?? null;
}

export async function writeStoredSnapshot(userId: string, chartId: string, snapshot: AnnotationSnapshot): Promise<void> {
  await (await database()).put('snapshots', { userId, chartId, snapshot });
}

export async function deleteStoredSnapshot(userId: string, chartId: string): Promise<void> {
  await (await database()).delete('snapshots', [userId, chartId]);
}

export async function clearStoredSnapshots(): Promise<void> {
  await (await database()).clear('snapshots');
}
