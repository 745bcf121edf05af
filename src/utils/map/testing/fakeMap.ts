import type { Map as MapLibreMap } from 'maplibre-gl';

/**
 * A stand-in for the map library's style surface in unit tests: keeps layers
 * in order, sources, layout, paint, filters and terrain, and logs every call.
 */
export class FakeMap {
  layers: { id: string; type: string; source?: string }[] = [];
  sources = new Map<string, { data: unknown; setData: (d: unknown) => void }>();
  layout = new Map<string, Record<string, unknown>>();
  paint = new Map<string, Record<string, unknown>>();
  filters = new Map<string, unknown>();
  terrain: { source: string; exaggeration?: number } | null = null;
  styleTerrain: { source: string; exaggeration?: number } | undefined;
  calls: string[] = [];
  listeners: { event: string; layerId?: string; handler: unknown }[] = [];
  failAddLayer: string | null = null;

  constructor(layerIds: string[] = []) {
    for (const id of layerIds) this.layers.push({ id, type: 'fill' });
  }

  /** A map holding the layers of a style document, with their filters. */
  static fromStyle(style: { layers: { id: string; type: string; source?: string; filter?: unknown }[] }): FakeMap {
    const fake = new FakeMap();
    for (const { id, type, source, filter } of style.layers) {
      fake.layers.push({ id, type, source });
      if (filter !== undefined) fake.filters.set(id, filter);
    }
    return fake;
  }

  asMap(): MapLibreMap {
    return this as unknown as MapLibreMap;
  }

  getLayer(id: string) {
    return this.layers.find((l) => l.id === id);
  }
  getSource(id: string) {
    return this.sources.get(id);
  }
  getStyle() {
    return { version: 8, layers: this.layers.map((l) => ({ ...l })), terrain: this.styleTerrain };
  }
  addSource(id: string, spec: { data: unknown }) {
    if (this.sources.has(id)) throw new Error(`source ${id} exists`);
    this.calls.push(`addSource ${id}`);
    const source = {
      data: spec.data,
      setData: (d: unknown) => {
        this.calls.push(`setData ${id}`);
        source.data = d;
      },
    };
    this.sources.set(id, source);
  }
  addLayer(layer: { id: string; type: string; source?: string }, before?: string) {
    if (layer.id === this.failAddLayer) throw new Error(`cannot add ${layer.id}`);
    this.calls.push(before ? `addLayer ${layer.id} before ${before}` : `addLayer ${layer.id}`);
    const index = before ? this.layers.findIndex((l) => l.id === before) : -1;
    if (index >= 0) this.layers.splice(index, 0, { ...layer });
    else this.layers.push({ ...layer });
  }
  removeLayer(id: string) {
    this.calls.push(`removeLayer ${id}`);
    this.layers = this.layers.filter((l) => l.id !== id);
  }
  removeSource(id: string) {
    this.calls.push(`removeSource ${id}`);
    this.sources.delete(id);
  }
  setLayoutProperty(id: string, name: string, value: unknown) {
    if (!this.getLayer(id)) throw new Error(`no layer ${id}`);
    this.layout.set(id, { ...this.layout.get(id), [name]: value });
  }
  getLayoutProperty(id: string, name: string) {
    return this.layout.get(id)?.[name];
  }
  setPaintProperty(id: string, name: string, value: unknown) {
    if (!this.getLayer(id)) throw new Error(`no layer ${id}`);
    this.paint.set(id, { ...this.paint.get(id), [name]: value });
  }
  getPaintProperty(id: string, name: string) {
    return this.paint.get(id)?.[name];
  }
  setFilter(id: string, filter: unknown) {
    this.filters.set(id, filter);
  }
  getFilter(id: string) {
    return this.filters.get(id) ?? undefined;
  }
  getTerrain() {
    return this.terrain;
  }
  setTerrain(terrain: { source: string; exaggeration?: number } | null) {
    this.calls.push(`setTerrain ${terrain ? terrain.source : 'null'}`);
    this.terrain = terrain;
  }
  triggerRepaint() {}
  getCenter() {
    return { lng: 0, lat: 0 };
  }
  getZoom() {
    return 5;
  }
  getBearing() {
    return 0;
  }
  getPitch() {
    return 0;
  }
  jumpTo() {}
  on(event: string, a: unknown, b?: unknown) {
    this.listeners.push(b === undefined ? { event, handler: a } : { event, layerId: a as string, handler: b });
  }
  off(event: string, a: unknown, b?: unknown) {
    const [layerId, handler] = b === undefined ? [undefined, a] : [a as string, b];
    this.listeners = this.listeners.filter((l) => !(l.event === event && l.layerId === layerId && l.handler === handler));
  }
}
