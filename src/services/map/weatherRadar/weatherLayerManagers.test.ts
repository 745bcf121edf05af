// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ScalarLayerId } from '../../../components/weatherRadar/config/layerConfig';
import { airSigmetSearchItem, matchAirSigmetRecord } from '../../weatherRadar/airSigmetSearchItem';
import { weatherFilePath } from '../../weatherRadar/localWeatherService';
import { hazardColor, keepAreas } from './AirSigmetLayerManager';
import { ScalarWeatherLayerManager } from './ScalarWeatherLayerManager';
import { weatherInsertionLayer } from './layerOrder';

class FakeImageData {
  constructor(
    readonly data: Uint8ClampedArray,
    readonly width: number,
    readonly height: number,
  ) {}
}

function scalarManager(render = vi.fn((layers: readonly { min: number }[]) => new Uint8ClampedArray(1280 * 640 * 4).fill(layers.length ? layers[layers.length - 1].min & 255 : 0))) {
  vi.stubGlobal('ImageData', FakeImageData);
  const drawn: FakeImageData[] = [];
  const source = { play: vi.fn(), pause: vi.fn() };
  let added = false;
  const map = {
    addSource: () => (added = true),
    addLayer: () => {},
    getSource: () => (added ? source : undefined),
    getLayer: () => added,
    getStyle: () => ({ layers: [] }),
    setLayoutProperty: () => {},
    setPaintProperty: () => {},
    removeLayer: () => {},
    removeSource: () => (added = false),
    triggerRepaint: () => {},
  };
  const canvas = { width: 0, height: 0, getContext: () => ({ putImageData: (image: FakeImageData) => drawn.push(image), clearRect: () => {} }) };
  const manager = new ScalarWeatherLayerManager(map as never, { renderer: async () => render, createCanvas: () => canvas as never });
  return { manager, render, drawn };
}

const collection = (property: string) => ({
  type: 'FeatureCollection' as const,
  features: [0, 10].flatMap((lon) => [0, 10].map((lat) => ({ type: 'Feature', geometry: { type: 'Point', coordinates: [lon, lat] }, properties: { [property]: 1 } }))),
});
const loader = vi.fn(async (id: ScalarLayerId) => collection(id === 'temperature' ? 'temp_c' : 'pressure_hpa'));

afterEach(() => {
  vi.unstubAllGlobals();
  loader.mockClear();
});

describe('scalar layer manager', () => {
  it('caches images by the selection in order, so the reverse order is drawn anew and stays apart', async () => {
    const { manager, render, drawn } = scalarManager();
    await manager.syncVisibleLayers(['temperature', 'pressure'], loader, 'v1');
    await manager.syncVisibleLayers(['pressure', 'temperature'], loader, 'v1');
    await manager.syncVisibleLayers(['temperature', 'pressure'], loader, 'v1');
    await manager.syncVisibleLayers(['pressure', 'temperature'], loader, 'v1');
    expect(render).toHaveBeenCalledTimes(2);
    expect(loader).toHaveBeenCalledTimes(2);
    expect(drawn.map((d) => d.data[0])).toEqual([930 & 255, 192, 930 & 255, 192]); // -64 & 255 = 192
  });

  it('a new data version loads every file again and ignores a late reply for the old one', async () => {
    const { manager, render } = scalarManager();
    let release: () => void = () => {};
    const slow = vi.fn((id: ScalarLayerId) => new Promise<ReturnType<typeof collection>>((resolve) => (release = () => resolve(collection(id === 'temperature' ? 'temp_c' : 'x')))));
    const stale = manager.syncVisibleLayers(['temperature'], slow, 'v1');
    await manager.syncVisibleLayers(['temperature'], loader, 'v2');
    release();
    await stale;
    expect(loader).toHaveBeenCalledTimes(1);
    expect(render).toHaveBeenCalledTimes(1);
    await manager.syncVisibleLayers(['temperature'], loader, 'v3');
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it('a layer that fails to load leaves the others drawn', async () => {
    const failures: string[] = [];
    vi.stubGlobal('ImageData', FakeImageData);
    const { manager, render } = scalarManager();
    (manager as unknown as { options: { onLoadError: (id: string) => void } }).options.onLoadError = (id) => failures.push(id);
    const partly = vi.fn(async (id: ScalarLayerId) => (id === 'pressure' ? Promise.reject(new Error('404')) : collection('temp_c')));
    await manager.syncVisibleLayers(['temperature', 'pressure'], partly, 'v1');
    expect(failures).toEqual(['pressure']);
    expect(render.mock.calls[0][0]).toHaveLength(1);
  });
});

describe('weather data file names', () => {
  it.each([
    ['temperature.geojson', 'temperature.geojson'],
    ['2026/wind latest.json', '2026/wind%20latest.json'],
  ])('%s is fetched as %s', (file, path) => expect(weatherFilePath(file, 'x')).toBe(path));

  it.each(['https://elsewhere/x.json', '//elsewhere/x.json', '/etc/passwd', '../secret.json', 'a/../../b', 'a\\b.json', 'javascript:alert(1)', ''])(
    '%s is refused as layerFileNotFound',
    (file) => expect(() => weatherFilePath(file, 'cape')).toThrow(/layerFileNotFound.*cape/),
  );
});

describe('AIRMET/SIGMET', () => {
  it.each([
    ['ts', '#ff7f00'],
    ['CONVECTIVE', '#e31a1c'],
    [' icing ', '#1f78b4'],
    ['ash', '#4b5563'],
    ['obsc', '#6a3d9a'],
    ['foo', '#969696'],
    [undefined, '#969696'],
  ])('hazard %s is drawn in %s', (hazard, colour) => expect(hazardColor(hazard)).toBe(colour));

  it('keeps areas with properties only', () => {
    const features = [
      { type: 'Feature', geometry: { type: 'Polygon', coordinates: [] }, properties: { a: 1 } },
      { type: 'Feature', geometry: { type: 'MultiPolygon', coordinates: [] }, properties: { b: 1 } },
      { type: 'Feature', geometry: { type: 'Point', coordinates: [0, 0] }, properties: { c: 1 } },
      { type: 'Feature', geometry: { type: 'Polygon', coordinates: [] }, properties: null },
    ];
    expect(keepAreas({ features }).map((f) => Object.keys(f.properties)[0])).toEqual(['a', 'b']);
    expect(keepAreas(null)).toEqual([]);
  });

  const full = { airSigmetType: 'SIGMET', seriesId: '1A', hazard: 'TS', validTimeFrom: '2026-07-22T12:00:00Z', validTimeTo: '2026-07-22T16:00:00Z', rawAirSigmet: 'ZSSS SIGMET 1A …=' };
  const other = { ...full, seriesId: '2B', rawAirSigmet: 'other' };
  it.each([
    ['the record with the same identity', { ...full, rawAirSigmet: undefined, hazard: ' ts ' }, full],
    ['the clicked properties when they carry the report', { ...full, hazard: 'ICING', rawSigmet: 'text' }, { ...full, hazard: 'ICING', rawSigmet: 'text' }],
    ['a record of the same series', { airSigmetType: 'sigmet', seriesId: '2b' }, other],
    ['the clicked properties otherwise', { airSigmetType: 'AIRMET', seriesId: '9' }, { airSigmetType: 'AIRMET', seriesId: '9' }],
  ])('a click opens %s', (_name, clicked, expected) => expect(matchAirSigmetRecord(clicked, [other, full])).toEqual(expected));

  it('opens the record as a red search item', () => {
    expect(airSigmetSearchItem(full)).toEqual({
      id: 'airsigmet:SIGMET:1A',
      type: 'airsigmet',
      title: 'SIGMET 1A',
      subtitle: 'TS',
      description: 'Hazard TS',
      colorClassName: 'text-red-700 dark:text-red-300',
      coord: null,
      raw: full,
    });
    expect(airSigmetSearchItem({ airSigmetType: 'AIRMET', seriesId: 'T1' }).subtitle).toBe('UNKNOWN');
  });
});

describe('weather insertion', () => {
  it('goes below the first aviation or boundary layer, else on top', () => {
    const map = (ids: string[]) => ({ getStyle: () => ({ layers: ids.map((id) => ({ id })) }) }) as never;
    expect(weatherInsertionLayer(map(['background', 'water', 'road_minor', 'boundary_2', 'efb-airways']))).toBe('boundary_2');
    expect(weatherInsertionLayer(map(['background', 'place_city', 'satellite-imagery']))).toBeUndefined();
  });
});
