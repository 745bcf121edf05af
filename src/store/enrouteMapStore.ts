import type { Map as MapLibreMap } from 'maplibre-gl';
import { create } from 'zustand';
import type { LayerGroup, LayerOverrides } from '../configs/map/enrouteLayerGroups';
import { ALL_AIRPORT_CATEGORIES, type AirportCategory, type AirwayBand } from '../configs/map/enrouteMapFilters';
import { DEFAULT_PRESET, type EnrouteMapPreset } from '../configs/map/enrouteMapPresets';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import type { OnlinePilotRecord } from '../services/atc/types';
import { readStorage, writeStorage } from '../utils/dom/safeStorage';
import {
  MAP_PREFERENCES_KEY,
  migrateAndroidLiquidGlass,
  normalizeRefreshInterval,
  parseMapPreferences,
  serializeMapPreferences,
  type EnrouteMapPreferences,
  type LiquidGlassStrength,
  type TrafficIconTheme,
} from './enrouteMapPreferences';

/** An online pilot as the traffic service reports it. */
export type OnlinePilot = OnlinePilotRecord;

export interface EnrouteMapState extends EnrouteMapPreferences {
  map: MapLibreMap | null;
  mapStyleLoaded: boolean;
  atcEnabled: boolean;
  locateEnabled: boolean;
  measureEnabled: boolean;
  pilots: OnlinePilot[];
  ownshipCallsign: string | null;

  setMap: (map: MapLibreMap | null) => void;
  setMapStyleLoaded: (loaded: boolean) => void;
  setTheme: (theme: 'light' | 'dark') => void;
  toggleTheme: () => void;
  setPreset: (preset: EnrouteMapPreset) => void;
  setLayerGroupOverride: (group: LayerGroup, visible: boolean) => void;
  resetOverrides: () => void;
  setAirportCategory: (category: AirportCategory, on: boolean) => void;
  selectAllAirportCategories: () => void;
  setAirwayBand: (band: AirwayBand) => void;
  setLiquidGlassEnabled: (on: boolean) => void;
  setLiquidGlassStrength: (strength: LiquidGlassStrength) => void;
  setTrafficEnabled: (on: boolean) => void;
  toggleTrafficEnabled: () => void;
  setAtcEnabled: (on: boolean) => void;
  toggleAtcEnabled: () => void;
  setOwnshipHaloEnabled: (on: boolean) => void;
  setShowChartTraffic: (on: boolean) => void;
  setShowTrafficLabel: (on: boolean) => void;
  setLocateEnabled: (on: boolean) => void;
  toggleLocateEnabled: () => void;
  setMeasureEnabled: (on: boolean) => void;
  toggleMeasureEnabled: () => void;
  setTrafficIconTheme: (theme: TrafficIconTheme) => void;
  setPilots: (pilots: OnlinePilot[] | null) => void;
  setOwnshipCallsign: (callsign: string | null) => void;
  setTrafficRefreshInterval: (ms: number) => void;
  /** Forgets what belongs to the signed-in pilot: the online pilots and the own callsign. */
  resetSessionState: () => void;
}

function systemTheme(): 'light' | 'dark' {
  if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 'light';
  return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
}

export function defaultMapPreferences(): EnrouteMapPreferences {
  return {
    theme: systemTheme(),
    preset: DEFAULT_PRESET,
    overrides: {},
    airportCategories: { ...ALL_AIRPORT_CATEGORIES },
    airwayBand: 'preset',
    liquidGlassEnabled: true,
    liquidGlassStrength: 'medium',
    trafficIconTheme: 'classic',
    trafficEnabled: true,
    trafficRefreshInterval: 15000,
    ownshipHaloEnabled: true,
    showChartTraffic: false,
    showTrafficLabel: true,
  };
}

const PERSISTED_FIELDS = Object.keys(defaultMapPreferences()) as (keyof EnrouteMapPreferences)[];

export function pickPreferences(state: EnrouteMapPreferences): EnrouteMapPreferences {
  return Object.fromEntries(PERSISTED_FIELDS.map((k) => [k, state[k]])) as unknown as EnrouteMapPreferences;
}

/** Whether the pilot has changed anything the reset entry would undo. */
export function layersCustomised(s: Pick<EnrouteMapState, 'overrides' | 'airwayBand' | 'airportCategories'>): boolean {
  return (
    Object.keys(s.overrides).length > 0 ||
    s.airwayBand !== 'preset' ||
    !s.airportCategories.ifr ||
    !s.airportCategories.vfr ||
    !s.airportCategories.water
  );
}

migrateAndroidLiquidGlass(typeof navigator === 'undefined' ? undefined : navigator.userAgent);
const initial = parseMapPreferences(readStorage(MAP_PREFERENCES_KEY)) ?? defaultMapPreferences();

export const useEnrouteMapStore = create<EnrouteMapState>()((set, get) => ({
  ...initial,
  map: null,
  mapStyleLoaded: false,
  atcEnabled: true,
  locateEnabled: true,
  measureEnabled: false,
  pilots: [],
  ownshipCallsign: null,

  setMap: (map) => set({ map }),
  setMapStyleLoaded: (mapStyleLoaded) => set({ mapStyleLoaded }),
  setTheme: (theme) => set({ theme: theme === 'dark' ? 'dark' : 'light' }),
  toggleTheme: () => set({ theme: get().theme === 'dark' ? 'light' : 'dark' }),
  setPreset: (preset) =>
    set({ preset, overrides: {}, airportCategories: { ...ALL_AIRPORT_CATEGORIES }, airwayBand: 'preset' }),
  setLayerGroupOverride: (group, visible) => set({ overrides: { ...get().overrides, [group]: visible } as LayerOverrides }),
  resetOverrides: () => set({ overrides: {}, airportCategories: { ...ALL_AIRPORT_CATEGORIES }, airwayBand: 'preset' }),
  setAirportCategory: (category, on) => set({ airportCategories: { ...get().airportCategories, [category]: on } }),
  selectAllAirportCategories: () => set({ airportCategories: { ...ALL_AIRPORT_CATEGORIES } }),
  setAirwayBand: (airwayBand) => set({ airwayBand }),
  setLiquidGlassEnabled: (liquidGlassEnabled) => set({ liquidGlassEnabled }),
  setLiquidGlassStrength: (liquidGlassStrength) => set({ liquidGlassStrength }),
  setTrafficEnabled: (trafficEnabled) => set({ trafficEnabled }),
  toggleTrafficEnabled: () => set({ trafficEnabled: !get().trafficEnabled }),
  setAtcEnabled: (atcEnabled) => set({ atcEnabled }),
  toggleAtcEnabled: () => set({ atcEnabled: !get().atcEnabled }),
  setOwnshipHaloEnabled: (ownshipHaloEnabled) => set({ ownshipHaloEnabled }),
  setShowChartTraffic: (showChartTraffic) => set({ showChartTraffic }),
  setShowTrafficLabel: (showTrafficLabel) => set({ showTrafficLabel }),
  setLocateEnabled: (locateEnabled) => set({ locateEnabled }),
  toggleLocateEnabled: () => set({ locateEnabled: !get().locateEnabled }),
  setMeasureEnabled: (measureEnabled) => set({ measureEnabled }),
  toggleMeasureEnabled: () => set({ measureEnabled: !get().measureEnabled }),
  setTrafficIconTheme: (trafficIconTheme) => set({ trafficIconTheme }),
  setPilots: (pilots) => set({ pilots: pilots ?? [] }),
  setOwnshipCallsign: (ownshipCallsign) => set({ ownshipCallsign }),
  setTrafficRefreshInterval: (ms) => set({ trafficRefreshInterval: normalizeRefreshInterval(ms) }),
  resetSessionState: () => set({ pilots: [], ownshipCallsign: null }),
}));

registerSessionReset('enrouteMapTraffic', () => useEnrouteMapStore.getState().resetSessionState());

/** The document carries the translucent-panel switch and strength for the style sheets. */
export function applyLiquidGlassToDocument(enabled: boolean, strength: LiquidGlassStrength): void {
  if (typeof document === 'undefined') return;
  document.documentElement.setAttribute('data-ts-liquid-glass', enabled ? 'on' : 'off');
  document.documentElement.setAttribute('data-ts-liquid-glass-strength', strength);
}

applyLiquidGlassToDocument(initial.liquidGlassEnabled, initial.liquidGlassStrength);

useEnrouteMapStore.subscribe((state, previous) => {
  if (state.liquidGlassEnabled !== previous.liquidGlassEnabled || state.liquidGlassStrength !== previous.liquidGlassStrength) {
    applyLiquidGlassToDocument(state.liquidGlassEnabled, state.liquidGlassStrength);
  }
  if (PERSISTED_FIELDS.some((k) => state[k] !== previous[k])) {
    writeStorage(MAP_PREFERENCES_KEY, serializeMapPreferences(pickPreferences(state)));
  }
});
