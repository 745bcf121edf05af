import type { AirportProcedures } from './normalizeAirportProcedures';

/** The runway keys of an airport's procedures, in plain string order. */
export function procedureRunwayList(procedures: AirportProcedures | null | undefined): string[] {
  return Object.keys(procedures?.runways ?? {}).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
}
