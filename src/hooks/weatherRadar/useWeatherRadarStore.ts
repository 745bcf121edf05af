import { create } from 'zustand';
import { isWeatherLayerId, type WeatherLayerId } from '../../components/weatherRadar/config/layerConfig';
import type { WeatherManifest } from '../../services/weatherRadar/localWeatherService';
import type { RadarFrame } from '../../services/weatherRadar/rainViewerService';

export type AirSigmetProperties = Record<string, unknown>;

export interface WeatherRadarState {
  enabled: boolean;
  pickerOpen: boolean;
  selectedLayers: WeatherLayerId[];
  radarHost: string;
  radarFrames: RadarFrame[];
  radarFrameIndex: number;
  playing: boolean;
  latestManifest: WeatherManifest | null;
  detailDataLoading: boolean;
  radarOpacity: number;
  detailOpacity: number;
  airsigmetEnabled: boolean;
  airsigmetLoading: boolean;
  airsigmetFeatures: AirSigmetProperties[];
  /** The latest load failure shown under the legend (text key under weatherRadar.errors and its values). */
  layerError: { key: string; params: Record<string, string | number> } | null;

  setEnabled: (on: boolean) => void;
  toggleEnabled: () => void;
  setPickerOpen: (open: boolean) => void;
  setSelectedLayers: (ids: readonly string[]) => void;
  toggleLayer: (id: WeatherLayerId) => void;
  setRadarFrames: (host: string, frames: RadarFrame[], index?: number) => void;
  setRadarFrameIndex: (index: number) => void;
  setPlaying: (playing: boolean) => void;
  setLatestManifest: (manifest: WeatherManifest | null) => void;
  setDetailDataLoading: (loading: boolean) => void;
  setRadarOpacity: (value: number) => void;
  setDetailOpacity: (value: number) => void;
  setAirsigmetEnabled: (on: boolean) => void;
  setAirsigmetLoading: (loading: boolean) => void;
  setAirsigmetFeatures: (features: AirSigmetProperties[]) => void;
  setLayerError: (error: WeatherRadarState['layerError']) => void;
}

/** De-duplicated, only known layers, never empty. */
export function normalizeSelection(ids: readonly unknown[]): WeatherLayerId[] {
  const out: WeatherLayerId[] = [];
  for (const id of ids) if (isWeatherLayerId(id) && !out.includes(id)) out.push(id);
  return out.length ? out : ['radar'];
}

const clamp01 = (v: number) => (Number.isFinite(v) ? Math.min(1, Math.max(0, v)) : 0);
const clampIndex = (index: number, count: number) => (count === 0 ? 0 : Math.min(count - 1, Math.max(0, Math.trunc(index) || 0)));

export const RADAR_OPACITY_LEVELS = { weak: 0.45, medium: 0.65, strong: 0.85 } as const;

export const useWeatherRadarStore = create<WeatherRadarState>()((set) => ({
  enabled: false,
  pickerOpen: false,
  selectedLayers: ['radar'],
  radarHost: '',
  radarFrames: [],
  radarFrameIndex: 0,
  playing: false,
  latestManifest: null,
  detailDataLoading: false,
  radarOpacity: 0.78,
  detailOpacity: 1,
  airsigmetEnabled: false,
  airsigmetLoading: false,
  airsigmetFeatures: [],
  layerError: null,

  setEnabled: (on) =>
    set((s) => (on ? { enabled: true, selectedLayers: normalizeSelection(s.selectedLayers) } : { enabled: false, playing: false })),
  toggleEnabled: () =>
    set((s) => (s.enabled ? { enabled: false, playing: false } : { enabled: true, selectedLayers: normalizeSelection(s.selectedLayers) })),
  setPickerOpen: (open) => set({ pickerOpen: open }),
  setSelectedLayers: (ids) => set({ selectedLayers: normalizeSelection(ids) }),
  toggleLayer: (id) =>
    set((s) => ({
      selectedLayers: normalizeSelection(s.selectedLayers.includes(id) ? s.selectedLayers.filter((l) => l !== id) : [...s.selectedLayers, id]),
    })),
  setRadarFrames: (host, frames, index = 0) => set({ radarHost: host, radarFrames: frames, radarFrameIndex: clampIndex(index, frames.length) }),
  setRadarFrameIndex: (index) => set((s) => ({ radarFrameIndex: clampIndex(index, s.radarFrames.length) })),
  setPlaying: (playing) => set({ playing }),
  setLatestManifest: (manifest) => set({ latestManifest: manifest }),
  setDetailDataLoading: (loading) => set({ detailDataLoading: loading }),
  setRadarOpacity: (value) => set({ radarOpacity: clamp01(value) }),
  setDetailOpacity: (value) => set({ detailOpacity: clamp01(value) }),
  setAirsigmetEnabled: (on) => set(on ? { airsigmetEnabled: true } : { airsigmetEnabled: false, airsigmetFeatures: [] }),
  setAirsigmetLoading: (loading) => set({ airsigmetLoading: loading }),
  setAirsigmetFeatures: (features) => set({ airsigmetFeatures: features }),
  setLayerError: (error) => set({ layerError: error }),
}));
