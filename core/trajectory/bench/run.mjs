// Benchmark of buildProcedure: WebAssembly module against the TypeScript port,
// in Node and in headless Chromium. Not part of `make test`:
//   NODE_PATH=/usr/share/nodejs node core/trajectory/bench/run.mjs
// Needs the module built (`make wasm`).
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

function report(where, r) {
  console.log(
    `${where}: ${r.checkedCases} fixture procedures equal; ${r.legs}-leg buildProcedure ` +
      `WebAssembly ${r.wasmUsPerCall.toFixed(1)} us (JSON included), TypeScript ${r.portUsPerCall.toFixed(1)} us, ` +
      `${r.speedup.toFixed(2)}x; module instantiation ${r.loadMs.toFixed(1)} ms`,
  );
}

const { runBenchmark } = await import(pathToFileURL(bundleFile).href);
report(`Node ${process.version}`, await runBenchmark(new Uint8Array(wasmBinary), cases, timed));

const browser = await chromium.launch();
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
