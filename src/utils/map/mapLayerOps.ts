import type { GeoJSON } from 'geojson';
import type { GeoJSONSource, Map as MapLibreMap, Source } from 'maplibre-gl';

/** Map layer and source operations that never throw: a failing call is skipped. */

export function hasLayer(map: MapLibreMap, id: string): boolean {
  try {
    return Boolean(map.getLayer(id));
  } catch {
    return false;
  }
}

export function hasSource(map: MapLibreMap, id: string): boolean {
  try {
    return Boolean(map.getSource(id));
  } catch {
    return false;
  }
}

export function getSourceOrNull(map: MapLibreMap, id: string): Source | null {
  try {
    return map.getSource(id) ?? null;
  } catch {
    return null;
  }
}

export function removeLayerIfPresent(map: MapLibreMap, id: string): void {
  try {
    if (map.getLayer(id)) map.removeLayer(id);
  } catch {
    // already gone with its style
  }
}

export function removeSourceIfPresent(map: MapLibreMap, id: string): void {
  try {
    if (map.getSource(id)) map.removeSource(id);
  } catch {
    // already gone with its style
  }
}

/** Removes the layers last-first, then their source. */
export function removeLayersAndSource(map: MapLibreMap, layerIds: readonly string[], sourceId: string): void {
  for (let i = layerIds.length - 1; i >= 0; i--) removeLayerIfPresent(map, layerIds[i]);
  removeSourceIfPresent(map, sourceId);
}

export function setSourceData(map: MapLibreMap, sourceId: string, data: GeoJSON): boolean {
  const source = getSourceOrNull(map, sourceId) as GeoJSONSource | null;
  if (!source || typeof source.setData !== 'function') return false;
  try {
    source.setData(data);
    return true;
  } catch {
    return false;
  }
}

export function setMapCursor(map: MapLibreMap, cursor: string): void {
  try {
    map.getCanvas().style.cursor = cursor;
  } catch {
    // no canvas on a removed map
  }
}

export function setLayoutSafe(map: MapLibreMap, layerId: string, name: string, value: unknown): void {
  if (!hasLayer(map, layerId)) return;
  try {
    map.setLayoutProperty(layerId, name as Parameters<MapLibreMap['setLayoutProperty']>[1], value as never);
  } catch {
    // a property the layer type does not have
  }
}

export function setPaintSafe(map: MapLibreMap, layerId: string, name: string, value: unknown): void {
  if (!hasLayer(map, layerId)) return;
  try {
    map.setPaintProperty(layerId, name as Parameters<MapLibreMap['setPaintProperty']>[1], value as never);
  } catch {
    // a property the layer type does not have
  }
}

export function setFilterSafe(map: MapLibreMap, layerId: string, filter: Parameters<MapLibreMap['setFilter']>[1]): void {
  if (!hasLayer(map, layerId)) return;
  try {
    map.setFilter(layerId, filter ?? null);
  } catch {
    // an expression the style's version cannot take
  }
}
