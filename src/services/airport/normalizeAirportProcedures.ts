import type { ProcedureLegRecord } from '../api/services/airport';
import { isApiEnvelope, type ApiEnvelope } from '../api/core/apiEnvelope';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';

export type ProcedureKind = 'SID' | 'STAR' | 'APP';
export const PROCEDURE_KINDS: readonly ProcedureKind[] = ['SID', 'STAR', 'APP'];

export type ProcedureLeg = ProcedureLegRecord;

export interface ProcedureTransition {
  transition_identifier?: string | null;
  compiled_legs?: ProcedureLeg[] | null;
}

export interface AirportProcedure {
  procedure_identifier: string;
  transitions?: ProcedureTransition[] | null;
  compiled_legs?: ProcedureLeg[] | null;
}

export interface RunwayMetadata {
  threshold_elevation?: number | null;
  magnetic_declination?: number | null;
  true_bearing?: number | null;
}

/** One runway's procedures, as the backend keys them by runway (RW01L). */
export interface RunwayProcedureSet {
  runway_identifier?: string | null;
  sids?: AirportProcedure[] | null;
  stars?: AirportProcedure[] | null;
  apps?: AirportProcedure[] | null;
  runway_metadata?: RunwayMetadata | null;
  threshold_coordinate?: { lat: number | null; lon: number | null } | null;
}

export interface AirportProcedures {
  airport_icao: string;
  runways: Record<string, RunwayProcedureSet>;
}

export function emptyAirportProcedures(icao: string): AirportProcedures {
  return { airport_icao: icao, runways: {} };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function hasRunways(value: unknown): value is AirportProcedures {
  return isObject(value) && isObject(value.runways);
}

/**
 * Reads a procedures reply: an envelope's `data`, or a bare object with
 * `runways`. Anything else is an empty set for the code. An envelope that
 * reports a failure is an error, not an empty airport.
 */
export function normalizeAirportProcedures(reply: unknown, icao: string): AirportProcedures {
  if (isApiEnvelope(reply)) {
    if (!isApiSuccess(reply)) throw new Error((reply as ApiEnvelope<unknown>).message || 'Failed to load procedures');
    return hasRunways(reply.data) ? reply.data : emptyAirportProcedures(icao);
  }
  return hasRunways(reply) ? reply : emptyAirportProcedures(icao);
}

/** The procedures of one kind in a runway set; entries without an identifier are left out. */
export function proceduresOfKind(set: RunwayProcedureSet | null | undefined, kind: ProcedureKind): AirportProcedure[] {
  const list = kind === 'SID' ? set?.sids : kind === 'STAR' ? set?.stars : set?.apps;
  if (!Array.isArray(list)) return [];
  return list.filter((p): p is AirportProcedure => isObject(p) && typeof p.procedure_identifier === 'string');
}

export function transitionsOf(procedure: AirportProcedure): ProcedureTransition[] {
  return Array.isArray(procedure.transitions) ? procedure.transitions.filter(isObject) : [];
}

export function legsOf(holder: { compiled_legs?: ProcedureLeg[] | null } | null | undefined): ProcedureLeg[] {
  return Array.isArray(holder?.compiled_legs) ? holder.compiled_legs.filter(isObject) : [];
}
