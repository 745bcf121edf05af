import { create } from 'zustand';
import type { AnnotationSnapshot } from '../components/chartViewer/sketchLayerUtils';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import {
  clearStoredSnapshots,
  deleteStoredSnapshot,
  readStoredSnapshot,
  writeStoredSnapshot,
} from '../services/charts/chartAnnotationsIdb';
import { useUserStore } from './userStore';

export interface ChartAnnotationsState {
  byChart: Record<string, AnnotationSnapshot>;
  /** Keeps the chart's marks in memory and in the page's database under the signed-in pilot. */
  saveSnapshot: (chartId: string, snapshot: AnnotationSnapshot) => void;
  clearSnapshot: (chartId: string) => void;
  /** The chart's marks from memory, else from the page's database (kept in memory from then on). */
  loadSnapshot: (chartId: string) => Promise<AnnotationSnapshot | null>;
  reset: () => void;
}

function warn(action: string) {
  return (error: unknown) => console.warn(`[chartAnnotations] could not ${action}`, error);
}

/** Resolved once the latest sign-out has emptied the stored marks. */
let cleared: Promise<void> = Promise.resolve();

export const useChartAnnotationsStore = create<ChartAnnotationsState>()((set, get) => ({
  byChart: {},
  saveSnapshot: (chartId, snapshot) => {
    set((s) => ({ byChart: { ...s.byChart, [chartId]: snapshot } }));
    const userId = useUserStore.getState().userId;
    if (userId) void cleared.then(() => writeStoredSnapshot(userId, chartId, snapshot)).catch(warn('store the marks'));
  },
  clearSnapshot: (chartId) => {
    set((s) => {
      const { [chartId]: _gone, ...rest } = s.byChart;
      return { byChart: rest };
    });
    const userId = useUserStore.getState().userId;
    if (userId) void cleared.then(() => deleteStoredSnapshot(userId, chartId)).catch(warn('delete the marks'));
  },
  loadSnapshot: async (chartId) => {
    const inMemory = get().byChart[chartId];
    if (inMemory) return inMemory;
    const userId = useUserStore.getState().userId;
    if (!userId) return null;
    try {
      await cleared;
      const stored = await readStoredSnapshot(userId, chartId);
      if (!stored || useUserStore.getState().userId !== userId) return null;
      if (!get().byChart[chartId]) set((s) => ({ byChart: { ...s.byChart, [chartId]: stored } }));
      return get().byChart[chartId];
    } catch (error) {
      warn('read the marks')(error);
      return null;
    }
  },
  reset: () => {
    set({ byChart: {} });
    cleared = clearStoredSnapshots().catch(warn('empty the stored marks'));
  },
}));

registerSessionReset('chartAnnotations', () => useChartAnnotationsStore.getState().reset());
