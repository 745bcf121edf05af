import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, type RequestOptions } from '../core/http';
import type { AirportRecord } from './info';

export type SearchType = 'airport' | 'all';

export interface SearchTextParams {
  keyword: string;
  type: SearchType;
  /** "20" for airport pickers, "30" for the search panel. */
  limit: '20' | '30';
}

/** Result lists by entity type; members absent from a reply mean no hits of that type. */
export interface SearchResults {
  airports?: AirportRecord[];
  vors?: Record<string, unknown>[];
  ndbs?: Record<string, unknown>[];
  waypoints?: Record<string, unknown>[];
  airways?: Record<string, unknown>[];
  [entityType: string]: unknown;
}

export interface LocationSearchParams {
  lat: number;
  lon: number;
  /** Radius in nautical miles. */
  range: number;
}

export function searchText(params: SearchTextParams, options?: RequestOptions): Promise<ApiEnvelope<SearchResults | null>> {
  return apiGet('/search/text', { keyword: params.keyword, type: params.type, page: '1', limit: params.limit }, options);
}

export function mapSearchByLocation(
  params: LocationSearchParams,
  options?: RequestOptions,
): Promise<ApiEnvelope<SearchResults | null>> {
  return apiGet('/map/search/by-location', { lat: params.lat, lon: params.lon, range: params.range }, options);
}

/** The base map style (a style specification document). */
export function mapMaplibre(options?: RequestOptions): Promise<ApiEnvelope<Record<string, unknown> | null>> {
  return apiGet('/map/maplibre', undefined, options);
}
