import { unwrapLongitudes } from '../map/antimeridianLine';

export type TrackCoordinate = [number, number];

export function isValidTrackPoint(point: unknown): point is TrackCoordinate {
  if (!Array.isArray(point) || point.length < 2) return false;
  const [lon, lat] = point;
  if (typeof lon !== 'number' || typeof lat !== 'number' || !Number.isFinite(lon) || !Number.isFinite(lat)) return false;
  return !(Math.abs(lat) < 0.1 && Math.abs(lon) < 0.1);
}

/** Drops broken points and those at the null island, then makes the line continuous across ±180°. */
export function preprocessTrackData(points: readonly unknown[]): TrackCoordinate[] {
  return unwrapLongitudes(points.filter(isValidTrackPoint));
}
