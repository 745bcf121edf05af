export type EnrouteMapPreset = 'ifr_high' | 'ifr_low' | 'vfr_simple' | 'vfr_detailed' | 'world' | 'satellite';

export interface EnrouteMapPresetEntry {
  key: EnrouteMapPreset;
  pickerId: string;
  label: string;
  i18nKey: string;
  /** Terrain presets get the 3D terrain and the relief layers. */
  terrain: boolean;
}

/** In picker order. */
export const ENROUTE_MAP_PRESETS: readonly EnrouteMapPresetEntry[] = [
  { key: 'ifr_high', pickerId: 'ifr-high', label: 'IFR High', i18nKey: 'enroute.mapPresets.ifrHigh', terrain: false },
  { key: 'ifr_low', pickerId: 'ifr-low', label: 'IFR Low', i18nKey: 'enroute.mapPresets.ifrLow', terrain: false },
  { key: 'vfr_simple', pickerId: 'vfr-simple', label: 'VFR Simple', i18nKey: 'enroute.mapPresets.vfrSimple', terrain: true },
  { key: 'vfr_detailed', pickerId: 'vfr', label: 'VFR Detailed', i18nKey: 'enroute.mapPresets.vfrDetailed', terrain: true },
  { key: 'world', pickerId: 'world-map', label: 'World Map', i18nKey: 'enroute.mapPresets.world', terrain: true },
  { key: 'satellite', pickerId: 'satellite', label: 'Satellite', i18nKey: 'enroute.mapPresets.satellite', terrain: false },
];

export const DEFAULT_PRESET: EnrouteMapPreset = 'ifr_high';

export function isEnrouteMapPreset(value: unknown): value is EnrouteMapPreset {
  return ENROUTE_MAP_PRESETS.some((p) => p.key === value);
}

/** Unknown presets read as the default. */
export function normalizePreset(value: unknown): EnrouteMapPreset {
  return isEnrouteMapPreset(value) ? value : DEFAULT_PRESET;
}

export function presetEntry(preset: EnrouteMapPreset): EnrouteMapPresetEntry {
  return ENROUTE_MAP_PRESETS.find((p) => p.key === preset) ?? ENROUTE_MAP_PRESETS[0];
}

export function isTerrainPreset(preset: unknown): boolean {
  return isEnrouteMapPreset(preset) && presetEntry(preset).terrain;
}

const PICKER_ALIASES: Record<string, EnrouteMapPreset> = { 'vfr-detailed': 'vfr_detailed', 'vfr-simple': 'vfr_simple' };

export function presetFromPickerId(id: string): EnrouteMapPreset | null {
  return ENROUTE_MAP_PRESETS.find((p) => p.pickerId === id)?.key ?? PICKER_ALIASES[id] ?? null;
}
