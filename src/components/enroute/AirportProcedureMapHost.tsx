import type { FeatureCollection } from 'geojson';
import type { LayerSpecification, Map as MapLibreMap, MapMouseEvent } from 'maplibre-gl';
import { useEffect, useMemo, useRef, useState } from 'react';
import { overlayInsertBefore } from '../../hooks/map/overlaySync';
import { useMapLayerHost, type OverlayBinding } from '../../hooks/map/useMapLayerHost';
import { useLeftContentLayout } from '../../hooks/shell/useLeftContentLayout';
import type { AirportProcedures, ProcedureKind } from '../../services/airport/normalizeAirportProcedures';
import {
  computeProcedureDrawings,
  procedureFitKey,
  procedureLineBounds,
  styleProcedureFeatures,
  type BuildProcedure,
  type DrawnProcedure,
} from '../../services/airport/procedureGeometry';
import { procedureRunwayList } from '../../services/airport/procedureRunwayList';
import { trajectoryBuilder } from '../../services/flightPath/trajectoryBuilder';
import { addDimOverlay, removeDimOverlay } from '../../services/map/dimOverlay';
import { useAirportPanelStore } from '../../store/airportPanelStore';
import { useAirportProcedureOverlayStore } from '../../store/airportProcedureOverlayStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { createEpochCache } from '../../utils/cache/createEpochCache';
import { hasLayer } from '../../utils/map/mapLayerOps';

export const PROCEDURE_SOURCE_ID = 'ts-airport-procedures';
export const PROCEDURE_DIM_SOURCE_ID = 'ts-airport-procedures-dim';
export const PROCEDURE_DIM_LAYER_ID = 'ts-airport-procedures-dim-fill';
export const PROCEDURE_LINE_SOLID_LAYER_ID = 'ts-airport-procedures-line-solid';
export const PROCEDURE_LINE_DASH_LAYER_ID = 'ts-airport-procedures-line-dash';
export const PROCEDURE_LABEL_LAYER_ID = 'ts-airport-procedures-labels';
const INTERACTIVE_LAYERS = [PROCEDURE_LINE_SOLID_LAYER_ID, PROCEDURE_LINE_DASH_LAYER_ID, PROCEDURE_LABEL_LAYER_ID];
const DIM_OPACITY = 0.56;
const BUILDING: FeatureCollection = { type: 'FeatureCollection', features: [] };
const FIT_PADDING = 100;
const FIT = { duration: 650, maxZoom: 12 } as const;

/** Fit padding; on the left the open side panel's width is added, so no line ends up under it. */
export function procedureFitPadding(leftInsetPx: number) {
  return { top: FIT_PADDING, right: FIT_PADDING, bottom: FIT_PADDING, left: FIT_PADDING + Math.max(0, leftInsetPx) };
}

export function procedureOverlayLayers(): LayerSpecification[] {
  const source = PROCEDURE_SOURCE_ID;
  const isLine = ['==', ['get', 'kind'], 'procedure-line'];
  const linePaint = {
    'line-color': ['get', 'color'],
    'line-opacity': ['get', 'lineOpacity'],
    'line-width': ['get', 'lineWidth'],
  } as const;
  return [
    {
      id: PROCEDURE_LINE_SOLID_LAYER_ID,
      type: 'line',
      source,
      filter: ['all', isLine, ['!=', ['get', 'isDashed'], true]] as never,
      layout: { 'line-cap': 'round', 'line-join': 'round' },
      paint: linePaint as never,
    },
    {
      id: PROCEDURE_LINE_DASH_LAYER_ID,
      type: 'line',
      source,
      filter: ['all', isLine, ['==', ['get', 'isDashed'], true]] as never,
      layout: { 'line-cap': 'round', 'line-join': 'round' },
      paint: { ...linePaint, 'line-dasharray': [2, 2] } as never,
    },
    {
      id: PROCEDURE_LABEL_LAYER_ID,
      type: 'symbol',
      source,
      filter: ['==', ['get', 'kind'], 'procedure-label'],
      layout: {
        'text-field': ['get', 'textLabel'],
        'text-size': 11,
        'text-offset': [0, 0.6],
        'text-max-width': 14,
        'text-allow-overlap': false,
        'text-font': ['Open Sans Bold', 'Arial Unicode MS Bold'],
      },
      paint: { 'text-color': '#fafafa', 'text-halo-color': ['get', 'labelBg'] as never, 'text-halo-width': 2.4, 'text-halo-blur': 0.2 },
    },
  ];
}

export interface ProcedureOverlayTarget {
  key: string;
  airportIcao: string;
  runwayKey: string;
  kind: ProcedureKind;
  procedures: AirportProcedures;
}

/** What the overlay shows: the active airport's loaded procedures on the chosen (or first) runway. */
export function resolveProcedureOverlayTarget(
  overlay: { active: boolean; airportIcao: string | null; runwayKey: string | null; kind: ProcedureKind },
  entry: { proceduresLoaded: boolean; procedures: AirportProcedures } | undefined,
): ProcedureOverlayTarget | null {
  if (!overlay.active || !overlay.airportIcao || !entry?.proceduresLoaded) return null;
  const keys = procedureRunwayList(entry.procedures);
  const runwayKey = overlay.runwayKey && keys.includes(overlay.runwayKey) ? overlay.runwayKey : keys[0];
  if (!runwayKey) return null;
  return {
    key: `${overlay.airportIcao}|${runwayKey}|${overlay.kind}`,
    airportIcao: overlay.airportIcao,
    runwayKey,
    kind: overlay.kind,
    procedures: entry.procedures,
  };
}

/** Built paths per loaded procedure set, runway and kind; a reloaded set starts afresh. */
const drawingCache = new WeakMap<AirportProcedures, Map<string, DrawnProcedure[]>>();

export async function procedureDrawingsFor(target: ProcedureOverlayTarget, build: BuildProcedure): Promise<DrawnProcedure[]> {
  let perSet = drawingCache.get(target.procedures);
  if (!perSet) {
    perSet = new Map();
    drawingCache.set(target.procedures, perSet);
  }
  const cacheKey = `${target.runwayKey}|${target.kind}`;
  const cached = perSet.get(cacheKey);
  if (cached) return cached;
  const drawn = await computeProcedureDrawings(target.procedures, target.runwayKey, target.kind, build);
  perSet.set(cacheKey, drawn);
  return drawn;
}

function setCursor(map: MapLibreMap, cursor: string): void {
  try {
    map.getCanvas().style.cursor = cursor;
  } catch {
    // map gone
  }
}

function procedureAt(map: MapLibreMap, event: MapMouseEvent): string | null {
  const layers = INTERACTIVE_LAYERS.filter((id) => hasLayer(map, id));
  if (layers.length === 0) return null;
  const hit = map.queryRenderedFeatures(event.point, { layers })[0];
  const id = hit?.properties?.procedureId;
  return typeof id === 'string' ? id : null;
}

/** Draws the procedures the airport panel's procedure tab shows, over a dimmed map. */
const buildWithModule: BuildProcedure = (records, options) => trajectoryBuilder.buildProcedure(records, options);

export function AirportProcedureMapHost({ build = buildWithModule }: { build?: BuildProcedure }) {
  const map = useEnrouteMapStore((s) => s.map);
  const mapStyleLoaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const active = useAirportProcedureOverlayStore((s) => s.active);
  const airportIcao = useAirportProcedureOverlayStore((s) => s.airportIcao);
  const runwayKey = useAirportProcedureOverlayStore((s) => s.runwayKey);
  const kind = useAirportProcedureOverlayStore((s) => s.kind);
  const selectedId = useAirportProcedureOverlayStore((s) => s.selectedProcedureId);
  const entry = useAirportPanelStore((s) => (airportIcao ? s.detailCache[airportIcao] : undefined));
  const proceduresLoaded = entry?.proceduresLoaded ?? false;
  const procedures = entry?.procedures;

  const target = useMemo(
    () => resolveProcedureOverlayTarget({ active, airportIcao, runwayKey, kind }, procedures ? { proceduresLoaded, procedures } : undefined),
    [active, airportIcao, runwayKey, kind, proceduresLoaded, procedures],
  );
  const [drawings, setDrawings] = useState<{ key: string; kind: ProcedureKind; procedures: AirportProcedures; drawn: DrawnProcedure[] } | null>(null);
  const generations = useRef(createEpochCache());
  const targetRef = useRef(target);
  targetRef.current = target;
  const lastFitKey = useRef<string | null>(null);
  const hovering = useRef(false);
  const ready = Boolean(map && mapStyleLoaded);
  const { overlayLeftInsetPx } = useLeftContentLayout();

  useEffect(() => {
    const generation = generations.current.invalidate();
    if (!target || !ready) {
      setDrawings(null);
      return undefined;
    }
    // Rebuild once after the current task, however many changes it made.
    const timer = setTimeout(() => {
      procedureDrawingsFor(target, build).then(
        (drawn) => {
          if (!generations.current.isCurrent(generation) || targetRef.current?.key !== target.key) return;
          setDrawings({ key: target.key, kind: target.kind, procedures: target.procedures, drawn });
        },
        (error: unknown) => {
          console.warn('[procedures] the overlay could not be built', error);
          if (generations.current.isCurrent(generation)) setDrawings({ key: target.key, kind: target.kind, procedures: target.procedures, drawn: [] });
        },
      );
    }, 0);
    return () => clearTimeout(timer);
  }, [target, ready, build]);

  const current = drawings && target && drawings.key === target.key && drawings.procedures === target.procedures ? drawings : null;
  const showing = target !== null;
  const data: FeatureCollection | null = useMemo(() => {
    if (!showing) return null;
    // While the paths of a new key are built, the layers and the dimming stay with nothing drawn.
    if (!current) return BUILDING;
    return current.drawn.length > 0 ? styleProcedureFeatures(current.drawn, current.kind, selectedId) : null;
  }, [showing, current, selectedId]);
  const fitKey = current ? procedureFitKey(current.key, current.drawn.length) : null;

  useMapLayerHost({
    map,
    mapStyleLoaded,
    sourceId: PROCEDURE_SOURCE_ID,
    stackSlot: 'airport-procedures',
    data,
    layers: procedureOverlayLayers,
    onBeforeEnsure: () => {
      if (map) addDimOverlay(map, PROCEDURE_DIM_SOURCE_ID, PROCEDURE_DIM_LAYER_ID, DIM_OPACITY, overlayInsertBefore(map, 'airport-procedures'));
    },
    onSynced: () => {
      if (!map || !data || fitKey === null || fitKey === lastFitKey.current) return;
      const bounds = procedureLineBounds(data);
      if (!bounds) return;
      lastFitKey.current = fitKey;
      try {
        map.fitBounds(bounds, { ...FIT, padding: procedureFitPadding(overlayLeftInsetPx) });
      } catch (error) {
        console.warn('[procedures] could not fit the map to the procedures', error);
      }
    },
    onCleared: () => {
      lastFitKey.current = null;
      if (!map) return;
      removeDimOverlay(map, PROCEDURE_DIM_SOURCE_ID, PROCEDURE_DIM_LAYER_ID);
      hovering.current = false;
      setCursor(map, '');
    },
    bindings: (m): OverlayBinding[] => [
      {
        event: 'mousemove',
        handler: (event) => {
          const over = procedureAt(m, event as MapMouseEvent) !== null;
          if (over === hovering.current) return;
          hovering.current = over;
          setCursor(m, over ? 'pointer' : '');
        },
      },
      {
        event: 'click',
        handler: (event) => {
          const id = procedureAt(m, event as MapMouseEvent);
          if (id) useAirportProcedureOverlayStore.getState().toggleSelectedProcedureId(id);
        },
      },
    ],
  });

  return null;
}
