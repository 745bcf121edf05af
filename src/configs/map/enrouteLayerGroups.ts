import { normalizePreset, type EnrouteMapPreset } from './enrouteMapPresets';

const ROAD_LAYERS = [
  'tunnel_motorway_link_casing', 'tunnel_service_track_casing', 'tunnel_link_casing', 'tunnel_street_casing',
  'tunnel_secondary_tertiary_casing', 'tunnel_trunk_primary_casing', 'tunnel_motorway_casing', 'tunnel_path_pedestrian',
  'tunnel_motorway_link', 'tunnel_service_track', 'tunnel_link', 'tunnel_minor', 'tunnel_secondary_tertiary',
  'tunnel_trunk_primary', 'tunnel_motorway', 'tunnel_major_rail', 'tunnel_major_rail_hatching', 'tunnel_transit_rail',
  'tunnel_transit_rail_hatching', 'road_area_pattern', 'road_motorway_link_casing', 'road_service_track_casing',
  'road_link_casing', 'road_minor_casing', 'road_secondary_tertiary_casing', 'road_trunk_primary_casing',
  'road_motorway_casing', 'road_path_pedestrian', 'road_motorway_link', 'road_service_track', 'road_link', 'road_minor',
  'road_secondary_tertiary', 'road_trunk_primary', 'road_motorway', 'road_major_rail', 'road_major_rail_hatching',
  'road_transit_rail', 'road_transit_rail_hatching', 'bridge_motorway_link_casing', 'bridge_service_track_casing',
  'bridge_link_casing', 'bridge_street_casing', 'bridge_path_pedestrian_casing', 'bridge_secondary_tertiary_casing',
  'bridge_trunk_primary_casing', 'bridge_motorway_casing', 'bridge_path_pedestrian', 'bridge_motorway_link',
  'bridge_service_track', 'bridge_link', 'bridge_street', 'bridge_secondary_tertiary', 'bridge_trunk_primary',
  'bridge_motorway', 'bridge_major_rail', 'bridge_major_rail_hatching', 'bridge_transit_rail',
  'bridge_transit_rail_hatching',
] as const;

/** Style layer ids owned by each switchable group of the served style. */
export const LAYER_GROUPS = {
  base_background: ['background'],
  base_hydro_ifr: [
    'park', 'landuse_residential', 'landcover_wood', 'landcover_grass', 'landcover_ice', 'landcover_wetland',
    'landuse_pitch', 'landuse_track', 'landuse_cemetery', 'landuse_hospital', 'landuse_school', 'landcover_sand',
    'waterway_tunnel', 'waterway_river', 'waterway_other', 'water',
  ],
  base_hydro_extended: ['dem-color-relief', 'dem-hillshade', 'natural_earth'],
  base_built: ['building', 'building-3d'],
  base_boundaries: ['boundary_3', 'boundary_2', 'boundary_disputed'],
  base_aeroways: ['aeroway_fill', 'aeroway_runway', 'aeroway_taxiway'],
  base_roads: ROAD_LAYERS,
  base_labels_roads: [
    'road_one_way_arrow', 'road_one_way_arrow_opposite', 'highway-name-path', 'highway-name-minor',
    'highway-name-major', 'highway-shield-non-us', 'highway-shield-us-interstate', 'road_shield_us',
  ],
  base_labels_places: [
    'waterway_line_label', 'water_name_point_label', 'water_name_line_label', 'airport', 'place_city', 'place_town',
    'place_village',
  ],
  satellite_imagery: ['satellite-imagery'],
  airways: ['efb-airways', 'efb-airways-label', 'efb-airways-label-arraw'],
  nav_vor: ['efb-vors', 'efb-vors-compass-rose'],
  nav_ndb_terminal: ['efb-terminal-ndbs'],
  nav_ndb_enroute: ['efb-enroute-ndbs'],
  waypoints_enroute: ['efb-enroute-waypoints', 'efb-enroute-waypoints-coordlike'],
  waypoints_terminal: ['efb-terminal-waypoints'],
  airports: ['efb-airports'],
  amm: [
    'amm-airport', 'amm-airport-outline', 'amm-apron', 'amm-parking-position', 'amm-hangars', 'amm-fuel-station',
    'amm-taxiway', 'amm-runway', 'amm-runway-centerline', 'amm-taxiway-line', 'amm-park-line', 'amm-terminal-base',
    'amm-hangars-label', 'amm-fuel-station-label', 'amm-taxiway-label', 'amm-park-label', 'amm-gate', 'amm-runway-label',
  ],
  airspace_controlled: ['efb-controlled-airspace-line', 'efb-controlled-airspace-label'],
  airspace_restrictive: ['efb-restrictive-airspace-line', 'efb-restrictive-airspace-fill', 'efb-restrictive-airspace-label'],
  airspace_fir_uir: ['efb-fir-uir-line', 'efb-fir-uir-label'],
  grid_mora: ['efb-grid-mora-outline', 'efb-grid-mora-label'],
} as const satisfies Record<string, readonly string[]>;

export type LayerGroup = keyof typeof LAYER_GROUPS;
export type LayerOverrides = Partial<Record<LayerGroup, boolean>>;

export const LAYER_GROUP_NAMES = Object.keys(LAYER_GROUPS) as LayerGroup[];

export function isLayerGroup(value: unknown): value is LayerGroup {
  return typeof value === 'string' && Object.prototype.hasOwnProperty.call(LAYER_GROUPS, value);
}

const BASE_GROUPS = LAYER_GROUP_NAMES.filter((g) => g.startsWith('base_'));
const AIRSPACE: LayerGroup[] = ['airspace_controlled', 'airspace_restrictive', 'airspace_fir_uir'];
const NAV: LayerGroup[] = ['grid_mora', 'airways', 'nav_vor', 'nav_ndb_terminal', 'nav_ndb_enroute', 'waypoints_enroute'];
const IFR: LayerGroup[] = ['base_background', 'base_hydro_ifr', ...AIRSPACE, ...NAV, 'airports', 'amm'];

export const PRESET_VISIBLE_GROUPS: Record<EnrouteMapPreset, ReadonlySet<LayerGroup>> = {
  ifr_high: new Set(IFR),
  ifr_low: new Set(IFR),
  vfr_simple: new Set<LayerGroup>([
    'base_background', 'base_hydro_ifr', 'base_hydro_extended', 'base_built', 'base_boundaries', 'base_aeroways',
    ...AIRSPACE, ...NAV, 'waypoints_terminal', 'airports', 'amm',
  ]),
  vfr_detailed: new Set<LayerGroup>([...BASE_GROUPS, ...AIRSPACE, ...NAV, 'waypoints_terminal', 'airports', 'amm']),
  world: new Set(BASE_GROUPS),
  satellite: new Set<LayerGroup>([
    'base_background', 'satellite_imagery', ...AIRSPACE, ...NAV, 'waypoints_terminal', 'airports', 'amm',
  ]),
};

/** The pilot's override wins either way; otherwise the preset decides. */
export function isLayerGroupVisible(group: LayerGroup, preset: unknown, overrides: LayerOverrides): boolean {
  const override = overrides[group];
  if (typeof override === 'boolean') return override;
  return PRESET_VISIBLE_GROUPS[normalizePreset(preset)].has(group);
}
