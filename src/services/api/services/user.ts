import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, apiPost, type RequestOptions } from '../core/http';

export interface HistoryEntry {
  history_id?: string | number;
  id?: string | number;
  item_type: string;
  item_id: string | number;
  [field: string]: unknown;
}

export interface PinnedChartData {
  chart_id?: string | number;
  airport_icao?: string;
  name?: string;
  type?: string;
  geo_collaborated?: boolean;
  recommend_procedures?: unknown;
  recommend_runways?: unknown;
  url?: string;
  created_at?: string;
}

export interface PinboardEntry {
  pin_id: string | number;
  created_at: string;
  data: PinnedChartData | null;
}

export type PinboardAction = 'add' | 'remove' | 'pin' | 'unpin';

export function userHistory(options?: RequestOptions): Promise<ApiEnvelope<{ history: HistoryEntry[] } | null>> {
  return apiGet('/user/history', undefined, options);
}

export function userHistoryAdd(itemId: string | number): Promise<ApiEnvelope<unknown>> {
  return apiPost('/user/history/add', { item_type: 'airport', item_id: itemId });
}

export function userHistoryDelete(historyIds: Array<string | number>): Promise<ApiEnvelope<unknown>> {
  return apiPost('/user/history/delete', { history_ids: historyIds });
}

export function userPinboardGet(options?: RequestOptions): Promise<ApiEnvelope<{ pinboard: PinboardEntry[] } | null>> {
  return apiGet('/user/pinboard', undefined, options);
}

export function userPinboardPost(action: PinboardAction, chartId: string | number): Promise<ApiEnvelope<unknown>> {
  return apiPost('/user/pinboard', { action, chart_id: chartId });
}
