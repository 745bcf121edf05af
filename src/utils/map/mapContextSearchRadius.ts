import { searchDistanceNm } from '../../services/search/onlineSearchMapper';
import type { SearchCoord } from '../../services/search/searchItem';
import { unwrapLongitudes } from './antimeridianLine';

export const MIN_CONTEXT_RADIUS_NM = 2;
export const MAX_CONTEXT_RADIUS_NM = 200;
/** Share of the smaller canvas side that the search radius spans on screen. */
const RADIUS_SCREEN_SHARE = 0.12;

/** What the radius needs of the map. */
export interface RadiusMap {
  getCanvas(): { clientWidth: number; clientHeight: number };
  project(lngLat: [number, number]): { x: number; y: number };
  unproject(point: [number, number]): { lng: number; lat: number };
}

export function clampContextRadiusNm(nm: number): number {
  if (!Number.isFinite(nm)) return MIN_CONTEXT_RADIUS_NM;
  const clamped = Math.min(MAX_CONTEXT_RADIUS_NM, Math.max(MIN_CONTEXT_RADIUS_NM, nm));
  return Math.round(clamped * 10) / 10;
}

/** The search radius around `point` for a context search: 12 % of the smaller canvas side, in NM. */
export function mapContextSearchRadius(map: RadiusMap, point: SearchCoord): number {
  const canvas = map.getCanvas();
  const side = Math.min(canvas.clientWidth, canvas.clientHeight);
  if (!(side > 0)) return MIN_CONTEXT_RADIUS_NM;
  const px = side * RADIUS_SCREEN_SHARE;
  const at = map.project([point.lon, point.lat]);
  const edge = map.unproject([at.x + px, at.y]);
  return clampContextRadiusNm(searchDistanceNm(point, { lat: edge.lat, lon: edge.lng }));
}

const CIRCLE_EARTH_RADIUS_KM = 6371;
export const RADIUS_CIRCLE_SEGMENTS = 64;

/**
 * The ring of a circle of `radiusNm` around `center` as [lon, lat] pairs:
 * 65 vertices, the last equal to the first. Longitudes run on continuously
 * across ±180, so a circle over the antimeridian is one ring, not a band
 * around the world.
 */
export function radiusCircleRing(center: SearchCoord, radiusNm: number): [number, number][] {
  const rad = Math.PI / 180;
  const angular = (radiusNm * 1.852) / CIRCLE_EARTH_RADIUS_KM;
  const lat1 = center.lat * rad;
  const lon1 = center.lon * rad;
  const ring: [number, number][] = [];
  for (let i = 0; i <= RADIUS_CIRCLE_SEGMENTS; i++) {
    const bearing = ((i * 360) / RADIUS_CIRCLE_SEGMENTS) * rad;
    const lat2 = Math.asin(Math.sin(lat1) * Math.cos(angular) + Math.cos(lat1) * Math.sin(angular) * Math.cos(bearing));
    const lon2 = lon1 + Math.atan2(Math.sin(bearing) * Math.sin(angular) * Math.cos(lat1), Math.cos(angular) - Math.sin(lat1) * Math.sin(lat2));
    ring.push([lon2 / rad, lat2 / rad]);
  }
  const unwrapped = unwrapLongitudes(ring);
  unwrapped[unwrapped.length - 1] = [unwrapped[0][0], unwrapped[0][1]];
  return unwrapped;
}
