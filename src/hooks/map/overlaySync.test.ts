import type { FeatureCollection } from 'geojson';
import { describe, expect, it, vi } from 'vitest';
import { FakeMap } from '../../utils/map/testing/fakeMap';
import { OverlaySync, type MapLayerHostDescription } from './overlaySync';

const FC = (n: number): FeatureCollection => ({
  type: 'FeatureCollection',
  features: Array.from({ length: n }, () => ({ type: 'Feature', properties: {}, geometry: { type: 'Point', coordinates: [0, 0] } })),
});

function overlay(fake: FakeMap, over: Partial<MapLayerHostDescription> = {}) {
  const desc: MapLayerHostDescription = {
    map: fake.asMap(),
    mapStyleLoaded: true,
    sourceId: 'ts-test',
    stackSlot: 'search-results',
    data: FC(1),
    layers: [
      { id: 'ts-test-line', type: 'line', source: 'ts-test' },
      { id: 'ts-test-label', type: 'symbol', source: 'ts-test' },
    ],
    onCleared: vi.fn(),
    onSynced: vi.fn(),
    ...over,
  };
  const sync = new OverlaySync(fake.asMap(), () => desc);
  return { desc, sync };
}

describe('overlay sync', () => {
  it('adds source then layers, then replaces data, then removes layers last-first and the source', () => {
    const fake = new FakeMap(['background']);
    const { desc, sync } = overlay(fake);
    sync.sync();
    expect(fake.calls).toEqual(['addSource ts-test', 'addLayer ts-test-line', 'addLayer ts-test-label']);
    fake.calls = [];
    desc.data = FC(2);
    sync.sync();
    expect(fake.calls).toEqual(['setData ts-test']);
    expect(desc.onSynced).toHaveBeenCalledTimes(2);
    fake.calls = [];
    desc.data = null;
    sync.sync();
    expect(fake.calls).toEqual(['removeLayer ts-test-label', 'removeLayer ts-test-line', 'removeSource ts-test']);
    expect(desc.onCleared).toHaveBeenCalledTimes(1);
  });

  it('re-adds a layer that went missing while the source stayed', () => {
    const fake = new FakeMap();
    const { sync } = overlay(fake);
    sync.sync();
    fake.removeLayer('ts-test-label');
    fake.calls = [];
    sync.sync();
    expect(fake.calls).toEqual(['setData ts-test', 'addLayer ts-test-label']);
  });

  it('a throwing addLayer leaves no source and no layers unless the error handler repairs it', () => {
    const fake = new FakeMap();
    fake.failAddLayer = 'ts-test-label';
    const onEnsureError = vi.fn(() => false);
    const { desc, sync } = overlay(fake, { onEnsureError });
    sync.sync();
    expect(onEnsureError).toHaveBeenCalledTimes(1);
    expect(fake.sources.size).toBe(0);
    expect(fake.layers).toEqual([]);
    expect(desc.onSynced).not.toHaveBeenCalled();

    const repaired = new FakeMap();
    repaired.failAddLayer = 'ts-test-label';
    overlay(repaired, { onEnsureError: () => true }).sync.sync();
    expect(repaired.sources.has('ts-test')).toBe(true);
  });

  it('binds handlers only for layers that exist and unbinds them before the next run', () => {
    const fake = new FakeMap();
    const handler = vi.fn();
    const { sync } = overlay(fake, {
      bindings: () => [
        { event: 'click', layerId: 'ts-test-line', handler },
        { event: 'click', layerId: 'missing', handler },
        { event: 'moveend', handler },
      ],
    });
    sync.sync();
    expect(fake.listeners.map((l) => `${l.event}:${l.layerId ?? ''}`)).toEqual(['click:ts-test-line', 'moveend:']);
    sync.sync();
    expect(fake.listeners).toHaveLength(2);
    sync.unbind();
    expect(fake.listeners).toHaveLength(0);
  });

  it('stacks by declared slot, not by which overlay had content first', () => {
    const fake = new FakeMap(['background']);
    const traffic = overlay(fake, {
      sourceId: 'traffic',
      stackSlot: 'traffic',
      layers: [{ id: 'traffic-icons', type: 'symbol', source: 'traffic' }],
    });
    const chart = overlay(fake, {
      sourceId: 'chart',
      stackSlot: 'georef-chart',
      layers: [{ id: 'chart-raster', type: 'fill', source: 'chart' }],
    });
    const path = overlay(fake, {
      sourceId: 'path',
      stackSlot: 'dispatch-flight-path',
      layers: [
        { id: 'path-casing', type: 'line', source: 'path' },
        { id: 'path-line', type: 'line', source: 'path' },
      ],
    });
    traffic.sync.sync();
    path.sync.sync();
    chart.sync.sync();
    expect(fake.layers.map((l) => l.id)).toEqual(['background', 'chart-raster', 'path-casing', 'path-line', 'traffic-icons']);
  });
});
