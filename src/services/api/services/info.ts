import type { ApiEnvelope } from '../core/apiEnvelope';
import { apiGet, type RequestOptions } from '../core/http';
import { pathSegment } from '../core/pathSegment';

/** An airport of the navigation database (ARINC 424 field names). */
export interface AirportRecord {
  id?: number | string;
  airport_identifier: string;
  airport_name?: string;
  airport_ref_latitude?: number;
  airport_ref_longitude?: number;
  elevation?: number;
  iata_ata_designator?: string | null;
  [field: string]: unknown;
}

export interface AiracCycle {
  pk_id: number;
  airac_name: string;
  cycle_number: string | number;
  year: number;
  effective_date: string;
  expiry_date: string;
  is_current_db_effective: boolean | number;
  created_at: string;
}

export interface AiracListReply {
  airacs: AiracCycle[];
}

export async function getInfoAirportByIcao(icao: string, options?: RequestOptions): Promise<ApiEnvelope<AirportRecord | null>> {
  return apiGet<AirportRecord | null>(`/info/airport/icao/${pathSegment(icao)}`, undefined, options);
}

export function getInfoAirac(options?: RequestOptions): Promise<ApiEnvelope<AiracListReply | null>> {
  return apiGet<AiracListReply | null>('/info/airac', undefined, options);
}
