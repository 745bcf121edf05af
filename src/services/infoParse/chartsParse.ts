import { chartListFromData, type ChartListData, type ChartRecord } from '../api/services/charts';
import { compareInUiLocale } from '../../utils/format/localeCollator';
import { CHART_CATEGORIES, type ChartCategory, type ChartItem } from '../../types/charts';

/** `type` upper-cased when it names a category; anything else is reference material. */
export function chartCategoryOf(type: unknown): ChartCategory {
  const code = typeof type === 'string' ? type.trim().toUpperCase() : '';
  return (CHART_CATEGORIES as readonly string[]).includes(code) ? (code as ChartCategory) : 'REF';
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : '';
}

function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(text).filter((v) => v !== '') : [];
}

/** One chart of the backend's list; null for an entry that is no record or has no id. */
export function chartItemOf(record: unknown): ChartItem | null {
  if (typeof record !== 'object' || record === null || Array.isArray(record)) return null;
  const r = record as ChartRecord & Record<string, unknown>;
  const chartId = text(r.chart_id);
  if (chartId === '') return null;
  return {
    chart_id: chartId,
    airport_icao: text(r.airport_icao).trim().toUpperCase(),
    name: text(r.name) || chartId,
    type: text(r.type),
    geo_collaborated: r.geo_collaborated === true,
    recommend_procedures: textList(r.recommend_procedures),
    recommend_runways: textList(r.recommend_runways),
    url: text(r.url),
    created_at: text(r.created_at),
    category: chartCategoryOf(r.type),
  };
}

/** The chart list of any of the reply's three shapes, categorised. */
export function chartItemsFromData(data: ChartListData | null | undefined): ChartItem[] {
  return chartListFromData(data)
    .map(chartItemOf)
    .filter((c): c is ChartItem => c !== null);
}

const idCollator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

export function sortCharts(charts: readonly ChartItem[]): ChartItem[] {
  return [...charts].sort((a, b) => idCollator.compare(a.chart_id, b.chart_id) || idCollator.compare(a.name, b.name));
}

const RUNWAY = String.raw`(\d{1,2})([LRC]?)(?![\dA-Z])`;
const RUNWAY_IN_NAME = new RegExp(String.raw`\bRWY?\s*${RUNWAY}(?:\s*[/-]\s*${RUNWAY})?`);

function runwayDesignator(digits: string, side: string): string {
  return digits.padStart(2, '0') + side;
}

/**
 * The runway group a chart name belongs to: "ILS RWY 09L/27R" → "RW09L/27R",
 * "VOR RWY 9" → "RW09"; null when the name names no runway.
 */
export function runwayGroupKey(name: string): string | null {
  const match = RUNWAY_IN_NAME.exec(name.toUpperCase());
  if (!match) return null;
  const first = runwayDesignator(match[1], match[2]);
  return match[3] === undefined ? `RW${first}` : `RW${first}/${runwayDesignator(match[3], match[4])}`;
}

export type ChartGroupKind = 'apt-all' | 'runway' | 'general';

export interface ChartGroup {
  key: string;
  kind: ChartGroupKind;
  charts: ChartItem[];
}

export const GENERAL_GROUP_KEY = 'general';
export const APT_ALL_GROUP_KEY = 'apt-all';

/** The charts of one category in groups: one airport group, else by runway with the general group last. */
export function groupCharts(charts: readonly ChartItem[]): ChartGroup[] {
  if (charts.length === 0) return [];
  const sorted = sortCharts(charts);
  if (sorted.every((c) => c.category === 'APT')) return [{ key: APT_ALL_GROUP_KEY, kind: 'apt-all', charts: sorted }];
  const byKey = new Map<string, ChartItem[]>();
  const general: ChartItem[] = [];
  for (const chart of sorted) {
    const key = runwayGroupKey(chart.name);
    if (key === null) {
      general.push(chart);
      continue;
    }
    const list = byKey.get(key);
    if (list) list.push(chart);
    else byKey.set(key, [chart]);
  }
  const groups: ChartGroup[] = [...byKey.keys()]
    .sort(compareInUiLocale)
    .map((key) => ({ key, kind: 'runway' as const, charts: byKey.get(key)! }));
  if (general.length) groups.push({ key: GENERAL_GROUP_KEY, kind: 'general', charts: general });
  return groups;
}

/** Charts whose name, type and id contain the query, ignoring case; an empty query keeps all. */
export function filterCharts(charts: readonly ChartItem[], query: string): ChartItem[] {
  const needle = query.trim().toUpperCase();
  if (needle === '') return [...charts];
  return charts.filter((c) => `${c.name} ${c.type} ${c.chart_id}`.toUpperCase().includes(needle));
}
