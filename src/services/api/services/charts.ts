import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, type RequestOptions } from '../core/http';
import { pathSegment } from '../core/pathSegment';

export interface ChartRecord {
  chart_id?: string | number;
  id?: string | number;
  name?: string;
  type?: string;
  airport_icao?: string;
  [field: string]: unknown;
}

/** The chart list arrives as an array, as `{charts}`, or as an object of arrays (by category). */
export type ChartListData = ChartRecord[] | { charts: ChartRecord[] } | Record<string, unknown>;

export interface ChartImageReply {
  /** Time-limited file address. */
  url: string;
  /** Seconds the address stays valid. */
  expire_in?: number;
  /** MIME type of the file. */
  type?: string;
}

export interface ChartGeoReply {
  planview: Record<string, unknown> | null;
}

export async function jeppesenChartsByAirport(
  airportIcao: string,
  options?: RequestOptions,
): Promise<ApiEnvelope<ChartListData | null>> {
  return apiGet(`/charts/jeppesen/${pathSegment(airportIcao)}`, undefined, options);
}

export async function jeppesenChartsImage(chartId: string | number, options?: RequestOptions): Promise<ApiEnvelope<ChartImageReply | null>> {
  return apiGet(`/charts/jeppesen/image/${pathSegment(chartId)}`, undefined, options);
}

export async function jeppesenChartsGeo(
  airportIcao: string,
  chartId: string | number,
  options?: RequestOptions,
): Promise<ApiEnvelope<ChartGeoReply | null>> {
  return apiGet(
    `/charts/jeppesen/geo/${pathSegment(airportIcao)}/coordinate/${pathSegment(chartId)}`,
    undefined,
    options,
  );
}

/** One flat chart list from any of the three reply shapes. */
export function chartListFromData(data: ChartListData | null | undefined): ChartRecord[] {
  if (!data) return [];
  if (Array.isArray(data)) return data;
  if (Array.isArray((data as { charts?: unknown }).charts)) return (data as { charts: ChartRecord[] }).charts;
  return Object.values(data).flatMap((member) => (Array.isArray(member) ? (member as ChartRecord[]) : []));
}
