import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';

export type ChartRasterPhase = 'closed' | 'loading' | 'ready' | 'error';

export const DEFAULT_CHART_RASTER_OPACITY = 0.75;
export const CHART_RASTER_OPACITY_RANGE = [0.1, 1] as const;

export interface ChartRasterOverlayState {
  phase: ChartRasterPhase;
  chartId: string;
  airportIcao: string;
  title: string;
  error: string;
  opacity: number;
  beginOpen: (chartId: string, airportIcao: string, title: string) => void;
  markReady: () => void;
  markError: (message: string) => void;
  setOpacity: (opacity: number) => void;
  close: () => void;
}

/** The one chart laid over the enroute map. */
export const useChartRasterOverlayStore = create<ChartRasterOverlayState>()((set) => ({
  phase: 'closed',
  chartId: '',
  airportIcao: '',
  title: '',
  error: '',
  opacity: DEFAULT_CHART_RASTER_OPACITY,
  beginOpen: (chartId, airportIcao, title) => set({ phase: 'loading', chartId, airportIcao, title, error: '' }),
  markReady: () => set({ phase: 'ready', error: '' }),
  markError: (error) => set({ phase: 'error', error }),
  setOpacity: (opacity) =>
    set({ opacity: Math.min(Math.max(opacity, CHART_RASTER_OPACITY_RANGE[0]), CHART_RASTER_OPACITY_RANGE[1]) }),
  close: () => set({ phase: 'closed', chartId: '', airportIcao: '', title: '', error: '' }),
}));

registerSessionReset('chartRasterOverlay', () => useChartRasterOverlayStore.getState().close());
