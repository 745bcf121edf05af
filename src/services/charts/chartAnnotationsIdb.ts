import type { DBSchema } from 'idb';
import { sharedConnection } from '../../utils/idb/sharedConnection';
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

const connection = sharedConnection<AnnotationSchema>(ANNOTATIONS_DB_NAME, 1, (db) => {
  if (!db.objectStoreNames.contains('snapshots')) db.createObjectStore('snapshots', { keyPath: ['userId', 'chartId'] });
});

export async function readStoredSnapshot(userId: string, chartId: string): Promise<AnnotationSnapshot | null> {
  const record = await (await connection.open()).get('snapshots', [userId, chartId]);
  return record?.snapshot ?? null;
}

export async function writeStoredSnapshot(userId: string, chartId: string, snapshot: AnnotationSnapshot): Promise<void> {
  await (await connection.open()).put('snapshots', { userId, chartId, snapshot });
}

export async function deleteStoredSnapshot(userId: string, chartId: string): Promise<void> {
  await (await connection.open()).delete('snapshots', [userId, chartId]);
}

export async function clearStoredSnapshots(): Promise<void> {
  await (await connection.open()).clear('snapshots');
}
