/**
 * The module's answer (a JSON header with one entry per leg, and every point
 * as lat, lon, altitude in one Float64Array) turned into the legs callers use.
 */
import type { GeoPoint, LegTrajectory } from '../../../services/flightPath/trajectoryBuilder';

interface LegHeader {
  points: number;
  terminationCode: string;
  isDashed: boolean;
  allowSmoothing?: boolean;
}

type Header = { ok: LegHeader[] } | { error: string };

function point(coordinates: Float64Array, at: number): GeoPoint {
  const altitude = coordinates[at + 2];
  return Number.isNaN(altitude)
    ? { lat: coordinates[at], lon: coordinates[at + 1] }
    : { lat: coordinates[at], lon: coordinates[at + 1], altitude };
}

/** The legs of a module answer; throws the module's error text. */
export function legsOfAnswer(headerText: string, coordinates: Float64Array): LegTrajectory[] {
  const header = JSON.parse(headerText) as Header;
  if ('error' in header) throw new Error(header.error);
  let at = 0;
  return header.ok.map((entry) => {
    const points: GeoPoint[] = new Array<GeoPoint>(entry.points);
    for (let k = 0; k < entry.points; k++, at += 3) points[k] = point(coordinates, at);
    const endPoint = point(coordinates, at);
    at += 3;
    const leg: LegTrajectory = { points, endPoint, isDashed: entry.isDashed, terminationCode: entry.terminationCode };
    if (entry.allowSmoothing !== undefined) leg.allowSmoothing = entry.allowSmoothing;
    return leg;
  });
}
