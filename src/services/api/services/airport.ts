import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, type RequestOptions } from '../core/http';
import { pathSegment } from '../core/pathSegment';

/** One leg of a terminal procedure (ARINC 424 field names). */
export interface ProcedureLegRecord {
  procedure_identifier?: string;
  route_type?: string;
  transition_identifier?: string | null;
  sequence_number?: number;
  waypoint_identifier?: string | null;
  path_termination?: string;
  [field: string]: unknown;
}

export interface AirportProceduresReply {
  [group: string]: unknown;
}

export interface RunwayRecord {
  runway_identifier: string;
  runway_true_bearing?: number;
  runway_magnetic_bearing?: number;
  runway_length?: number;
  runway_width?: number;
  runway_latitude?: number;
  runway_longitude?: number;
  landing_threshold_elevation?: number;
  [field: string]: unknown;
}

export interface FrequencyRecord {
  communication_type?: string;
  communication_frequency?: number;
  callsign?: string | null;
  [field: string]: unknown;
}

export async function airportProcedures(
  airportIcao: string,
  options?: RequestOptions,
): Promise<ApiEnvelope<AirportProceduresReply | ProcedureLegRecord[] | null>> {
  return apiGet(`/airport/${pathSegment(airportIcao)}/procedures`, { type: 'ALL' }, options);
}

export async function airportRunways(airportIcao: string, options?: RequestOptions): Promise<ApiEnvelope<RunwayRecord[] | null>> {
  return apiGet(`/airport/${pathSegment(airportIcao)}/runways`, undefined, options);
}

export async function airportFrequencies(
  airportIcao: string,
  options?: RequestOptions,
): Promise<ApiEnvelope<FrequencyRecord[] | null>> {
  return apiGet(`/airport/${pathSegment(airportIcao)}/frequencies`, undefined, options);
}
