import type { AirportRecord } from '../api/services/info';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';

export const AIRPORT_LOCATE_ZOOM = 12;

function finiteNumber(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

/**
 * Flies the enroute map to the airport's reference point. The flight is an
 * essential animation: it runs even when the system asks for reduced motion.
 * Returns whether the map moved.
 */
export function locateAirportReferencePoint(airport: AirportRecord | null | undefined): boolean {
  const map = useEnrouteMapStore.getState().map;
  const lat = finiteNumber(airport?.airport_ref_latitude);
  const lon = finiteNumber(airport?.airport_ref_longitude);
  if (!map || lat === null || lon === null) return false;
  map.flyTo({ center: [lon, lat], zoom: AIRPORT_LOCATE_ZOOM, essential: true });
  return true;
}
