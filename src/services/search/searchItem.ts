export type SearchItemType = 'airport' | 'vor' | 'ndb' | 'airway' | 'waypoint' | 'airsigmet' | 'pilot' | 'controller';

export interface SearchCoord {
  lat: number;
  lon: number;
}

/** The one shape every search hit, map-opened item and online hit travels in. */
export interface SearchItem {
  id: string;
  type: SearchItemType;
  title: string;
  subtitle: string;
  description: string;
  colorClassName: string;
  coord: SearchCoord | null;
  raw: Record<string, unknown>;
}

export const SEARCH_ITEM_COLOR_CLASS: Record<SearchItemType, string> = {
  airport: 'text-sky-700 dark:text-sky-300',
  vor: 'text-emerald-700 dark:text-emerald-300',
  ndb: 'text-amber-700 dark:text-amber-300',
  airway: 'text-cyan-700 dark:text-cyan-300',
  waypoint: 'text-orange-700 dark:text-orange-300',
  airsigmet: 'text-violet-700 dark:text-violet-300',
  pilot: 'text-blue-700 dark:text-blue-300',
  controller: 'text-rose-700 dark:text-rose-300',
};

/** AIRMET/SIGMET areas opened from the map read in red. */
export const MAP_OPENED_AIRSIGMET_COLOR_CLASS = 'text-red-700 dark:text-red-300';

function finiteNumber(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

/** A point from a latitude and a longitude as the backend sends them (numbers or numeric text). */
export function coordOf(lat: unknown, lon: unknown): SearchCoord | null {
  const la = finiteNumber(lat);
  const lo = finiteNumber(lon);
  return la === null || lo === null ? null : { lat: la, lon: lo };
}

/** Trimmed text of a value, empty for anything that is not text or a number. */
export function textOf(value: unknown): string {
  if (typeof value === 'string') return value.trim();
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

const ITEM_TYPES = new Set<string>(Object.keys(SEARCH_ITEM_COLOR_CLASS));

/** Whether an event's detail value is a usable search item. */
export function isSearchItem(value: unknown): value is SearchItem {
  if (!value || typeof value !== 'object') return false;
  const v = value as Partial<SearchItem>;
  return typeof v.id === 'string' && typeof v.type === 'string' && ITEM_TYPES.has(v.type) && typeof v.title === 'string';
}
