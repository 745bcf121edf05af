// The scalar raster, TypeScript and WebAssembly side by side on the same seven layers of a global
// 1° grid at 1280 × 640: median of 10 runs each, module start-up timed apart.
// Built with `npx vite build -c core/raster/bench/vite.config.ts`, opened in a browser.
import { renderScalarRaster } from '../../../src/services/map/weatherRadar/scalarRaster';
import { loadTarselRaster } from '../../../src/utils/wasm/tarsel-raster';
import { BENCH_HEIGHT, BENCH_WIDTH, benchLayers, median } from './benchLayers';

async function run() {
  const layers = benchLayers();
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
  const ts = time(() => renderScalarRaster(layers, BENCH_WIDTH, BENCH_HEIGHT));
  const wa = time(() => wasm(layers, BENCH_WIDTH, BENCH_HEIGHT));
  const result = { layers: layers.length, typescriptMs: ts, wasmMs: wa, ratio: ts / wa, wasmStartupMs: startup, userAgent: navigator.userAgent };
  (window as unknown as { __rasterBench: unknown }).__rasterBench = result;
  document.getElementById('out')!.textContent = JSON.stringify(result, null, 2);
}

void run();
