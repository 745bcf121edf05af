import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, type RequestOptions } from '../core/http';

/** A METAR or TAF: the raw report and the backend's decoded fields. */
export interface WeatherReport {
  raw_text?: string;
  [field: string]: unknown;
}

export interface FeatureCollectionData {
  type: 'FeatureCollection';
  features: Array<{ type: 'Feature'; geometry: unknown; properties: Record<string, unknown> | null }>;
}

export function weatherMetar(icao: string, options?: RequestOptions): Promise<ApiEnvelope<WeatherReport | null>> {
  return apiGet('/weather/metar', { ids: icao }, options);
}

export function weatherTaf(icao: string, options?: RequestOptions): Promise<ApiEnvelope<WeatherReport | null>> {
  return apiGet('/weather/taf', { ids: icao }, options);
}

export function weatherAirsegmet(options?: RequestOptions): Promise<ApiEnvelope<FeatureCollectionData | null>> {
  return apiGet('/weather/airsegmet', undefined, options);
}
