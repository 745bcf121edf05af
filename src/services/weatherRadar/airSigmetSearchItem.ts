import type { SearchItem } from '../search/searchItem';
import { MAP_OPENED_AIRSIGMET_COLOR_CLASS, textOf } from '../search/searchItem';

type Props = Record<string, unknown>;

const RAW_FIELDS = ['rawAirSigmet', 'rawSigmet', 'rawSIGMET', 'raw_sigmet'] as const;
const norm = (v: unknown) => textOf(v).toUpperCase();
const identity = (p: Props) => [p.airSigmetType, p.seriesId, p.hazard, p.validTimeFrom, p.validTimeTo].map(norm).join('|');

/**
 * The full record behind a clicked area: the loaded record with the same type, series, hazard and
 * validity; else the clicked properties when they carry the report text; else a record with the
 * same type and series; else the clicked properties.
 */
export function matchAirSigmetRecord(clicked: Props, records: readonly Props[]): Props {
  const key = identity(clicked);
  const exact = records.find((r) => identity(r) === key);
  if (exact) return exact;
  if (RAW_FIELDS.some((f) => textOf(clicked[f]) !== '')) return clicked;
  const sameSeries = records.find((r) => norm(r.airSigmetType) === norm(clicked.airSigmetType) && norm(r.seriesId) === norm(clicked.seriesId));
  return sameSeries ?? clicked;
}

/** The search item the map opens for an area. */
export function airSigmetSearchItem(record: Props): SearchItem {
  const type = textOf(record.airSigmetType);
  const series = textOf(record.seriesId);
  const hazard = textOf(record.hazard) || 'UNKNOWN';
  return {
    id: `airsigmet:${type}:${series}`,
    type: 'airsigmet',
    title: `${type} ${series}`.trim(),
    subtitle: hazard,
    description: `Hazard ${hazard}`,
    colorClassName: MAP_OPENED_AIRSIGMET_COLOR_CLASS,
    coord: null,
    raw: record,
  };
}
