import type { ExpressionSpecification } from 'maplibre-gl';
import { LAYER_GROUPS } from './enrouteLayerGroups';
import { AVIATION_DARK, AVIATION_LIGHT, type PaintTable } from './enrouteMapLayerConfig';
import type { EnrouteMapPreset } from './enrouteMapPresets';

export type MapTheme = 'light' | 'dark';

const LANDCOVER = [
  'landuse_residential', 'landcover_wood', 'landcover_grass', 'landcover_ice', 'landcover_wetland', 'landuse_pitch',
  'landuse_track', 'landuse_cemetery', 'landuse_hospital', 'landuse_school', 'landcover_sand',
] as const;

/** Bands of the light relief: [from metres, colour]; each band ends 0.1 m before the next begins. */
const RELIEF_BANDS: [number, string][] = [
  [-1000, '#87ad86'], [0.1, '#80b280'], [300.1, '#b4cd98'], [600.1, '#e0d7b6'], [1000.1, '#e0c884'],
  [1500.1, '#caad73'], [2200.1, '#b98d5e'], [3000.1, '#a66a44'], [4000.1, '#985d47'], [5200.1, '#c3a29e'],
  [6200.1, '#f0ece1'], [7600.1, '#ffffff'],
];

function reliefRamp(): ExpressionSpecification {
  const stops: (number | string)[] = [];
  RELIEF_BANDS.forEach(([from, colour], i) => {
    const to = i + 1 < RELIEF_BANDS.length ? RELIEF_BANDS[i + 1][0] - 0.1 : 10000;
    stops.push(from, colour, Number(to.toFixed(1)), colour);
  });
  return ['interpolate', ['linear'], ['elevation'], ...stops] as unknown as ExpressionSpecification;
}

interface Palette {
  land: Record<(typeof LANDCOVER)[number] | 'park', string>;
  water: string;
  waterway: string;
  road: { casing: string; major: string; minor: string; rail: string; path: string };
  aeroway: string;
  boundary: string;
  label: { text: string; halo: string };
  waterLabel: string;
}

const LIGHT: Palette = {
  land: {
    park: '#d8e8c8', landuse_residential: '#ebe6de', landcover_wood: '#cfe0bf', landcover_grass: '#dcebc8',
    landcover_ice: '#f2f7fa', landcover_wetland: '#d5e7dc', landuse_pitch: '#d4e8c6', landuse_track: '#d4e8c6',
    landuse_cemetery: '#dde6d2', landuse_hospital: '#f5dede', landuse_school: '#f0e8d8', landcover_sand: '#f4ecd0',
  },
  water: 'rgb(158,189,255)',
  waterway: '#a0c8f0',
  road: { casing: '#cfcdca', major: '#ffeeaa', minor: '#ffffff', rail: '#bbbbbb', path: '#cba' },
  aeroway: '#e4e4ec',
  boundary: '#9e9cab',
  label: { text: '#666', halo: '#ffffff' },
  waterLabel: '#5d60be',
};

const DARK: Palette = {
  land: {
    park: '#17211c', landuse_residential: '#191d24', landcover_wood: '#162019', landcover_grass: '#18221b',
    landcover_ice: '#1f262e', landcover_wetland: '#12241f', landuse_pitch: '#18221b', landuse_track: '#18221b',
    landuse_cemetery: '#1a211c', landuse_hospital: '#251b1d', landuse_school: '#221f1a', landcover_sand: '#26231a',
  },
  water: '#15283c',
  waterway: '#1b3550',
  road: { casing: '#0f1318', major: '#3a3f48', minor: '#2a2f37', rail: '#3b414a', path: '#343a42' },
  aeroway: '#262b33',
  boundary: '#56606e',
  label: { text: '#b9c9d6', halo: '#10151c' },
  waterLabel: '#6f8fb0',
};

function roadPaint(id: string, p: Palette): Record<string, unknown> {
  if (id === 'road_area_pattern') return {};
  if (id.endsWith('_hatching')) return { 'line-color': p.road.rail, 'line-dasharray': [0.2, 8] };
  if (id.endsWith('_rail')) return { 'line-color': p.road.rail };
  if (id.endsWith('_casing')) return { 'line-color': p.road.casing };
  if (id.includes('path_pedestrian')) return { 'line-color': p.road.path, 'line-dasharray': [1, 0.75] };
  if (/motorway|trunk_primary/.test(id)) return { 'line-color': p.road.major };
  return { 'line-color': p.road.minor };
}

function baseTable(theme: MapTheme): PaintTable {
  const dark = theme === 'dark';
  const p = dark ? DARK : LIGHT;
  const table: PaintTable = {
    background: { 'background-color': dark ? '#12161d' : '#f8f4f0' },
    natural_earth: dark
      ? { 'raster-opacity': 0.55, 'raster-brightness-min': 0.05, 'raster-brightness-max': 0.3 }
      : { 'raster-opacity': ['interpolate', ['exponential', 1.5], ['zoom'], 0, 0.6, 6, 0.1] },
    park: { 'fill-color': p.land.park, 'fill-opacity': 0.7 },
    park_outline: { 'line-color': dark ? '#22302a' : '#b8d4a4', 'line-opacity': 0.6 },
  };
  for (const id of LANDCOVER) table[id] = { 'fill-color': p.land[id], 'fill-opacity': 0.7 };
  table.landcover_wetland = dark
    ? { 'fill-color': '#12241f' }
    : { 'fill-pattern': 'wetland_bg_11', 'fill-opacity': 0.8 };
  table['dem-color-relief'] = dark
    ? { 'color-relief-opacity': 0.18, 'color-relief-color': reliefRamp() }
    : { 'color-relief-opacity': 0.72, 'color-relief-color': reliefRamp() };
  table['dem-hillshade'] = dark
    ? {
        'hillshade-illumination-anchor': 'map',
        'hillshade-exaggeration': 0.7,
        'hillshade-shadow-color': 'rgba(20, 16, 10, 0.6)',
        'hillshade-highlight-color': 'rgba(220, 210, 190, 0.18)',
        'hillshade-accent-color': 'rgba(150, 120, 90, 0.25)',
      }
    : {
        'hillshade-illumination-anchor': 'map',
        'hillshade-exaggeration': 0.65,
        'hillshade-shadow-color': 'rgba(95, 80, 62, 0.48)',
        'hillshade-highlight-color': 'rgba(255, 246, 228, 0.45)',
        'hillshade-accent-color': 'rgba(175, 148, 120, 0.4)',
      };
  for (const id of ['waterway_tunnel', 'waterway_river', 'waterway_other']) table[id] = { 'line-color': p.waterway };
  table.water = { 'fill-color': p.water };
  for (const id of LAYER_GROUPS.base_aeroways) table[id] = { [id === 'aeroway_fill' ? 'fill-color' : 'line-color']: p.aeroway };
  for (const id of LAYER_GROUPS.base_roads) table[id] = roadPaint(id, p);
  table.road_area_pattern = dark ? { 'fill-color': '#232830' } : { 'fill-pattern': 'pedestrian_polygon' };
  table.building = { 'fill-color': dark ? '#1a1f26' : '#e0d8ce' };
  table['building-3d'] = {
    'fill-extrusion-base': ['get', 'render_min_height'],
    'fill-extrusion-height': ['get', 'render_height'],
    'fill-extrusion-color': dark ? '#1d2229' : 'hsl(35,8%,85%)',
    'fill-extrusion-opacity': dark ? 0.9 : 0.8,
  };
  for (const id of LAYER_GROUPS.base_boundaries) table[id] = { 'line-color': p.boundary };
  for (const id of LAYER_GROUPS.base_labels_roads) {
    table[id] = { 'text-color': p.label.text, 'text-halo-color': p.label.halo, 'text-halo-width': 1 };
  }
  for (const id of ['waterway_line_label', 'water_name_point_label', 'water_name_line_label']) {
    table[id] = { 'text-color': p.waterLabel, 'text-halo-color': p.label.halo, 'text-halo-width': 1 };
  }
  // Place names read darker than the road and airport labels: they orient the pilot.
  for (const id of ['place_city', 'place_town', 'place_village']) {
    table[id] = { 'text-color': dark ? '#d0dae3' : '#2f3640', 'text-halo-color': p.label.halo, 'text-halo-width': 1.2 };
  }
  table.airport = dark
    ? { 'text-color': '#b9c9d6', 'text-halo-color': '#10151c', 'text-halo-width': 1, 'text-halo-blur': 0.5 }
    : { 'text-color': '#666', 'text-halo-color': '#ffffff', 'text-halo-width': 1, 'text-halo-blur': 0.5 };
  return table;
}

export const BASE_LIGHT: PaintTable = baseTable('light');
export const BASE_DARK: PaintTable = baseTable('dark');

function ifrFlattening(theme: MapTheme): PaintTable {
  const land = theme === 'dark' ? '#0d1117' : '#ffffff';
  const water = theme === 'dark' ? '#13283a' : '#7fb7e0';
  const table: PaintTable = {
    background: { 'background-color': land },
    park: { 'fill-color': land, 'fill-opacity': 1, 'fill-outline-color': land },
  };
  for (const id of LANDCOVER) table[id] = { 'fill-color': land, 'fill-opacity': 1, 'fill-outline-color': land };
  table.landcover_wetland = { ...table.landcover_wetland, 'fill-pattern': '' };
  table.water = { 'fill-color': water };
  for (const id of ['waterway_river', 'waterway_other', 'waterway_tunnel']) table[id] = { 'line-color': water };
  table.natural_earth = { 'raster-opacity': theme === 'dark' ? 0.2 : 0.25 };
  return table;
}

export const IFR_FLAT_LIGHT: PaintTable = ifrFlattening('light');
export const IFR_FLAT_DARK: PaintTable = ifrFlattening('dark');

export const VFR_TERRAIN_LIGHT: PaintTable = {
  'dem-color-relief': { 'color-relief-opacity': 0.72 },
  'dem-hillshade': { 'hillshade-exaggeration': 0.85 },
};
export const VFR_TERRAIN_DARK: PaintTable = {
  'dem-color-relief': { 'color-relief-opacity': 0.45 },
  'dem-hillshade': { 'hillshade-exaggeration': 0.7 },
};

/** The tables a paint step applies, in order, for a theme and preset. */
export function paintTablesFor(theme: MapTheme, preset: EnrouteMapPreset): PaintTable[] {
  const dark = theme === 'dark';
  const tables = [dark ? BASE_DARK : BASE_LIGHT, dark ? AVIATION_DARK : AVIATION_LIGHT];
  if (preset === 'ifr_high' || preset === 'ifr_low') tables.push(dark ? IFR_FLAT_DARK : IFR_FLAT_LIGHT);
  if (preset === 'vfr_simple' || preset === 'vfr_detailed') tables.push(dark ? VFR_TERRAIN_DARK : VFR_TERRAIN_LIGHT);
  return tables;
}
