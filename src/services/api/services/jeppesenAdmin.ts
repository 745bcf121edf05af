import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, apiPost, type RequestOptions } from '../core/http';
import { pathSegment } from '../core/pathSegment';

/** Administration of the chart provider's cache and access tokens (administration page only). */
const BASE = '/charts/jeppesen/cache';

export interface CachedAirport {
  airport_icao: string;
  [field: string]: unknown;
}

export interface FetchTask {
  task_id: string | number;
  status: string;
  [field: string]: unknown;
}

export interface ProviderToken {
  token_id: string | number;
  is_effective?: boolean;
  [field: string]: unknown;
}

export const jeppesenAdmin = {
  listCachedAirports: (options?: RequestOptions): Promise<ApiEnvelope<{ airports: CachedAirport[] } | null>> =>
    apiGet(`${BASE}/airports`, undefined, options),
  airportCacheStatus: async (icao: string, options?: RequestOptions): Promise<ApiEnvelope<Record<string, unknown> | null>> =>
    apiGet(`${BASE}/airports/${pathSegment(icao)}`, undefined, options),
  fetchAirport: async (icao: string): Promise<ApiEnvelope<FetchTask | null>> =>
    apiPost(`${BASE}/fetch`, { airport_icao: icao }),
  fetchAirports: async (icaos: string[]): Promise<ApiEnvelope<FetchTask | null>> =>
    apiPost(`${BASE}/fetch/batch`, { airport_icaos: icaos }),
  taskStatus: async (taskId: string | number, options?: RequestOptions): Promise<ApiEnvelope<FetchTask | null>> =>
    apiGet(`${BASE}/tasks/${pathSegment(taskId)}`, undefined, options),
  listTokens: (options?: RequestOptions): Promise<ApiEnvelope<{ tokens: ProviderToken[] } | null>> =>
    apiGet(`${BASE}/tokens`, undefined, options),
  /** Stores a provider token; with `effective` it becomes the one in use at once. */
  createToken: (token: Record<string, unknown>, effective?: boolean): Promise<ApiEnvelope<ProviderToken | null>> =>
    apiPost(effective === undefined ? `${BASE}/tokens` : `${BASE}/tokens?effective=${effective}`, token),
  effectiveToken: (options?: RequestOptions): Promise<ApiEnvelope<ProviderToken | null>> =>
    apiGet(`${BASE}/tokens/effective`, undefined, options),
  getToken: async (tokenId: string | number, options?: RequestOptions): Promise<ApiEnvelope<ProviderToken | null>> =>
    apiGet(`${BASE}/tokens/${pathSegment(tokenId)}`, undefined, options),
  activateToken: async (tokenId: string | number): Promise<ApiEnvelope<unknown>> =>
    apiPost(`${BASE}/tokens/${pathSegment(tokenId)}/activate`, {}),
  deleteToken: async (tokenId: string | number): Promise<ApiEnvelope<unknown>> =>
    apiPost(`${BASE}/tokens/${pathSegment(tokenId)}/delete`, {}),
};
