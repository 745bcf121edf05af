import type { FeatureCollection, LineString } from 'geojson';
import { isValidTrackPoint } from '../../utils/enroute/preprocessTrackData';
import { nearestLongitude } from '../../utils/map/antimeridianLine';
import { trackColorForAltitude } from './thresholdColorGenerator';

/** One pilot's track reply: points (`Lon`, `Lat`) and altitudes parallel to them. */
export interface TrackReply {
  callsign?: string;
  altitude?: number;
  tracks?: { Lon?: unknown; Lat?: unknown }[];
  statics?: { Altitude?: unknown }[];
}

/** The flown track as one line segment per pair of points, coloured by the first point's altitude. */
export function trackSegments(reply: TrackReply | null | undefined): FeatureCollection<LineString, { color: string; altitude: number }> {
  const tracks = Array.isArray(reply?.tracks) ? reply.tracks : [];
  const statics = Array.isArray(reply?.statics) ? reply.statics : [];
  const lastStatic = statics.length ? Number(statics[statics.length - 1]?.Altitude) : NaN;
  const points: { coord: [number, number]; altitude: number }[] = [];
  tracks.forEach((t, i) => {
    const coord = [t?.Lon, t?.Lat];
    if (!isValidTrackPoint(coord)) return;
    const own = Number(statics[i]?.Altitude);
    const altitude = Number.isFinite(own) ? own : Number.isFinite(lastStatic) ? lastStatic : Number(reply?.altitude);
    const previous = points[points.length - 1];
    points.push({ coord: [previous ? nearestLongitude(previous.coord[0], coord[0]) : coord[0], coord[1]], altitude });
  });
  const features: FeatureCollection<LineString, { color: string; altitude: number }>['features'] = [];
  for (let i = 1; i < points.length; i++) {
    features.push({
      type: 'Feature',
      properties: { color: trackColorForAltitude(points[i - 1].altitude), altitude: points[i - 1].altitude },
      geometry: { type: 'LineString', coordinates: [points[i - 1].coord, points[i].coord] },
    });
  }
  return { type: 'FeatureCollection', features };
}
