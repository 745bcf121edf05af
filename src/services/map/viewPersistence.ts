import type { Map as MapLibreMap } from 'maplibre-gl';
import { readStorage, writeStorage } from '../../utils/dom/safeStorage';

export const SAVED_VIEW_KEY = 'enroute:basemap:view';

export interface SavedView {
  center: [number, number];
  zoom: number;
}

/**
 * A saved view, or null when the record is unreadable, misshapen or out of
 * range (the map would clamp or throw on such values).
 */
export function parseSavedView(text: string | null): SavedView | null {
  if (!text) return null;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return null;
  }
  if (!raw || typeof raw !== 'object') return null;
  const { center, zoom } = raw as { center?: unknown; zoom?: unknown };
  if (!Array.isArray(center) || center.length !== 2) return null;
  const [lng, lat] = center as unknown[];
  if (typeof lng !== 'number' || typeof lat !== 'number' || typeof zoom !== 'number') return null;
  if (!Number.isFinite(lng) || !Number.isFinite(lat) || !Number.isFinite(zoom)) return null;
  if (lng < -180 || lng > 180 || lat < -90 || lat > 90 || zoom < 0 || zoom > 24) return null;
  return { center: [lng, lat], zoom };
}

export function restoreSavedView(map: MapLibreMap): void {
  const view = parseSavedView(readStorage(SAVED_VIEW_KEY));
  if (view) map.jumpTo({ center: view.center, zoom: view.zoom });
}

export function bindViewPersistence(map: MapLibreMap): () => void {
  const save = () => {
    try {
      const c = map.getCenter().wrap();
      writeStorage(SAVED_VIEW_KEY, JSON.stringify({ center: [c.lng, c.lat], zoom: map.getZoom() }));
    } catch {
      // a map being torn down has no camera to save
    }
  };
  map.on('moveend', save);
  map.on('zoomend', save);
  return () => {
    map.off('moveend', save);
    map.off('zoomend', save);
  };
}
