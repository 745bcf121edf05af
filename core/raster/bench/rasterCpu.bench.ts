// @vitest-environment node
// CPU time of the scalar raster in Node, TypeScript and WebAssembly on the same seven layers at
// 1280 × 640. On a shared machine the wall time follows the load; the process's CPU time much
// less, so each engine's median CPU time per image is printed after its run.
// Run: npx vitest bench --run core/raster/bench/rasterCpu.bench.ts
import { readFileSync } from 'node:fs';
import { bench, describe } from 'vitest';
import { renderScalarRaster } from '../../../src/services/map/weatherRadar/scalarRaster';
import { loadTarselRaster } from '../../../src/utils/wasm/tarsel-raster';
import { BENCH_HEIGHT, BENCH_WIDTH, benchLayers, median } from './benchLayers';

const layers = benchLayers();
const wasm = await loadTarselRaster({ wasmBinary: readFileSync(new URL('../../../src/utils/wasm/tarsel-raster/generated/tarsel_raster.wasm', import.meta.url)) });

function cpuTimed(name: string, render: () => unknown) {
  const cpu: number[] = [];
  bench(
    name,
    () => {
      const start = process.cpuUsage();
      render();
      const used = process.cpuUsage(start);
      cpu.push((used.user + used.system) / 1000);
    },
    {
      iterations: 10,
      time: 0,
      warmupIterations: 1,
      // Also called after the warm-up, whose image is left out.
      teardown: () => {
        if (cpu.length >= 10) console.log(`${name}: median CPU ${median(cpu).toFixed(1)} ms, least ${Math.min(...cpu).toFixed(1)} ms over ${cpu.length} images`);
        cpu.length = 0;
      },
    },
  );
}

describe(`scalar raster ${BENCH_WIDTH} × ${BENCH_HEIGHT}, ${layers.length} layers`, () => {
  cpuTimed('TypeScript', () => renderScalarRaster(layers, BENCH_WIDTH, BENCH_HEIGHT));
  cpuTimed('WebAssembly', () => wasm(layers, BENCH_WIDTH, BENCH_HEIGHT));
});
