import type { FilterSpecification, LayerSpecification, MapMouseEvent } from 'maplibre-gl';
import { useEffect, useMemo, useState } from 'react';
import { useMapLayerHost } from '../../../hooks/map/useMapLayerHost';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { setMapCursor, setPaintSafe } from '../../../utils/map/mapLayerOps';
import { measureFeatures } from '../../../utils/map/measureFeatures';

export const MEASURE_SOURCE_ID = 'ts-measure-points';

const LABEL_COLOURS = {
  light: { text: '#1e293b', halo: '#ffffff' },
  dark: { text: '#e2e8f0', halo: '#1e293b' },
} as const;

export function measureLayers(theme: 'light' | 'dark'): LayerSpecification[] {
  const c = LABEL_COLOURS[theme];
  const src = MEASURE_SOURCE_ID;
  const isLine: FilterSpecification = ['==', ['geometry-type'], 'LineString'];
  const label = { 'text-color': c.text, 'text-halo-color': c.halo, 'text-halo-width': 3 };
  return [
    { id: 'ts-measure-line-glow', type: 'line', source: src, filter: isLine, paint: { 'line-color': '#2563eb', 'line-width': 8, 'line-opacity': 0.12, 'line-blur': 3 } },
    { id: 'ts-measure-line-main', type: 'line', source: src, filter: isLine, paint: { 'line-color': '#2563eb', 'line-width': 2.5, 'line-opacity': 0.9 } },
    { id: 'ts-measure-vertex-ring', type: 'circle', source: src, filter: ['==', ['get', 'isVertex'], true], paint: { 'circle-radius': 5, 'circle-color': '#ffffff', 'circle-stroke-color': '#2563eb', 'circle-stroke-width': 2.5 } },
    { id: 'ts-measure-vertex-dot', type: 'circle', source: src, filter: ['==', ['get', 'isVertex'], true], paint: { 'circle-radius': 2, 'circle-color': '#2563eb' } },
    {
      id: 'ts-measure-seg-label',
      type: 'symbol',
      source: src,
      filter: ['==', ['get', 'isSeg'], true],
      layout: { 'text-field': ['get', 'label'], 'text-size': 10, 'text-letter-spacing': 0.02, 'text-anchor': 'bottom', 'text-offset': [0, -2.5], 'text-allow-overlap': true, 'text-font': ['Open Sans Regular'] },
      paint: label,
    },
    {
      id: 'ts-measure-total-label',
      type: 'symbol',
      source: src,
      filter: ['==', ['get', 'isTotal'], true],
      layout: { 'text-field': ['get', 'label'], 'text-size': 11, 'text-letter-spacing': 0.04, 'text-anchor': 'top', 'text-offset': [0, 2.5], 'text-allow-overlap': true, 'text-font': ['Open Sans Bold'] },
      paint: label,
    },
  ];
}

/** Distance measuring: each map click adds a point while the tool is on. */
export function MeasureMapHost() {
  const map = useEnrouteMapStore((s) => s.map);
  const mapStyleLoaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const enabled = useEnrouteMapStore((s) => s.measureEnabled);
  const theme = useEnrouteMapStore((s) => s.theme);
  const [points, setPoints] = useState<[number, number][]>([]);

  useEffect(() => {
    if (!map || !enabled) {
      setPoints([]);
      return;
    }
    const onClick = (event: MapMouseEvent) => setPoints((p) => [...p, [event.lngLat.lng, event.lngLat.lat]]);
    map.on('click', onClick);
    setMapCursor(map, 'crosshair');
    return () => {
      map.off('click', onClick);
      setMapCursor(map, '');
    };
  }, [map, enabled]);

  const data = useMemo(() => (enabled ? measureFeatures(points) : null), [enabled, points]);

  useMapLayerHost({
    map,
    mapStyleLoaded,
    sourceId: MEASURE_SOURCE_ID,
    stackSlot: 'measure',
    data,
    layers: () => measureLayers(theme),
  });

  useEffect(() => {
    if (!map) return;
    const c = LABEL_COLOURS[theme];
    for (const id of ['ts-measure-seg-label', 'ts-measure-total-label']) {
      setPaintSafe(map, id, 'text-color', c.text);
      setPaintSafe(map, id, 'text-halo-color', c.halo);
    }
  }, [map, theme]);

  return null;
}
