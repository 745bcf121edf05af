// Runs the raster benchmark page (build/raster-bench, from vite.config.ts here) in headless Chromium
// and prints its figures: node core/raster/bench/run-chromium.mjs
import { readFileSync } from 'node:fs';
import { extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from '@playwright/test';

const root = fileURLToPath(new URL('../../../build/raster-bench/', import.meta.url));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox', '--disable-gpu'] });
const page = await browser.newPage();
await page.route('http://bench.invalid/**', (route) => {
  const path = new URL(route.request().url()).pathname.replace(/^\//, '') || 'index.html';
  route.fulfill({ body: readFileSync(join(root, path)), contentType: types[extname(path)] ?? 'application/octet-stream' });
});
await page.goto('http://bench.invalid/index.html');
const result = await page.waitForFunction(() => window.__rasterBench, null, { timeout: 300_000 });
console.log(JSON.stringify(await result.jsonValue(), null, 2));
await browser.close();
