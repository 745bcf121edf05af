// Benchmark of buildProcedure: WebAssembly module against the TypeScript port,
// in Node and in headless Chromium. Not part of `make test`:
//   NODE_PATH=/usr/share/nodejs node core/trajectory/bench/run.mjs
// Needs the module built (`make wasm`). With TRAJECTORY_WASM_DIR set, Node
// also times the module found there (for instance a build at another -O level).
import { readFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'rolldown';
import { chromium } from '@playwright/test';

const here = fileURLToPath(new URL('.', import.meta.url));
const root = fileURLToPath(new URL('../../../', import.meta.url));
const outDir = `${root}build/bench`;
mkdirSync(outDir, { recursive: true });
const bundleFile = `${outDir}/trajectory-benchmark.mjs`;
await build({ input: `${here}benchmark.ts`, platform: 'neutral', logLevel: 'silent', output: { file: bundleFile, format: 'esm' } });

const wasmBinary = readFileSync(`${root}src/utils/wasm/tarsel-trajectory/generated/tarsel_trajectory.wasm`);
const cases = JSON.parse(readFileSync(`${root}core/trajectory/tests/fixtures/procedures.json`, 'utf8'));
const timed = '30-leg arrival';

const us = (s) => `${s.median.toFixed(1)} us (${s.min.toFixed(1)}-${s.max.toFixed(1)})`;
function report(where, r) {
  console.log(
    `${where}: ${r.checkedCases} fixture procedures equal; ${r.legs}-leg buildProcedure, median (range) of 30 batches of 100: ` +
      `WebAssembly ${us(r.wasmUsPerCall)} (JSON included), TypeScript ${us(r.portUsPerCall)}, ` +
      `${r.speedup.toFixed(2)}x; module instantiation ${r.loadMs.toFixed(1)} ms`,
  );
}

const { runBenchmark } = await import(pathToFileURL(bundleFile).href);
report(`Node ${process.version}`, await runBenchmark(new Uint8Array(wasmBinary), cases, timed));
const otherDir = process.env.TRAJECTORY_WASM_DIR;
if (otherDir) {
  const { default: create } = await import(pathToFileURL(`${otherDir}/tarsel_trajectory.mjs`).href);
  const otherBinary = new Uint8Array(readFileSync(`${otherDir}/tarsel_trajectory.wasm`));
  const load = (binary) => create({ wasmBinary: binary, locateFile: (path) => path });
  report(`Node ${process.version}, module from ${otherDir}`, await runBenchmark(otherBinary, cases, timed, load));
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
try {
  const page = await browser.newPage();
  await page.goto('about:blank');
  await page.addScriptTag({
    type: 'module',
    content: `${readFileSync(bundleFile, 'utf8')}\nwindow.__runBenchmark = runBenchmark;`.replace(/^export \{[^}]*\};?$/m, ''),
  });
  await page.waitForFunction(() => typeof window.__runBenchmark === 'function');
  const result = await page.evaluate(
    async ({ bytes, fixture, name }) => window.__runBenchmark(new Uint8Array(bytes), fixture, name),
    { bytes: [...wasmBinary], fixture: cases, name: timed },
  );
  report(`Chromium ${browser.version()}`, result);
} finally {
  await browser.close();
}
