import type { Feature, FeatureCollection } from 'geojson';
import type { LayerSpecification, Marker } from 'maplibre-gl';
import { useEffect, useMemo, useRef } from 'react';
import { useMapLayerHost } from '../../hooks/map/useMapLayerHost';
import { useOnlineSearchItems } from '../../hooks/search/useOnlineSearchItems';
import type { SearchCoord, SearchItem } from '../../services/search/searchItem';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useSearchPanelStore, type SearchMode } from '../../store/searchPanelStore';
import { radiusCircleRing } from '../../utils/map/mapContextSearchRadius';

export const SEARCH_RESULTS_SOURCE_ID = 'ts-search-results';

const POINT_COLOURS: Record<string, string> = {
  airport: '#0ea5e9',
  vor: '#8b5cf6',
  ndb: '#f59e0b',
  airway: '#10b981',
  pilot: '#2563eb',
  controller: '#f43f5e',
};

export function searchResultLayers(): LayerSpecification[] {
  const source = SEARCH_RESULTS_SOURCE_ID;
  const colourByType: unknown[] = ['match', ['get', 'resultType']];
  for (const [type, colour] of Object.entries(POINT_COLOURS)) colourByType.push(type, colour);
  colourByType.push('#ec4899');
  return [
    { id: 'ts-search-radius', type: 'fill', source, filter: ['==', ['get', 'kind'], 'radius'], paint: { 'fill-color': '#2563eb', 'fill-opacity': 0.24 } },
    {
      id: 'ts-search-radius-outline',
      type: 'line',
      source,
      filter: ['==', ['get', 'kind'], 'radius'],
      paint: { 'line-color': '#1d4ed8', 'line-opacity': 0.9, 'line-width': 2.5 },
    },
    {
      id: 'ts-search-results-point',
      type: 'circle',
      source,
      filter: ['has', 'resultType'],
      paint: {
        'circle-radius': 4.5,
        'circle-stroke-width': 1.2,
        'circle-stroke-color': '#0f172a',
        'circle-color': colourByType as never,
      },
    },
    {
      id: 'ts-search-center-point',
      type: 'circle',
      source,
      filter: ['==', ['get', 'kind'], 'center'],
      paint: { 'circle-radius': 6, 'circle-color': '#2563eb', 'circle-stroke-width': 2, 'circle-stroke-color': '#dbeafe' },
    },
  ];
}

/** The location search on the map: a point per located item, the centre and the radius circle. */
export function searchResultFeatures(items: readonly SearchItem[], center: SearchCoord, radiusNm: number): FeatureCollection {
  const features: Feature[] = [
    { type: 'Feature', properties: { kind: 'radius' }, geometry: { type: 'Polygon', coordinates: [radiusCircleRing(center, radiusNm)] } },
  ];
  for (const item of items) {
    if (!item.coord) continue;
    features.push({
      type: 'Feature',
      properties: { id: item.id, resultType: item.type },
      geometry: { type: 'Point', coordinates: [item.coord.lon, item.coord.lat] },
    });
  }
  features.push({ type: 'Feature', properties: { kind: 'center' }, geometry: { type: 'Point', coordinates: [center.lon, center.lat] } });
  return { type: 'FeatureCollection', features };
}

export interface SelectionMapAction {
  marker: SearchCoord | null;
  flyTo: { center: SearchCoord; zoom: number; duration: number } | null;
}

/** What selecting an item does on the map: where the marker goes and where the camera flies. */
export function selectionMapAction(item: SearchItem, mode: SearchMode): SelectionMapAction {
  const coord = item.coord;
  if (!coord) return { marker: null, flyTo: null };
  if (item.type === 'airway') {
    // Around a map point the pilot already sees the airway point; only a typed search moves the map.
    return { marker: null, flyTo: mode === 'text' ? { center: coord, zoom: 8.8, duration: 500 } : null };
  }
  return { marker: item.type === 'pilot' ? null : coord, flyTo: { center: coord, zoom: 9.8, duration: 480 } };
}

/** Search results of a location search on the enroute map, and the marker of the selected item. */
export function SearchResultMapHost() {
  const map = useEnrouteMapStore((s) => s.map);
  const mapStyleLoaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const open = useSearchPanelStore((s) => s.desktopOpen || s.mobileOpen);
  const mode = useSearchPanelStore((s) => s.mode);
  const center = useSearchPanelStore((s) => s.mapSearchCenter);
  const radiusNm = useSearchPanelStore((s) => s.radiusNm);
  const results = useSearchPanelStore((s) => s.results);
  const selected = useSearchPanelStore((s) => s.selectedResult);
  const online = useOnlineSearchItems();
  const markerRef = useRef<Marker | null>(null);

  const data = useMemo(
    () => (open && mode === 'coordinate' && center ? searchResultFeatures([...online, ...results], center, radiusNm) : null),
    [open, mode, center, radiusNm, online, results],
  );

  useMapLayerHost({ map, mapStyleLoaded, sourceId: SEARCH_RESULTS_SOURCE_ID, stackSlot: 'search-results', data, layers: searchResultLayers });

  useEffect(() => {
    const removeMarker = () => {
      markerRef.current?.remove();
      markerRef.current = null;
    };
    if (!map || !open || !selected) {
      removeMarker();
      return;
    }
    const action = selectionMapAction(selected, useSearchPanelStore.getState().mode);
    removeMarker();
    const failed = (error: unknown) => console.warn('[search] could not show the selected item on the map', error);
    let current = true;
    const pin = action.marker;
    if (pin) {
      // The map library is loaded already (there is a map); this only reaches its module.
      import('maplibre-gl')
        .then(({ Marker }) => {
          if (current) markerRef.current = new Marker({ color: '#2563eb', className: 'ts-search-pin' }).setLngLat([pin.lon, pin.lat]).addTo(map);
        })
        .catch(failed);
    }
    try {
      if (action.flyTo) map.flyTo({ center: [action.flyTo.center.lon, action.flyTo.center.lat], zoom: action.flyTo.zoom, duration: action.flyTo.duration });
    } catch (error) {
      failed(error);
    }
    return () => {
      current = false;
    };
  }, [map, open, selected]);

  useEffect(
    () => () => {
      markerRef.current?.remove();
      markerRef.current = null;
    },
    [],
  );

  return null;
}
