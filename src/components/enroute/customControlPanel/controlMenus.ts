import { LAYER_GROUPS, type LayerGroup } from '../../../configs/map/enrouteLayerGroups';
import type { AirportCategory, AirwayBand } from '../../../configs/map/enrouteMapFilters';

/** One line of a layer menu: a group switch, a heading, or a control of its own kind. */
export type MenuEntry =
  | { kind: 'group'; group: LayerGroup; label: string; literal?: boolean; description?: string }
  | { kind: 'heading'; label: string }
  | { kind: 'categories' }
  | { kind: 'airwayBands' }
  | { kind: 'trafficSwitches' };

export type LayerMenuId = 'airports' | 'airspace' | 'navaids' | 'airways' | 'waypoints' | 'geography' | 'traffic';

export interface LayerMenu {
  id: LayerMenuId;
  title: string;
  entries: MenuEntry[];
}

export const AIRPORT_CATEGORY_LABELS: { category: AirportCategory; label: string; literal: boolean }[] = [
  { category: 'ifr', label: 'IFR', literal: true },
  { category: 'vfr', label: 'VFR', literal: true },
  { category: 'water', label: 'enroute.layerMenus.waterAirport', literal: false },
];

export const AIRWAY_BAND_LABELS: Record<AirwayBand, string> = {
  preset: 'enroute.airwayBand.preset',
  ifr_high: 'enroute.airwayBand.ifrHigh',
  ifr_low: 'enroute.airwayBand.ifrLow',
  all: 'enroute.airwayBand.all',
};

export const LAYER_MENUS: Record<LayerMenuId, LayerMenu> = {
  airports: {
    id: 'airports',
    title: 'enroute.layers.airports',
    entries: [
      { kind: 'group', group: 'airports', label: 'enroute.layers.airports' },
      { kind: 'heading', label: 'enroute.layerMenus.airportCategories' },
      { kind: 'categories' },
      { kind: 'group', group: 'amm', label: 'enroute.layerMenus.amm', description: 'enroute.layerMenus.movementArea' },
    ],
  },
  airspace: {
    id: 'airspace',
    title: 'enroute.layers.airspace',
    entries: [
      { kind: 'group', group: 'airspace_controlled', label: 'enroute.layerMenus.controlledAirspace' },
      { kind: 'group', group: 'airspace_restrictive', label: 'enroute.layerMenus.restrictiveAirspace' },
      { kind: 'group', group: 'airspace_fir_uir', label: 'FIR / UIR', literal: true },
    ],
  },
  navaids: {
    id: 'navaids',
    title: 'enroute.layers.navaids',
    entries: [
      { kind: 'group', group: 'nav_vor', label: 'VOR', literal: true },
      { kind: 'group', group: 'nav_ndb_terminal', label: 'enroute.layerMenus.ndbTerminal' },
      { kind: 'group', group: 'nav_ndb_enroute', label: 'enroute.layerMenus.ndbEnroute' },
    ],
  },
  airways: {
    id: 'airways',
    title: 'enroute.layers.airways',
    entries: [
      { kind: 'group', group: 'airways', label: 'enroute.layerMenus.airwayDisplay' },
      { kind: 'heading', label: 'enroute.layerMenus.airwayHeight' },
      { kind: 'airwayBands' },
    ],
  },
  waypoints: {
    id: 'waypoints',
    title: 'enroute.layers.waypoints',
    entries: [
      { kind: 'group', group: 'waypoints_enroute', label: 'enroute.layers.waypoints' },
      { kind: 'group', group: 'waypoints_terminal', label: 'enroute.layerMenus.waypointTerminal' },
    ],
  },
  geography: {
    id: 'geography',
    title: 'enroute.layers.geography',
    entries: [
      { kind: 'group', group: 'grid_mora', label: 'enroute.layerMenus.gridMora' },
      { kind: 'heading', label: 'enroute.layerMenus.geographyBasemap' },
      { kind: 'group', group: 'base_roads', label: 'enroute.layerMenus.roads' },
      { kind: 'group', group: 'base_hydro_extended', label: 'enroute.layerMenus.terrain' },
      { kind: 'group', group: 'base_labels_roads', label: 'enroute.layerMenus.roadLabels' },
      { kind: 'group', group: 'base_labels_places', label: 'enroute.layerMenus.waterLabels' },
    ],
  },
  traffic: { id: 'traffic', title: 'enroute.tools.traffic', entries: [{ kind: 'trafficSwitches' }] },
};

/** The group an entry switches or refines; headings and the traffic switches stand alone. */
function entryGroup(entry: MenuEntry): LayerGroup | null {
  if (entry.kind === 'group') return entry.group;
  if (entry.kind === 'categories') return 'airports';
  if (entry.kind === 'airwayBands') return 'airways';
  return null;
}

/**
 * The menu as the loaded style allows it: entries of a group the style holds no layer
 * of are left out, and so is a heading with nothing left under it. Without a loaded
 * style (`styleLayerIds` null) the menu is returned whole.
 */
export function menuForStyle(menu: LayerMenu, styleLayerIds: ReadonlySet<string> | null): LayerMenu {
  if (!styleLayerIds) return menu;
  const all = menu.entries;
  const offered = all.map((entry) => {
    const group = entryGroup(entry);
    return group === null || LAYER_GROUPS[group].some((id) => styleLayerIds.has(id));
  });
  // A heading titles the control right after it (category or band chips), else the group
  // switches up to the next heading; it stays while something it titles stays.
  const titlesSomething = (i: number) => {
    const next = all[i + 1];
    if (next && (next.kind === 'categories' || next.kind === 'airwayBands')) return offered[i + 1];
    for (let j = i + 1; j < all.length && all[j].kind !== 'heading'; j += 1) if (offered[j]) return true;
    return false;
  };
  const entries = all.filter((entry, i) => (entry.kind === 'heading' ? titlesSomething(i) : offered[i]));
  return entries.length === all.length ? menu : { ...menu, entries };
}

/** A menu with nothing left to switch gets no button. */
export function menuHasEntries(menu: LayerMenu): boolean {
  return menu.entries.some((entry) => entry.kind !== 'heading');
}

export const DESKTOP_MENU_ORDER: LayerMenuId[] = ['airports', 'airspace', 'navaids', 'airways', 'waypoints', 'geography'];

export type ToolId = 'traffic' | 'wx-radar' | 'measure' | 'locate';
export const TOOLS: { id: ToolId; label: string }[] = [
  { id: 'traffic', label: 'enroute.tools.traffic' },
  { id: 'wx-radar', label: 'enroute.tools.wxRadar' },
  { id: 'measure', label: 'enroute.tools.measure' },
  { id: 'locate', label: 'enroute.tools.locate' },
];
