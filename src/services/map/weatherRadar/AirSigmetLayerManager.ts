import type { Feature, FeatureCollection, Geometry } from 'geojson';
import type { ExpressionSpecification, Map as MapLibreMap, MapLayerMouseEvent } from 'maplibre-gl';
import { OverlaySync, type MapLayerHostDescription, type OverlayLayer } from '../../../hooks/map/overlaySync';
import { setLayoutSafe, setMapCursor } from '../../../utils/map/mapLayerOps';

export const AIRSIGMET_SOURCE_ID = 'weather-airsigmet-source';
export const AIRSIGMET_LAYER_IDS = ['weather-airsigmet-fill', 'weather-airsigmet-line', 'weather-airsigmet-label'] as const;

const HAZARD_COLORS: [string[], string][] = [
  [['CONVECTIVE'], '#e31a1c'],
  [['ICING'], '#1f78b4'],
  [['TURB', 'TS'], '#ff7f00'],
  [['IFR', 'OBSC'], '#6a3d9a'],
  [['ASH'], '#4b5563'],
];
const OTHER_HAZARD_COLOR = '#969696';

/** The colour of an area by its hazard (case-insensitive). */
export function hazardColor(hazard: unknown): string {
  const h = typeof hazard === 'string' ? hazard.trim().toUpperCase() : '';
  return HAZARD_COLORS.find(([names]) => names.includes(h))?.[1] ?? OTHER_HAZARD_COLOR;
}

const colorExpression: ExpressionSpecification = [
  'match',
  ['upcase', ['to-string', ['coalesce', ['get', 'hazard'], '']]],
  ...HAZARD_COLORS.flatMap(([names, color]) => [names.length === 1 ? names[0] : names, color]),
  OTHER_HAZARD_COLOR,
] as unknown as ExpressionSpecification;

const labelExpression: ExpressionSpecification = [
  'format',
  ['concat', ['coalesce', ['get', 'airSigmetType'], 'AIRMET/SIGMET'], ' ', ['to-string', ['coalesce', ['get', 'seriesId'], '--']]],
  { 'font-scale': 1.1 },
  '\n',
  {},
  ['to-string', ['coalesce', ['get', 'hazard'], '']],
  { 'font-scale': 1 },
  ['case', ['has', 'altitudeHi1'], ['concat', '\nTOPS FL', ['to-string', ['round', ['/', ['to-number', ['get', 'altitudeHi1'], 0], 100]]]], ''],
  { 'font-scale': 0.9 },
] as unknown as ExpressionSpecification;

export function airSigmetLayers(): OverlayLayer[] {
  const source = AIRSIGMET_SOURCE_ID;
  return [
    { id: AIRSIGMET_LAYER_IDS[0], type: 'fill', source, paint: { 'fill-color': colorExpression, 'fill-opacity': 0.3, 'fill-outline-color': 'rgba(0,0,0,0)' } },
    { id: AIRSIGMET_LAYER_IDS[1], type: 'line', source, paint: { 'line-color': colorExpression, 'line-width': 3, 'line-dasharray': [2, 2] } },
    {
      id: AIRSIGMET_LAYER_IDS[2],
      type: 'symbol',
      source,
      layout: { 'text-field': labelExpression, 'text-size': 12, 'text-allow-overlap': false, 'text-font': ['Open Sans Bold'] },
      paint: { 'text-color': colorExpression, 'text-halo-color': 'rgba(255,255,255,0.85)', 'text-halo-width': 1.5 },
    },
  ];
}

/** Only areas: Polygon and MultiPolygon features that carry properties. */
export function keepAreas(collection: { features?: unknown[] } | null | undefined): Feature<Geometry, Record<string, unknown>>[] {
  const out: Feature<Geometry, Record<string, unknown>>[] = [];
  for (const f of collection?.features ?? []) {
    const feature = f as Feature<Geometry, Record<string, unknown> | null>;
    const type = feature?.geometry?.type;
    if ((type === 'Polygon' || type === 'MultiPolygon') && feature.properties && typeof feature.properties === 'object') {
      out.push(feature as Feature<Geometry, Record<string, unknown>>);
    }
  }
  return out;
}

/** AIRMET/SIGMET areas in the weather slot, above every style layer. */
export class AirSigmetLayerManager {
  private data: FeatureCollection | null = null;
  private visible = false;
  private onClick: ((properties: Record<string, unknown>) => void) | null = null;
  private readonly sync: OverlaySync;

  constructor(private readonly map: MapLibreMap) {
    this.sync = new OverlaySync(map, () => this.description());
  }

  private description(): MapLayerHostDescription {
    return {
      map: this.map,
      mapStyleLoaded: true,
      sourceId: AIRSIGMET_SOURCE_ID,
      stackSlot: 'weather',
      data: this.data,
      layers: airSigmetLayers(),
      bindings: () => [
        ...AIRSIGMET_LAYER_IDS.map((layerId) => ({
          event: 'click' as const,
          layerId,
          handler: (event: unknown) => {
            const properties = (event as MapLayerMouseEvent).features?.[0]?.properties;
            if (properties && this.onClick) this.onClick({ ...properties });
          },
        })),
        { event: 'mouseenter' as const, layerId: AIRSIGMET_LAYER_IDS[0], handler: () => setMapCursor(this.map, 'pointer') },
        { event: 'mouseleave' as const, layerId: AIRSIGMET_LAYER_IDS[0], handler: () => setMapCursor(this.map, '') },
      ],
    };
  }

  setData(features: Feature<Geometry, Record<string, unknown>>[]): void {
    this.data = { type: 'FeatureCollection', features };
    this.sync.sync();
    this.applyVisibility();
  }

  setVisible(on: boolean): void {
    this.visible = on;
    this.applyVisibility();
  }

  private applyVisibility(): void {
    for (const id of AIRSIGMET_LAYER_IDS) setLayoutSafe(this.map, id, 'visibility', this.visible ? 'visible' : 'none');
  }

  bindClick(callback: (properties: Record<string, unknown>) => void): void {
    this.onClick = callback;
  }

  destroy(): void {
    this.data = null;
    if (this.sync.isPresent) this.sync.clear();
    else this.sync.unbind();
  }
}
