import { isLayerGroup, type LayerOverrides } from '../configs/map/enrouteLayerGroups';
import { AIRWAY_BANDS, type AirportCategories, type AirwayBand } from '../configs/map/enrouteMapFilters';
import { normalizePreset, type EnrouteMapPreset } from '../configs/map/enrouteMapPresets';
import { isAndroidUserAgent } from '../hooks/shell/androidBack';
import { readStorage, writeStorage } from '../utils/dom/safeStorage';

export const MAP_PREFERENCES_KEY = 'enroute:map:preferences:v1';
export const ANDROID_GLASS_MIGRATION_KEY = 'enroute:liquid-glass:android-reenabled:v1';

export type LiquidGlassStrength = 'weak' | 'medium' | 'strong';
export type TrafficIconTheme = 'classic' | 'simulation';
export const TRAFFIC_REFRESH_INTERVALS = [10000, 15000, 20000, 30000] as const;

export interface EnrouteMapPreferences {
  theme: 'light' | 'dark';
  preset: EnrouteMapPreset;
  overrides: LayerOverrides;
  airportCategories: AirportCategories;
  airwayBand: AirwayBand;
  liquidGlassEnabled: boolean;
  liquidGlassStrength: LiquidGlassStrength;
  trafficIconTheme: TrafficIconTheme;
  trafficEnabled: boolean;
  trafficRefreshInterval: number;
  ownshipHaloEnabled: boolean;
  showChartTraffic: boolean;
  showTrafficLabel: boolean;
}

export function normalizeRefreshInterval(value: unknown): number {
  return (TRAFFIC_REFRESH_INTERVALS as readonly unknown[]).includes(value) ? (value as number) : 15000;
}

function readOverrides(value: unknown): LayerOverrides {
  const out: LayerOverrides = {};
  if (!value || typeof value !== 'object' || Array.isArray(value)) return out;
  for (const [group, visible] of Object.entries(value)) {
    if (isLayerGroup(group) && typeof visible === 'boolean') out[group] = visible;
  }
  return out;
}

function readCategories(value: unknown): AirportCategories {
  const record = value && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  const flag = (v: unknown) => (typeof v === 'boolean' ? v : true);
  return { ifr: flag(record.ifr), vfr: flag(record.vfr), water: flag(record.water) };
}

/**
 * Reads a stored record field by field; anything unusable takes its default.
 * Returns null when the text is not a JSON object at all.
 */
export function parseMapPreferences(text: string | null): EnrouteMapPreferences | null {
  if (text === null) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!raw || typeof raw !== 'object' || Array.isArray(raw)) return null;
  const r = raw as Record<string, unknown>;
  return {
    theme: r.theme === 'dark' ? 'dark' : 'light',
    preset: normalizePreset(r.preset),
    overrides: readOverrides(r.overrides),
    airportCategories: readCategories(r.airportCategories),
    airwayBand: (AIRWAY_BANDS as readonly unknown[]).includes(r.airwayBand) ? (r.airwayBand as AirwayBand) : 'preset',
    liquidGlassEnabled: typeof r.liquidGlassEnabled === 'boolean' ? r.liquidGlassEnabled : true,
    liquidGlassStrength: r.liquidGlassStrength === 'weak' || r.liquidGlassStrength === 'strong' ? r.liquidGlassStrength : 'medium',
    trafficIconTheme: r.trafficIconTheme === 'simulation' ? 'simulation' : 'classic',
    trafficEnabled: typeof r.trafficEnabled === 'boolean' ? r.trafficEnabled : true,
    trafficRefreshInterval: normalizeRefreshInterval(r.trafficRefreshInterval),
    ownshipHaloEnabled: r.ownshipHaloEnabled !== false,
    showChartTraffic: r.showChartTraffic === true,
    showTrafficLabel: r.showTrafficLabel !== false,
  };
}

export function serializeMapPreferences(p: EnrouteMapPreferences): string {
  return JSON.stringify({ version: 1, ...p });
}

/**
 * Android builds once shipped with the translucent panels switched off in
 * stored preferences; turn them back on once per device. Without a stored
 * record there is nothing to fix and the marker stays unset, so a record
 * written later is still migrated.
 */
export function migrateAndroidLiquidGlass(userAgent: string | undefined): void {
  if (!isAndroidUserAgent(userAgent)) return;
  if (readStorage(ANDROID_GLASS_MIGRATION_KEY) === '1') return;
  const text = readStorage(MAP_PREFERENCES_KEY);
  if (text === null) return;
  let record: unknown;
  try {
    record = JSON.parse(text);
  } catch {
    return;
  }
  if (!record || typeof record !== 'object' || Array.isArray(record)) return;
  writeStorage(MAP_PREFERENCES_KEY, JSON.stringify({ ...record, liquidGlassEnabled: true }));
  writeStorage(ANDROID_GLASS_MIGRATION_KEY, '1');
}
