// The scalar raster, TypeScript and WebAssembly side by side on the same seven layers of a global
// 1° grid at 1280 × 640: median of 10 runs each, module start-up timed apart.
// Built with `npx vite build -c core/raster/bench/vite.config.ts`, opened in a browser.
import { WEATHER_LAYERS, type ScalarLayerId } from '../../../src/components/weatherRadar/config/layerConfig';
import { alphaRuleOf, buildColorTable, buildScalarGrid, renderScalarRaster, smoothingOf, type RasterLayer } from '../../../src/services/map/weatherRadar/scalarRaster';
import { loadTarselRaster } from '../../../src/utils/wasm/tarsel-raster';

function field(id: ScalarLayerId, property: string, min: number, max: number) {
  const features = [];
  for (let lat = 90; lat >= -90; lat -= 1)
    for (let lon = -180; lon < 180; lon += 1) {
      const wave = 0.5 + 0.25 * Math.sin((lon * Math.PI) / 37 + id.length) + 0.25 * Math.cos((lat * Math.PI) / 23);
      features.push({ type: 'Feature', geometry: { type: 'Point', coordinates: [lon, lat] }, properties: { [property]: min + wave * (max - min) } });
    }
  return { type: 'FeatureCollection' as const, features };
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function run() {
  const layers: RasterLayer[] = WEATHER_LAYERS.filter((l) => l.kind === 'scalar').map((l) => ({
    grid: buildScalarGrid(field(l.id as ScalarLayerId, l.property!, l.range![0], l.range![1]), l.property!),
    min: l.range![0],
    max: l.range![1],
    opacity: l.opacity!,
    lut: buildColorTable(l.ramp!),
    alphaRule: alphaRuleOf(l.id as ScalarLayerId),
    smoothing: smoothingOf(l.id as ScalarLayerId),
  }));
  const t0 = performance.now();
  const wasm = await loadTarselRaster();
  const startup = performance.now() - t0;
  const time = (render: () => unknown) => {
    render(); // warm-up
    const runs: number[] = [];
    for (let i = 0; i < 10; i++) {
      const s = performance.now();
      render();
      runs.push(performance.now() - s);
    }
    return median(runs);
  };
  const ts = time(() => renderScalarRaster(layers, 1280, 640));
  const wa = time(() => wasm(layers, 1280, 640));
  const result = { layers: layers.length, typescriptMs: ts, wasmMs: wa, ratio: ts / wa, wasmStartupMs: startup, userAgent: navigator.userAgent };
  (window as unknown as { __rasterBench: unknown }).__rasterBench = result;
  document.getElementById('out')!.textContent = JSON.stringify(result, null, 2);
}

void run();
