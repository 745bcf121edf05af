#!/usr/bin/env node
// Start-up timings of the built interface in Chromium: navigation to the splash's
// first paint and to its removal, median of N runs, for a known version (splash
// fades) and a first start (splash hands over to the boot playback).
// Usage: node scripts/measure-boot.mjs http://127.0.0.1:4174/ [runs]
import { chromium } from 'playwright-core';

const url = process.argv[2] ?? 'http://127.0.0.1:4174/';
const runs = Number(process.argv[3] ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});

async function once(storedVersion) {
  const context = await browser.newContext({ viewport: { width: 1900, height: 1400 } });
  const page = await context.newPage();
  if (storedVersion) await page.addInitScript((v) => localStorage.setItem('app:init:playback', v), storedVersion);
  await page.goto(url);
  await page.waitForFunction(() => performance.getEntriesByName('ts-boot-splash-removed').length > 0, null, { timeout: 20_000 });
  const t = await page.evaluate(() => ({
    firstPaint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
    removed: performance.getEntriesByName('ts-boot-splash-removed')[0].startTime,
  }));
  await context.close();
  return t;
}

for (const [label, stored] of [['known version', '1.7.2'], ['first start (playback hand-off)', null]]) {
  const samples = [];
  for (let i = 0; i < runs; i++) samples.push(await once(stored));
  const fp = median(samples.map((s) => s.firstPaint));
  const rm = median(samples.map((s) => s.removed));
  console.log(`${label}: splash first paint ${fp.toFixed(0)} ms, splash removed ${rm.toFixed(0)} ms (median of ${runs})`);
}
await browser.close();
