import type { FilterSpecification } from 'maplibre-gl';
import type { EnrouteMapPreset } from './enrouteMapPresets';

export type AirwayBand = 'preset' | 'ifr_high' | 'ifr_low' | 'all';
export const AIRWAY_BANDS: readonly AirwayBand[] = ['preset', 'ifr_high', 'ifr_low', 'all'];

export type AirportCategory = 'ifr' | 'vfr' | 'water';
export type AirportCategories = Record<AirportCategory, boolean>;
export const AIRPORT_CATEGORIES: readonly AirportCategory[] = ['ifr', 'vfr', 'water'];
export const ALL_AIRPORT_CATEGORIES: AirportCategories = { ifr: true, vfr: true, water: true };

export const AIRWAY_LAYER_IDS = ['efb-airways', 'efb-airways-label', 'efb-airways-label-arraw'] as const;
export const AIRPORT_LAYER_ID = 'efb-airports';

const HIGH_ONLY: FilterSpecification = ['!=', ['get', 'flight_level'], 'airway.low'];
const LOW_ONLY: FilterSpecification = ['!=', ['get', 'flight_level'], 'airway.high'];

/** A filter per airway layer id, or null when every airway is drawn. */
export function airwayFiltersFor(
  preset: EnrouteMapPreset,
  band: AirwayBand,
): Record<(typeof AIRWAY_LAYER_IDS)[number], FilterSpecification> | null {
  const rule = band === 'all' ? null : band === 'preset' ? preset : band;
  const filter = rule === 'ifr_high' ? HIGH_ONLY : rule === 'ifr_low' ? LOW_ONLY : null;
  if (!filter) return null;
  return Object.fromEntries(AIRWAY_LAYER_IDS.map((id) => [id, filter])) as Record<
    (typeof AIRWAY_LAYER_IDS)[number],
    FilterSpecification
  >;
}

/**
 * A layer's own filter from the style narrowed by one of ours: both must hold. Without
 * ours the layer keeps its own (or none).
 */
export function withOwnFilter(
  own: FilterSpecification | undefined,
  added: FilterSpecification | null,
): FilterSpecification | null {
  if (!added) return own ?? null;
  if (!own) return added;
  return ['all', own, added] as FilterSpecification;
}

const CATEGORY_SYMBOLS: Record<AirportCategory, string[]> = {
  ifr: ['airport.hard_ifr'],
  vfr: ['airport.hard_vfr', 'airport.soft'],
  water: ['airport.water'],
};

/** Null with every category on; a filter that matches nothing with none on. */
export function airportCategoryFilter(categories: AirportCategories): FilterSpecification | null {
  const on = AIRPORT_CATEGORIES.filter((c) => categories[c]);
  if (on.length === AIRPORT_CATEGORIES.length) return null;
  if (on.length === 0) return ['==', 1, 0];
  const symbols = on.flatMap((c) => CATEGORY_SYMBOLS[c]);
  return ['in', ['coalesce', ['get', 'icon-type'], ['get', 'icon-image']], ['literal', symbols]];
}
