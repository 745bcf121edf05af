import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import type { ChartPlanview, ChartVariant } from '../types/charts';

export type ChartViewerPhase = 'closed' | 'loading' | 'ready' | 'error';

export interface ChartViewerOpen {
  title: string;
  chartId: string;
  airportIcao: string;
  geoCollaborated: boolean;
}

interface ChartViewerFields extends ChartViewerOpen {
  phase: ChartViewerPhase;
  source: Blob | null;
  variant: ChartVariant;
  error: string;
  geoPlanview: ChartPlanview | null;
}

export interface ChartViewerState extends ChartViewerFields {
  beginOpen: (open: ChartViewerOpen) => void;
  markReady: (source: Blob, variant: ChartVariant) => void;
  markError: (message: string) => void;
  setGeoPlanview: (planview: ChartPlanview | null) => void;
  close: () => void;
}

const initial: ChartViewerFields = {
  phase: 'closed',
  title: '',
  chartId: '',
  airportIcao: '',
  geoCollaborated: false,
  source: null,
  variant: 'auto',
  error: '',
  geoPlanview: null,
};

/** The one chart shown in the viewer. */
export const useChartViewerOverlayStore = create<ChartViewerState>()((set) => ({
  ...initial,
  beginOpen: (open) => set({ ...initial, ...open, phase: 'loading' }),
  markReady: (source, variant) => set({ phase: 'ready', source, variant, error: '' }),
  markError: (error) => set({ phase: 'error', error, source: null }),
  setGeoPlanview: (geoPlanview) => set({ geoPlanview }),
  close: () => set(initial),
}));

registerSessionReset('chartViewer', () => useChartViewerOverlayStore.getState().close());
