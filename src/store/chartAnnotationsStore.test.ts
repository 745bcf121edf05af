import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_SNAPSHOT, type AnnotationSnapshot } from '../components/chartViewer/sketchLayerUtils';
import { readStoredSnapshot } from '../services/charts/chartAnnotationsIdb';
import { useChartAnnotationsStore } from './chartAnnotationsStore';
import { useUserStore } from './userStore';

const marks: AnnotationSnapshot = {
  ...DEFAULT_SNAPSHOT,
  brushColor: '#3b82f6',
  brushSize: 9,
  actions: [{ mode: 'draw', brush: { color: '#3b82f6', size: 9, type: 'marker' }, points: [{ x: 10, y: 20 }, { x: 30, y: 40 }] }],
};

/** What a reload leaves: the page's database, no memory. */
function reload() {
  useChartAnnotationsStore.setState({ byChart: {} });
}

const store = () => useChartAnnotationsStore.getState();

beforeEach(() => {
  vi.stubGlobal('indexedDB', new IDBFactory());
  useChartAnnotationsStore.setState({ byChart: {} });
  useUserStore.getState().setUserId('pilot-1');
});

describe('chart marks', () => {
  it('survive a reload for the same pilot and chart, and no other', async () => {
    store().saveSnapshot('ZSPD-APT', marks);
    await vi.waitFor(async () => expect(await readStoredSnapshot('pilot-1', 'ZSPD-APT')).toEqual(marks));
    reload();
    expect(await store().loadSnapshot('ZSPD-APT')).toEqual(marks);
    expect(await store().loadSnapshot('ZSPD-SID')).toBeNull();
    reload();
    useUserStore.getState().setUserId('pilot-2');
    expect(await store().loadSnapshot('ZSPD-APT')).toBeNull();
  });

  it('are gone after clear and after sign-out', async () => {
    store().saveSnapshot('A', marks);
    store().saveSnapshot('B', marks);
    store().clearSnapshot('A');
    reload();
    expect(await store().loadSnapshot('A')).toBeNull();
    expect(await store().loadSnapshot('B')).toEqual(marks);
    store().reset();
    expect(store().byChart).toEqual({});
    expect(await store().loadSnapshot('B')).toBeNull();
  });
});
