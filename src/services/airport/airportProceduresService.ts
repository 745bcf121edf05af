import { registerSessionReset } from '../api/auth/sessionLogout';
import { airportProcedures } from '../api/services/airport';
import { emptyAirportProcedures, normalizeAirportProcedures, type AirportProcedures } from './normalizeAirportProcedures';

const inFlight = new Map<string, Promise<AirportProcedures>>();
const cache = new Map<string, AirportProcedures>();

export function procedureCode(icao: string | null | undefined): string {
  return (icao ?? '').trim().toUpperCase();
}

async function request(code: string, signal?: AbortSignal): Promise<AirportProcedures> {
  const reply = await airportProcedures(code, signal ? { signal } : undefined);
  return normalizeAirportProcedures(reply, code);
}

/**
 * An airport's procedures by runway. Calls without a signal share the one
 * request in flight for the code; a call with a signal has its own.
 */
export function fetchAirportProcedures(icao: string, signal?: AbortSignal): Promise<AirportProcedures> {
  const code = procedureCode(icao);
  if (!code) return Promise.resolve(emptyAirportProcedures(icao));
  if (signal) return request(code, signal);
  const running = inFlight.get(code);
  if (running) return running;
  const started = request(code).finally(() => inFlight.delete(code));
  inFlight.set(code, started);
  return started;
}

/** The run-wide cache of loaded procedure sets, per code. */
export function cachedAirportProcedures(icao: string): AirportProcedures | undefined {
  return cache.get(procedureCode(icao));
}

export function storeAirportProcedures(icao: string, procedures: AirportProcedures): void {
  const code = procedureCode(icao);
  if (code) cache.set(code, procedures);
}

export function resetAirportProceduresCache(): void {
  cache.clear();
  inFlight.clear();
}

registerSessionReset('airportProcedures', resetAirportProceduresCache);
