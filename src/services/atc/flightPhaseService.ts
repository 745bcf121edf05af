import { distance } from '@turf/turf';
import { sectorContains } from './sectorService';
import { facilityRank, FACILITY_TYPES, type AtcSectorEntry, type FacilityType } from './types';

export const ALTITUDE_BOUNDARY_FT = 19700;
export const UNKNOWN_ALTITUDE_FT = 20700;
export const AIRPORT_RADIUS_NM = 30;

export type LonLat = [number, number];

/** Whether a sector of this type serves an aircraft at the altitude. */
export function appliesAtAltitude(type: string, altitudeFt: number | null | undefined): boolean {
  const altitude = typeof altitudeFt === 'number' && Number.isFinite(altitudeFt) ? altitudeFt : UNKNOWN_ALTITUDE_FT;
  if (type === 'FSS') return true;
  if (type === 'CTR') return altitude >= ALTITUDE_BOUNDARY_FT;
  return altitude < ALTITUDE_BOUNDARY_FT;
}

/** 0 ft within 30 NM of either end of the flight, else above the boundary. */
export function assumedAltitudeAt(point: LonLat, departure: LonLat | null, destination: LonLat | null): number {
  for (const end of [departure, destination]) {
    if (end && distance(point, end, { units: 'nauticalmiles' }) <= AIRPORT_RADIUS_NM) return 0;
  }
  return UNKNOWN_ALTITUDE_FT;
}

/** The most local sector serving the point at the altitude. */
export function sectorAtPoint(entries: readonly AtcSectorEntry[], point: LonLat, altitudeFt: number | null): AtcSectorEntry | null {
  let best: AtcSectorEntry | null = null;
  for (const entry of entries) {
    if (!appliesAtAltitude(entry.sector.facility, altitudeFt)) continue;
    if (best && facilityRank(entry.sector.facility) >= facilityRank(best.sector.facility)) continue;
    if (sectorContains(entry.sector.polygon, point[0], point[1])) best = entry;
  }
  return best;
}

/** The airport's sector of the wanted type, or of the next higher type that is staffed. */
export function fallbackToHigher(
  entries: readonly AtcSectorEntry[],
  airportIcao: string,
  wanted: FacilityType,
): { entry: AtcSectorEntry; override: boolean } | null {
  const icao = airportIcao.trim().toUpperCase();
  for (const type of FACILITY_TYPES.slice(FACILITY_TYPES.indexOf(wanted))) {
    const entry = entries.find((e) => e.sector.airportIcao.toUpperCase() === icao && e.sector.facility === type && e.controller);
    if (entry) return { entry, override: type !== wanted };
  }
  return null;
}
