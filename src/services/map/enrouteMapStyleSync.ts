import type { FilterSpecification, Map as MapLibreMap, TerrainSpecification } from 'maplibre-gl';
import { paintTablesFor, type MapTheme } from '../../configs/map/enrouteBaseMapThemes';
import { LAYER_GROUP_NAMES, LAYER_GROUPS, isLayerGroupVisible, type LayerOverrides } from '../../configs/map/enrouteLayerGroups';
import {
  AIRPORT_LAYER_ID,
  AIRWAY_LAYER_IDS,
  airportCategoryFilter,
  airwayFiltersFor,
  withOwnFilter,
  type AirportCategories,
  type AirwayBand,
} from '../../configs/map/enrouteMapFilters';
import { isTerrainPreset, normalizePreset, type EnrouteMapPreset } from '../../configs/map/enrouteMapPresets';
import { setFilterSafe, setLayoutSafe, setPaintSafe } from '../../utils/map/mapLayerOps';

export interface StyleSignature {
  theme: MapTheme;
  preset: EnrouteMapPreset;
  overrides: string;
  airportCategories: string;
  airwayBand: AirwayBand;
}

export interface StyleInputs {
  theme: string;
  preset: EnrouteMapPreset;
  overrides: LayerOverrides;
  airportCategories: AirportCategories;
  airwayBand: AirwayBand;
}

export function overridesSignature(overrides: LayerOverrides): string {
  const entries = Object.entries(overrides)
    .filter(([, v]) => typeof v === 'boolean')
    .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return entries.length ? entries.map(([g, v]) => `${g}:${String(v)}`).join('|') : '{}';
}

export function styleSignature(inputs: StyleInputs): StyleSignature {
  const c = inputs.airportCategories;
  return {
    theme: inputs.theme === 'dark' ? 'dark' : 'light',
    preset: normalizePreset(inputs.preset),
    overrides: overridesSignature(inputs.overrides),
    airportCategories: [c.ifr, c.vfr, c.water].map(String).join('|'),
    airwayBand: inputs.airwayBand,
  };
}

const EXTENDED_TERRAIN = ['natural_earth', 'dem-color-relief', 'dem-hillshade'] as const;

const FILTERED_LAYERS = [...AIRWAY_LAYER_IDS, AIRPORT_LAYER_ID] as const;
type OwnFilters = Partial<Record<(typeof FILTERED_LAYERS)[number], FilterSpecification>>;

/**
 * The filters the served style gives the layers we filter, read while the style is
 * fresh (no previous signature) and kept per map until the next style load.
 */
const ownFiltersByMap = new WeakMap<MapLibreMap, OwnFilters>();

function readOwnFilters(map: MapLibreMap): OwnFilters {
  const own: OwnFilters = {};
  for (const id of FILTERED_LAYERS) {
    try {
      const filter = map.getLayer(id) ? map.getFilter(id) : undefined;
      if (filter) own[id] = filter;
    } catch {
      // layer without a filter
    }
  }
  return own;
}

export function hideExtendedTerrainLayers(map: MapLibreMap): void {
  for (const id of EXTENDED_TERRAIN) setLayoutSafe(map, id, 'visibility', 'none');
  setPaintSafe(map, 'natural_earth', 'raster-opacity', 0);
  setPaintSafe(map, 'dem-color-relief', 'color-relief-opacity', 0);
  setPaintSafe(map, 'dem-hillshade', 'hillshade-exaggeration', 0);
}

function hasTerrain(map: MapLibreMap): boolean {
  try {
    return Boolean(map.getTerrain());
  } catch {
    return false;
  }
}

function setTerrainSafe(map: MapLibreMap, terrain: TerrainSpecification | null): void {
  try {
    map.setTerrain(terrain);
  } catch {
    // a style without the DEM source
  }
}

/** The served style's own terrain, else the `dem` source at a barely visible exaggeration. */
export function styleTerrain(map: MapLibreMap): TerrainSpecification {
  let own: TerrainSpecification | undefined;
  try {
    own = map.getStyle()?.terrain;
  } catch {
    own = undefined;
  }
  return { source: own?.source ?? 'dem', exaggeration: own?.exaggeration ?? 0.01 };
}

/**
 * Asks the map to draw again. A forced repaint also re-requests the terrain's
 * tiles by re-setting the terrain and nudges the camera so the terrain mesh
 * is rebuilt; it is repeated a few times while tiles settle.
 */
export function requestMapRepaint(map: MapLibreMap, forced: boolean): void {
  const reloadTerrain = () => {
    if (!forced) return;
    try {
      const terrain = map.getTerrain();
      if (terrain) map.setTerrain({ ...terrain });
    } catch {
      // map removed meanwhile
    }
  };
  const repaint = () => {
    try {
      map.triggerRepaint();
    } catch {
      // map removed meanwhile
    }
  };
  reloadTerrain();
  repaint();
  requestAnimationFrame(() => {
    reloadTerrain();
    if (forced) {
      try {
        map.jumpTo({ center: map.getCenter(), zoom: map.getZoom(), bearing: map.getBearing(), pitch: map.getPitch() });
      } catch {
        // map removed meanwhile
      }
    }
    repaint();
  });
  if (forced) {
    for (const delay of [50, 180]) {
      setTimeout(() => {
        reloadTerrain();
        repaint();
      }, delay);
    }
  }
}

function applyTables(map: MapLibreMap, theme: MapTheme, preset: EnrouteMapPreset, only?: readonly string[]): void {
  for (const table of paintTablesFor(theme, preset)) {
    for (const [layerId, paint] of Object.entries(table)) {
      if (only && !only.includes(layerId)) continue;
      for (const [name, value] of Object.entries(paint)) setPaintSafe(map, layerId, name, value);
    }
  }
  if (only) return;
  if (preset === 'ifr_high' || preset === 'ifr_low') {
    setPaintSafe(map, 'landcover_wetland', 'fill-pattern', undefined);
    setPaintSafe(map, 'road_area_pattern', 'fill-pattern', undefined);
    setLayoutSafe(map, 'park_outline', 'visibility', 'none');
  }
}

function terrainAwarePaint(map: MapLibreMap, theme: MapTheme, preset: EnrouteMapPreset, previous: EnrouteMapPreset | null): void {
  const hadTerrain = hasTerrain(map);
  const terrainNow = isTerrainPreset(preset);
  const terrainBefore = previous !== null && isTerrainPreset(previous);
  if (hadTerrain || terrainNow) setTerrainSafe(map, null);
  applyTables(map, theme, preset);
  if (terrainBefore && !terrainNow) hideExtendedTerrainLayers(map);
  setTerrainSafe(map, terrainNow ? styleTerrain(map) : null);
  requestMapRepaint(map, hadTerrain || terrainNow || terrainBefore);
}

/**
 * Brings the loaded style in line with the pilot's choices, touching only
 * what changed since `previous`; returns the signature now applied.
 */
export function applyEnrouteStyle(map: MapLibreMap, inputs: StyleInputs, previous: StyleSignature | null): StyleSignature {
  const next = styleSignature(inputs);
  const { preset, theme } = next;
  const changed = (key: keyof StyleSignature) => previous === null || previous[key] !== next[key];
  const presetChanged = changed('preset');
  const overridesChanged = changed('overrides');
  const previousPreset = previous?.preset ?? null;
  if (previous === null || !ownFiltersByMap.has(map)) ownFiltersByMap.set(map, readOwnFilters(map));
  const own = ownFiltersByMap.get(map) ?? {};

  if (presetChanged && previousPreset !== null && isTerrainPreset(previousPreset)) {
    setTerrainSafe(map, null);
    hideExtendedTerrainLayers(map);
  }

  if (presetChanged || overridesChanged) {
    for (const group of LAYER_GROUP_NAMES) {
      const visibility = isLayerGroupVisible(group, preset, inputs.overrides) ? 'visible' : 'none';
      for (const id of LAYER_GROUPS[group]) setLayoutSafe(map, id, 'visibility', visibility);
    }
  }

  if (presetChanged || overridesChanged || changed('airwayBand')) {
    const filters = isLayerGroupVisible('airways', preset, inputs.overrides) ? airwayFiltersFor(preset, inputs.airwayBand) : null;
    for (const id of AIRWAY_LAYER_IDS) setFilterSafe(map, id, withOwnFilter(own[id], filters ? filters[id] : null));
  }

  if (presetChanged || overridesChanged || changed('airportCategories')) {
    const filter = isLayerGroupVisible('airports', preset, inputs.overrides)
      ? airportCategoryFilter(inputs.airportCategories)
      : null;
    setFilterSafe(map, AIRPORT_LAYER_ID, withOwnFilter(own[AIRPORT_LAYER_ID], filter));
  }

  if (presetChanged || changed('theme')) {
    terrainAwarePaint(map, theme, preset, previousPreset);
  } else if (overridesChanged) {
    // Relief layers zeroed when a terrain preset was left get their paint back when shown again.
    if (isLayerGroupVisible('base_hydro_extended', preset, inputs.overrides)) {
      applyTables(map, theme, preset, EXTENDED_TERRAIN);
    }
    requestMapRepaint(map, isTerrainPreset(preset));
  }

  return next;
}
