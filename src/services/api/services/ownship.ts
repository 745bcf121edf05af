import { onlineTrafficClient } from '../core/http';
import { pathSegment } from '../core/pathSegment';

/** The online-traffic service's list body; `flights` is always an array here. */
export interface OnlineListReply {
  flights: Record<string, unknown>[];
  controllers?: unknown;
  [member: string]: unknown;
}

export type OnlineClientReply = Record<string, unknown>;

/** Pilots and controllers now connected to the online network (no envelope, no token). */
export async function getOnlineList(signal?: AbortSignal): Promise<OnlineListReply> {
  const response = await onlineTrafficClient.get<unknown>('/Map/GetOnlineList', { signal });
  const body = response.data;
  const members = typeof body === 'object' && body !== null && !Array.isArray(body) ? (body as Record<string, unknown>) : {};
  const flights = Array.isArray(members.flights) ? (members.flights as Record<string, unknown>[]) : [];
  return { ...members, flights };
}

/** One connected pilot's or controller's details and track. */
export async function getSingleClient(id: string, signal?: AbortSignal): Promise<OnlineClientReply> {
  const response = await onlineTrafficClient.get<OnlineClientReply>(`/Map/GetSingleClient/${pathSegment(id)}`, { signal });
  return response.data;
}
