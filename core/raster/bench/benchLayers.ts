// The benchmark's input: the seven scalar layers of the weather panel on a global 1° grid, each a
// smooth wave over its range, sampled into 1280 × 640 images.
import { WEATHER_LAYERS, type ScalarLayerId } from '../../../src/components/weatherRadar/config/layerConfig';
import { alphaRuleOf, buildColorTable, buildScalarGrid, smoothingOf, type RasterLayer } from '../../../src/services/map/weatherRadar/scalarRaster';

export const BENCH_WIDTH = 1280;
export const BENCH_HEIGHT = 640;

function field(id: ScalarLayerId, property: string, min: number, max: number) {
  const features = [];
  for (let lat = 90; lat >= -90; lat -= 1)
    for (let lon = -180; lon < 180; lon += 1) {
      const wave = 0.5 + 0.25 * Math.sin((lon * Math.PI) / 37 + id.length) + 0.25 * Math.cos((lat * Math.PI) / 23);
      features.push({ type: 'Feature', geometry: { type: 'Point', coordinates: [lon, lat] }, properties: { [property]: min + wave * (max - min) } });
    }
  return { type: 'FeatureCollection' as const, features };
}

export function benchLayers(): RasterLayer[] {
  return WEATHER_LAYERS.filter((l) => l.kind === 'scalar').map((l) => ({
    grid: buildScalarGrid(field(l.id as ScalarLayerId, l.property!, l.range![0], l.range![1]), l.property!),
    min: l.range![0],
    max: l.range![1],
    opacity: l.opacity!,
    lut: buildColorTable(l.ramp!),
    alphaRule: alphaRuleOf(l.id as ScalarLayerId),
    smoothing: smoothingOf(l.id as ScalarLayerId),
  }));
}

export const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
