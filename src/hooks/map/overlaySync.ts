import type { FeatureCollection } from 'geojson';
import type { LayerSpecification, Map as MapLibreMap, MapLayerEventType, MapEventType } from 'maplibre-gl';
import { OVERLAY_STACK, type OverlaySlot } from '../../configs/map/overlayStacking';
import { hasLayer, hasSource, removeLayersAndSource, setSourceData } from '../../utils/map/mapLayerOps';

export type OverlayLayer = LayerSpecification & { source?: string };

export interface OverlayBinding {
  event: keyof MapLayerEventType | keyof MapEventType;
  layerId?: string;
  handler: (event: unknown) => void;
}

export interface MapLayerHostDescription {
  map: MapLibreMap | null;
  mapStyleLoaded: boolean;
  sourceId: string;
  /** Its place among the overlays; see OVERLAY_STACK. */
  stackSlot: OverlaySlot;
  data: FeatureCollection | null;
  layers: readonly OverlayLayer[] | ((map: MapLibreMap) => readonly OverlayLayer[]);
  bindings?: (map: MapLibreMap) => readonly OverlayBinding[];
  onBeforeEnsure?: () => void;
  /** Return true when the overlay was repaired and must be kept. */
  onEnsureError?: (error: unknown) => boolean | void;
  onSynced?: () => void;
  onCleared?: () => void;
}

/** Per map: which layers each overlay slot has placed. */
const placed = new WeakMap<MapLibreMap, Map<OverlaySlot, Set<string>>>();

function slotRegistry(map: MapLibreMap): Map<OverlaySlot, Set<string>> {
  let registry = placed.get(map);
  if (!registry) {
    registry = new Map();
    placed.set(map, registry);
  }
  return registry;
}

/** The lowest layer that belongs to an overlay above `slot`, if any is on the map. */
export function overlayInsertBefore(map: MapLibreMap, slot: OverlaySlot): string | undefined {
  const registry = slotRegistry(map);
  const above = OVERLAY_STACK.slice(OVERLAY_STACK.indexOf(slot) + 1);
  let style: { layers?: { id: string }[] } | undefined;
  try {
    style = map.getStyle() as { layers?: { id: string }[] };
  } catch {
    return undefined;
  }
  const higher = new Set<string>();
  for (const s of above) for (const id of registry.get(s) ?? []) higher.add(id);
  return style?.layers?.find((l) => higher.has(l.id))?.id;
}

/**
 * Adds one layer of an overlay that manages its own source (an image or
 * raster) at its slot's place in the stack, so later GeoJSON overlays of
 * higher slots still go above it.
 */
export function addSlotLayer(map: MapLibreMap, slot: OverlaySlot, layer: LayerSpecification, fallbackBeforeId?: string): void {
  const before = overlayInsertBefore(map, slot) ?? (fallbackBeforeId && hasLayer(map, fallbackBeforeId) ? fallbackBeforeId : undefined);
  map.addLayer(layer, before);
  const registry = slotRegistry(map);
  const mine = registry.get(slot) ?? new Set<string>();
  registry.set(slot, mine);
  mine.add(layer.id);
}

/** Forgets a layer added with `addSlotLayer` (the caller removes it from the map). */
export function forgetSlotLayer(map: MapLibreMap, slot: OverlaySlot, layerId: string): void {
  slotRegistry(map).get(slot)?.delete(layerId);
}

function resolveLayers(map: MapLibreMap, layers: MapLayerHostDescription['layers']): readonly OverlayLayer[] {
  return typeof layers === 'function' ? layers(map) : layers;
}

/** Keeps one GeoJSON overlay on one map in step with its description. */
export class OverlaySync {
  private bound: { map: MapLibreMap; bindings: readonly OverlayBinding[] } | null = null;
  private layerIds: string[] = [];
  private present = false;

  constructor(
    private readonly map: MapLibreMap,
    private readonly read: () => MapLayerHostDescription,
  ) {}

  sync(): void {
    this.unbind();
    const desc = this.read();
    const { map } = this;
    if (desc.data === null) {
      this.clear();
      return;
    }
    try {
      const layers = resolveLayers(map, desc.layers);
      this.layerIds = layers.map((l) => l.id);
      if (hasSource(map, desc.sourceId) && setSourceData(map, desc.sourceId, desc.data)) {
        this.addMissingLayers(layers, desc.stackSlot);
      } else {
        desc.onBeforeEnsure?.();
        map.addSource(desc.sourceId, { type: 'geojson', data: desc.data });
        this.present = true;
        this.addMissingLayers(layers, desc.stackSlot);
      }
      this.present = true;
    } catch (error) {
      const repaired = desc.onEnsureError?.(error) === true;
      if (!repaired) this.remove(desc);
      return;
    }
    this.bind(desc);
    desc.onSynced?.();
  }

  /** Removes the overlay and reports it cleared. */
  clear(): void {
    this.unbind();
    const desc = this.read();
    this.remove(desc);
    desc.onCleared?.();
  }

  private addMissingLayers(layers: readonly OverlayLayer[], slot: OverlaySlot): void {
    const registry = slotRegistry(this.map);
    const mine = registry.get(slot) ?? new Set<string>();
    registry.set(slot, mine);
    for (const layer of layers) {
      if (hasLayer(this.map, layer.id)) continue;
      this.map.addLayer(layer as LayerSpecification, overlayInsertBefore(this.map, slot));
      mine.add(layer.id);
    }
  }

  private remove(desc: MapLayerHostDescription): void {
    const ids = this.layerIds.length ? this.layerIds : safeLayerIds(this.map, desc);
    removeLayersAndSource(this.map, ids, desc.sourceId);
    const mine = slotRegistry(this.map).get(desc.stackSlot);
    for (const id of ids) mine?.delete(id);
    this.present = false;
  }

  private bind(desc: MapLayerHostDescription): void {
    const bindings = (desc.bindings?.(this.map) ?? []).filter((b) => !b.layerId || hasLayer(this.map, b.layerId));
    for (const b of bindings) {
      if (b.layerId) this.map.on(b.event as keyof MapLayerEventType, b.layerId, b.handler);
      else this.map.on(b.event as keyof MapEventType, b.handler);
    }
    this.bound = { map: this.map, bindings };
  }

  unbind(): void {
    if (!this.bound) return;
    for (const b of this.bound.bindings) {
      try {
        if (b.layerId) this.map.off(b.event as keyof MapLayerEventType, b.layerId, b.handler);
        else this.map.off(b.event as keyof MapEventType, b.handler);
      } catch {
        // map removed meanwhile
      }
    }
    this.bound = null;
  }

  get isPresent(): boolean {
    return this.present;
  }
}

function safeLayerIds(map: MapLibreMap, desc: MapLayerHostDescription): string[] {
  try {
    return resolveLayers(map, desc.layers).map((l) => l.id);
  } catch {
    return [];
  }
}
