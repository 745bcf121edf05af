import type { Map as MapLibreMap, MapMouseEvent, MapTouchEvent } from 'maplibre-gl';
import { mapContextSearchRadius } from '../../utils/map/mapContextSearchRadius';
import { dispatchAppEvent } from '../events/appCustomEvents';

export const LONG_PRESS_MS = 550;
export const LONG_PRESS_MOVE_TOLERANCE_PX = 12;
export const CONTEXT_SEARCH_THROTTLE_MS = 800;
export const DISMISS_GUARD_MS = 320;

type BindingMap = Pick<MapLibreMap, 'on' | 'off' | 'getCanvas' | 'project' | 'unproject'>;

export interface ContextSearchClock {
  now(): number;
  setTimeout(fn: () => void, ms: number): ReturnType<typeof setTimeout>;
  clearTimeout(handle: ReturnType<typeof setTimeout>): void;
}

const realClock: ContextSearchClock = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => setTimeout(fn, ms),
  clearTimeout: (handle) => clearTimeout(handle),
};

/**
 * Right click, or a one-finger touch held still for 550 ms, asks for a search
 * around that point; a plain click afterwards ends it. Returns the unbinding.
 */
export function installMapContextSearchBinding(map: BindingMap, clock: ContextSearchClock = realClock): () => void {
  let lastAccepted = -Infinity;
  let noDismissUntil = -Infinity;
  let press: { timer: ReturnType<typeof setTimeout>; x: number; y: number } | null = null;

  const trigger = (lng: number, lat: number) => {
    const now = clock.now();
    if (now - lastAccepted < CONTEXT_SEARCH_THROTTLE_MS) return;
    lastAccepted = now;
    noDismissUntil = now + DISMISS_GUARD_MS;
    const radiusNm = mapContextSearchRadius(map as unknown as Parameters<typeof mapContextSearchRadius>[0], { lat, lon: lng });
    dispatchAppEvent('ts-map-context-search', { lat, lon: lng, radiusNm });
  };

  const cancelPress = () => {
    if (press) clock.clearTimeout(press.timer);
    press = null;
  };

  const onContextMenu = (event: MapMouseEvent) => {
    event.preventDefault();
    event.originalEvent?.preventDefault?.();
    trigger(event.lngLat.lng, event.lngLat.lat);
  };

  const onTouchStart = (event: MapTouchEvent) => {
    cancelPress();
    const touches = event.originalEvent?.touches;
    if (!touches || touches.length !== 1) return;
    const { lng, lat } = event.lngLat;
    press = {
      x: event.point.x,
      y: event.point.y,
      timer: clock.setTimeout(() => {
        press = null;
        trigger(lng, lat);
      }, LONG_PRESS_MS),
    };
  };

  const onTouchMove = (event: MapTouchEvent) => {
    if (!press) return;
    const touches = event.originalEvent?.touches;
    const moved = Math.hypot(event.point.x - press.x, event.point.y - press.y);
    if (!touches || touches.length !== 1 || moved > LONG_PRESS_MOVE_TOLERANCE_PX) cancelPress();
  };

  const onClick = () => {
    if (clock.now() < noDismissUntil) return;
    dispatchAppEvent('ts-map-context-search-dismiss');
  };

  map.on('contextmenu', onContextMenu);
  map.on('touchstart', onTouchStart);
  map.on('touchmove', onTouchMove);
  map.on('touchend', cancelPress);
  map.on('touchcancel', cancelPress);
  map.on('click', onClick);
  return () => {
    cancelPress();
    map.off('contextmenu', onContextMenu);
    map.off('touchstart', onTouchStart);
    map.off('touchmove', onTouchMove);
    map.off('touchend', cancelPress);
    map.off('touchcancel', cancelPress);
    map.off('click', onClick);
  };
}
