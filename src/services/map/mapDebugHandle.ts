import type { Map as MapLibreMap } from 'maplibre-gl';
import { readStorage } from '../../utils/dom/safeStorage';

export const MAP_DEBUG_KEY = 'debug:enroute-map';

/**
 * With `debug:enroute-map` set to 1 in local storage, the live map is reachable
 * as `window.__vireoEnrouteMap` for inspection from the browser console and
 * browser tests.
 */
export function exposeMapForDebugging(map: MapLibreMap | null): void {
  if (typeof window === 'undefined' || readStorage(MAP_DEBUG_KEY) !== '1') return;
  (window as unknown as { __vireoEnrouteMap?: MapLibreMap | null }).__vireoEnrouteMap = map;
}
