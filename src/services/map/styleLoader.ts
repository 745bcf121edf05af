import type { Map as MapLibreMap, StyleSpecification } from 'maplibre-gl';
import { mapMaplibre } from '../api/services/search';

function parseJson(text: string, prefix: string): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch (error) {
    throw new Error(prefix + (error instanceof Error ? error.message : String(error)));
  }
}

/** Turns whatever the backend put in `data` into a style object the map can take. */
export function normalizeStylePayload(payload: unknown): StyleSpecification {
  let value = payload;
  if (typeof value === 'string') {
    value = parseJson(value, 'map style payload is not valid JSON: ');
  } else if (value && typeof value === 'object' && !Array.isArray(value)) {
    const record = value as Record<string, unknown>;
    if (!('version' in record) && typeof record.style === 'string') {
      value = parseJson(record.style, 'map style payload (data.style) is not valid JSON: ');
    }
  }
  if (typeof value === 'string') {
    throw new Error('map style payload is a string, expected an object (setStyle treats strings as URLs)');
  }
  if (Array.isArray(value)) {
    return { version: 8, sources: {}, layers: value } as StyleSpecification;
  }
  if (!value || typeof value !== 'object') throw new Error('missing style in response');
  return value as StyleSpecification;
}

export async function fetchEnrouteStyle(): Promise<StyleSpecification> {
  const envelope = await mapMaplibre();
  const data = (envelope as { data?: unknown } | null)?.data;
  if (data === undefined || data === null) throw new Error('missing style in response');
  return normalizeStylePayload(data);
}

/**
 * Resolves on the map's next `style.load`; a style-level `error` before it
 * rejects, so a style that failed to load is never taken for a loaded one.
 */
export function waitForStyleLoad(map: MapLibreMap): { promise: Promise<void>; cancel: () => void } {
  let cancel = () => {};
  const promise = new Promise<void>((resolve, reject) => {
    const onLoad = () => {
      cancel();
      resolve();
    };
    const onError = (event: { error?: unknown; sourceId?: unknown; tile?: unknown }) => {
      // a tile or image that fails is the source's business, not the style's
      if (event.sourceId !== undefined || event.tile !== undefined) return;
      cancel();
      const error = event.error;
      reject(error instanceof Error ? error : new Error(`map style failed to load: ${String(error)}`));
    };
    cancel = () => {
      map.off('style.load', onLoad);
      map.off('error', onError);
    };
    map.on('style.load', onLoad);
    map.on('error', onError);
  });
  return { promise, cancel };
}
