import type * as GeoJSON from 'geojson';
import type { Map as MapLibreMap } from 'maplibre-gl';
import { hasLayer, hasSource, removeLayerIfPresent, removeSourceIfPresent, setPaintSafe } from '../../utils/map/mapLayerOps';

const WORLD: GeoJSON.Feature = {
  type: 'Feature',
  id: 'ts-global-dim-world',
  properties: {},
  geometry: { type: 'Polygon', coordinates: [[[-180, -85], [180, -85], [180, 85], [-180, 85], [-180, -85]]] },
};

/** Darkens the whole map below `beforeId` (or on top when absent). */
export function addDimOverlay(map: MapLibreMap, sourceId: string, layerId: string, opacity = 0.62, beforeId?: string): void {
  if (hasLayer(map, layerId)) {
    setPaintSafe(map, layerId, 'fill-opacity', opacity);
    return;
  }
  try {
    if (!hasSource(map, sourceId)) map.addSource(sourceId, { type: 'geojson', data: WORLD });
    map.addLayer(
      { id: layerId, type: 'fill', source: sourceId, paint: { 'fill-color': '#020617', 'fill-opacity': opacity } },
      beforeId && hasLayer(map, beforeId) ? beforeId : undefined,
    );
  } catch {
    removeDimOverlay(map, sourceId, layerId);
  }
}

export function removeDimOverlay(map: MapLibreMap, sourceId: string, layerId: string): void {
  removeLayerIfPresent(map, layerId);
  removeSourceIfPresent(map, sourceId);
}
