import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, type RequestOptions } from '../core/http';

/** A decoded METAR as the backend sends it; the fields the interface reads, plus the decoded rest. */
export interface MetarRecord {
  icaoId?: string;
  name?: string;
  /** Epoch seconds (a value above 1e11 is milliseconds). */
  obsTime?: number;
  temp?: number | null;
  dewp?: number | null;
  /** Degrees, a numeric string, or "VRB". */
  wdir?: number | string | null;
  wspd?: number | string | null;
  visib?: string | number | null;
  /** hPa. */
  altim?: number | null;
  cover?: string | null;
  fltCat?: string | null;
  rawOb?: string;
  [field: string]: unknown;
}

export interface TafPeriod {
  timeFrom?: number;
  timeTo?: number;
  wdir?: number | string | null;
  wspd?: number | string | null;
  visib?: string | number | null;
  wxString?: string | null;
  /** FM, BECMG, TEMPO, PROB30, PROB40, "PROB30 TEMPO" …; absent for the base period. */
  fcstChange?: string | null;
  probability?: number | null;
  [field: string]: unknown;
}

export interface TafRecord {
  icaoId?: string;
  name?: string;
  /** Display-ready text. */
  issueTime?: string;
  validTimeFrom?: number;
  validTimeTo?: number;
  rawTAF?: string;
  remarks?: string | null;
  fcsts?: TafPeriod[];
  [field: string]: unknown;
}

/** The weather endpoints answer with a list of records or a single one. */
export type WeatherReply<T> = T[] | T | null;

export interface FeatureCollectionData {
  type: 'FeatureCollection';
  features: Array<{ type: 'Feature'; geometry: unknown; properties: Record<string, unknown> | null }>;
}

export function weatherMetar(icao: string, options?: RequestOptions): Promise<ApiEnvelope<WeatherReply<MetarRecord>>> {
  return apiGet('/weather/metar', { ids: icao }, options);
}

export function weatherTaf(icao: string, options?: RequestOptions): Promise<ApiEnvelope<WeatherReply<TafRecord>>> {
  return apiGet('/weather/taf', { ids: icao }, options);
}

export function weatherAirsegmet(options?: RequestOptions): Promise<ApiEnvelope<FeatureCollectionData | null>> {
  return apiGet('/weather/airsegmet', undefined, options);
}
