import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, apiPost, type RequestOptions } from '../core/http';

export type FlightType = 'scheduled' | 'temporary';
export type FlightStatus = 'active' | 'inactive';

export interface FlightListParams {
  /** Omitted for every status; "active" finds the active flight. */
  status?: FlightStatus;
  flight_type?: FlightType;
  limit: number;
  offset?: number;
}

export interface FlightListEntry {
  flight_id: string | number;
  status: string;
  [field: string]: unknown;
}

export interface FlightListReply {
  flights: FlightListEntry[];
  [field: string]: unknown;
}

/** The active-procedure selection of a flight, by procedure kind. */
export type ActiveProcedures = Record<string, unknown>;

export interface FlightRecord {
  flight_id: string | number;
  active_procedures?: ActiveProcedures | null;
  [field: string]: unknown;
}

export interface FlightSaveRequest {
  ofp_id: string | number;
  flight_number: string;
  callsign: string;
  flight_type: FlightType;
  /** ISO 8601. */
  departure_time: string;
  notes: string;
}

export interface FlightUpdateRequest {
  flight_id: string | number;
  ofp_id: string | number;
  flight_number: string;
  departure_time: string;
  notes: string;
}

/** The OFP request: route waypoints, airports, aircraft, weights and fuel policy. */
export type OfpCalculateRequest = Record<string, unknown>;

export interface OfpReply {
  ofp_id: string | number;
  [field: string]: unknown;
}

export interface RoutePlanRequest {
  departure_airport: string;
  destination_airport: string;
  aircraft_type: string;
  /** Automatic route level asks for 3 routes, otherwise 2. */
  maxRoutes: 2 | 3;
}

export interface TemplateSummary {
  template_id: string | number;
  name: string;
  description?: string;
  [field: string]: unknown;
}

export interface TemplateDetail extends TemplateSummary {
  ofp_snapshot?: { route_string?: string; [field: string]: unknown };
  route_waypoints?: unknown[];
}

export function dispatchFlightList(params: FlightListParams, options?: RequestOptions): Promise<ApiEnvelope<FlightListReply | null>> {
  const query: Record<string, unknown> = { limit: params.limit, offset: params.offset ?? 0 };
  if (params.status) query.status = params.status;
  if (params.flight_type) query.flight_type = params.flight_type;
  return apiGet('/dispatch/flight/list', query, options);
}

/** Moves a legacy single `active_procedure` member to `active_procedures`. */
export function withActiveProcedures<T extends Record<string, unknown>>(record: T): T {
  if (!('active_procedure' in record)) return record;
  const { active_procedure, ...rest } = record;
  return { ...rest, active_procedures: active_procedure } as unknown as T;
}

export async function dispatchFlightDetail(
  flightId: string | number,
  options?: RequestOptions,
): Promise<ApiEnvelope<FlightRecord | null>> {
  const envelope = await apiGet<FlightRecord | null>('/dispatch/flight/detail', { flight_id: flightId }, options);
  const data = envelope?.data;
  if (data && typeof data === 'object' && !Array.isArray(data)) {
    return { ...envelope, data: withActiveProcedures(data) };
  }
  return envelope;
}

export function dispatchFlightSave(request: FlightSaveRequest): Promise<ApiEnvelope<{ flight_id: string | number } | null>> {
  return apiPost('/dispatch/flight/save', request);
}

export function updateFlight(request: FlightUpdateRequest): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/update', request);
}

export function deleteFlight(flightId: string | number): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/delete', { flight_id: flightId });
}

export function dispatchFlightStatus(flightId: string | number, status: FlightStatus): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/status', { flight_id: flightId, status });
}

export function dispatchOfpCalculate(request: OfpCalculateRequest, options?: RequestOptions): Promise<ApiEnvelope<OfpReply | null>> {
  return apiPost('/dispatch/ofp/calculate', request, options);
}

export function dispatchOfpUpdateProcedures(
  flightId: string | number,
  procedures: ActiveProcedures,
): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/update-procedures', { flight_id: flightId, procedures });
}

export function dispatchSimbriefImportByUserId(
  simbriefUserId: string,
  options?: RequestOptions,
): Promise<ApiEnvelope<Record<string, unknown> | null>> {
  return apiPost('/dispatch/simbrief/import-by-userid', { simbrief_user_id: simbriefUserId }, options);
}

export function dispatchRoutePlan(request: RoutePlanRequest, options?: RequestOptions): Promise<ApiEnvelope<unknown>> {
  return apiPost(
    '/dispatch/route/plan',
    {
      departure_airport: request.departure_airport,
      destination_airport: request.destination_airport,
      aircraft_type: request.aircraft_type,
      constraints: { max_routes: request.maxRoutes },
    },
    options,
  );
}

export function dispatchRouteParse(routeString: string, options?: RequestOptions): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/route/parse', { route_string: routeString }, options);
}

function withDescription<T extends Record<string, unknown>>(body: T, description: string | undefined) {
  return description ? { ...body, description } : body;
}

export function createTemplate(flightId: string | number, name: string, description?: string): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/template/create', withDescription({ flight_id: flightId, name }, description));
}

export function getTemplateList(options?: RequestOptions): Promise<ApiEnvelope<{ templates: TemplateSummary[] } | null>> {
  return apiGet('/dispatch/flight/template/list', undefined, options);
}

export function getTemplateDetail(templateId: string | number, options?: RequestOptions): Promise<ApiEnvelope<TemplateDetail | null>> {
  return apiGet('/dispatch/flight/template/detail', { template_id: templateId }, options);
}

export function updateTemplate(templateId: string | number, name: string, description?: string): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/template/update', withDescription({ template_id: templateId, name }, description));
}

export function deleteTemplate(templateId: string | number): Promise<ApiEnvelope<unknown>> {
  return apiPost('/dispatch/flight/template/delete', { template_id: templateId });
}
