// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { weatherLayerConfig, type ScalarLayerId } from '../../../components/weatherRadar/config/layerConfig';
import { loadTarselRaster } from '../../../utils/wasm/tarsel-raster';
import type { WeatherPointCollection } from '../../weatherRadar/localWeatherService';
import {
  RASTER_HEIGHT,
  RASTER_WIDTH,
  alphaRuleOf,
  buildColorTable,
  buildScalarGrid,
  layerAlpha,
  renderScalarRaster,
  rowLatitudes,
  sampleGrid,
  sampleSmoothed,
  smoothingOf,
  type RasterLayer,
} from './scalarRaster';

/** Point features on a grid: `value(lon, lat)` gives the property. */
function points(property: string, lons: number[], lats: number[], value: (lon: number, lat: number) => number): WeatherPointCollection {
  const features = lons.flatMap((lon) =>
    lats.map((lat) => ({ type: 'Feature', geometry: { type: 'Point', coordinates: [lon, lat] }, properties: { [property]: value(lon, lat) } })),
  );
  return { type: 'FeatureCollection', features };
}
const range = (from: number, to: number, step: number) => Array.from({ length: Math.round((to - from) / step) + 1 }, (_, i) => from + i * step);
const globalLons = range(-180, 170, 10);
const globalLats = range(90, -90, -10);

function layer(id: ScalarLayerId, collection: WeatherPointCollection): RasterLayer {
  const config = weatherLayerConfig(id);
  return {
    grid: buildScalarGrid(collection, config.property!),
    min: config.range![0],
    max: config.range![1],
    opacity: config.opacity!,
    lut: buildColorTable(config.ramp!),
    alphaRule: alphaRuleOf(id),
    smoothing: smoothingOf(id),
  };
}
const constant = (id: ScalarLayerId, v: number) => layer(id, points(weatherLayerConfig(id).property!, globalLons, globalLats, () => v));
const pixelAt = (image: Uint8ClampedArray, x: number, y: number, width = 64) => Array.from(image.subarray((y * width + x) * 4, (y * width + x) * 4 + 4));

describe('colour tables', () => {
  it.each([
    ['temperature', 0, [0x1f, 0x4f, 0xff]],
    ['temperature', 255, [0xff, 0x4b, 0x35]],
    ['cloud', 0, [0xc8, 0xcc, 0xd3]],
    ['precipitation', 51, [0x3f, 0x87, 0xff]], // 0.2 × 255
  ] as const)('%s entry %i is the stop colour', (id, entry, rgb) => {
    const lut = buildColorTable(weatherLayerConfig(id).ramp!);
    expect(Array.from(lut.subarray(entry * 3, entry * 3 + 3))).toEqual(rgb);
  });
});

describe('compositing on constant fields', () => {
  it.each([
    ['precipitation 0 draws at 0.28', 'precipitation', 0, Math.round(0.28 * 255)],
    ['temperature draws at 0.868', 'temperature', 10, Math.round(0.868 * 255)],
    ['cloud 0 is skipped', 'cloud', 0, 0],
    ['a value past the range is clamped to the last entry', 'temperature', 60, Math.round(0.868 * 255)],
  ] as const)('%s', (_name, id, value, alpha) => {
    const image = renderScalarRaster([constant(id, value)], 64, 32);
    expect(pixelAt(image, 20, 16)[3]).toBe(alpha);
  });

  it('the last layer selected is on top', () => {
    const t = constant('temperature', 38);
    const p = constant('pressure', 930);
    const tp = pixelAt(renderScalarRaster([t, p], 64, 32), 20, 16);
    const pt = pixelAt(renderScalarRaster([p, t], 64, 32), 20, 16);
    expect(tp).not.toEqual(pt);
    expect(tp[2]).toBeGreaterThan(tp[0]); // pressure's blue over temperature's red
    expect(pt[0]).toBeGreaterThan(pt[2]);
  });

  it('a grid across ±180 wraps there and leaves the rest transparent', () => {
    // 170, 175, 180 and -175, -170: one region astride the antimeridian.
    const grid = layer('temperature', points('temp_c', [170, 175, 180, -175, -170], [10, 5, 0], () => 20));
    const image = renderScalarRaster([grid], RASTER_WIDTH, RASTER_HEIGHT);
    const column = (lon: number) => Math.round(((lon + 180) / 360) * (RASTER_WIDTH - 1));
    const row = 303; // about latitude 5
    expect(pixelAt(image, column(178), row, RASTER_WIDTH)[3]).toBeGreaterThan(0);
    expect(pixelAt(image, column(-178), row, RASTER_WIDTH)[3]).toBeGreaterThan(0);
    expect(pixelAt(image, column(0), row, RASTER_WIDTH)[3]).toBe(0);
    expect(pixelAt(image, column(178), 100, RASTER_WIDTH)[3]).toBe(0);
  });

  it('a single row or column builds a grid without dividing by zero', () => {
    const row = buildScalarGrid(points('temp_c', [0, 1, 2], [10], () => 5), 'temp_c');
    expect(row).toMatchObject({ nx: 3, ny: 1, dLon: 1 });
    expect(sampleGrid(row, 0.5, 10)).toBe(5);
    expect(Number.isNaN(sampleGrid(row, 0.5, 10.5))).toBe(true);
    const column = buildScalarGrid(points('temp_c', [7], [3, 2, 1], () => 5), 'temp_c');
    expect(column).toMatchObject({ nx: 1, ny: 3, ringColumns: 0 });
    expect(sampleGrid(column, 7, 1.5)).toBe(5);
  });
});

describe('row-wise sampling', () => {
  it('draws what sampling each pixel on its own gives, also beside gaps and off the grid', () => {
    let seed = 3;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    // A regional grid with empty positions: the smoothing pattern loses samples at gaps and edges.
    for (const id of ['cloud', 'visibility', 'temperature', 'precipitation'] as const) {
      const [min, max] = weatherLayerConfig(id).range!;
      const l = layer(id, points(weatherLayerConfig(id).property!, range(60, 160, 2), range(60, -20, -2), () => (random() < 0.08 ? NaN : min + random() * (max - min))));
      const width = 256;
      const height = 128;
      const image = renderScalarRaster([l], width, height);
      const lats = rowLatitudes(height);
      let worst = 0;
      for (let y = 0; y < height; y++) {
        for (let x = 0; x < width; x++) {
          const v = sampleSmoothed(l.grid, -180 + (x / (width - 1)) * 360, lats[y], l.smoothing);
          const p = (y * width + x) * 4;
          const t = Math.min(1, Math.max(0, (v - min) / (max - min)));
          const a = Number.isNaN(v) ? 0 : layerAlpha(l.alphaRule, l.opacity, t, v);
          const expected = a > 0.0001 ? [...l.lut.subarray(Math.round(t * 255) * 3, Math.round(t * 255) * 3 + 3), Math.round(a * 255)] : [0, 0, 0, 0];
          for (let c = 0; c < 4; c++) worst = Math.max(worst, Math.abs(image[p + c] - expected[c]));
        }
      }
      expect(worst, id).toBeLessThanOrEqual(1);
    }
  });
});

describe('TypeScript and WebAssembly engines', () => {
  it('draw the same image (±1) of random fields', async () => {
    const render = await loadTarselRaster({ wasmBinary: readFileSync(new URL('../../../utils/wasm/tarsel-raster/generated/tarsel_raster.wasm', import.meta.url)) });
    let seed = 7;
    const random = () => ((seed = (seed * 16807) % 2147483647) - 1) / 2147483646;
    const layers = (['temperature', 'cloud', 'precipitation', 'visibility', 'cape'] as const).map((id) => {
      const [min, max] = weatherLayerConfig(id).range!;
      return layer(id, points(weatherLayerConfig(id).property!, range(-180, 178, 2), range(84, -84, -2), () => (random() < 0.05 ? NaN : min - 5 + random() * (max - min + 10))));
    });
    const ts = renderScalarRaster(layers, 320, 160);
    const wasm = render(layers, 320, 160);
    let worst = 0;
    for (let i = 0; i < ts.length; i++) worst = Math.max(worst, Math.abs(ts[i] - wasm[i]));
    expect(worst).toBeLessThanOrEqual(1);
    expect(ts.some((v, i) => i % 4 === 3 && v > 0)).toBe(true);
  });
});
