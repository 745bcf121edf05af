// Main-thread work of the traffic page per refresh of the online list, in Chromium against a
// running service: the tasks that receive the list and everything they run before returning
// (parse, stores, sector counting, features, the map sources' setData), taken from a
// performance trace of each refresh. The map's own frames afterwards are counted apart.
//
//   node service/traffic/bench/page_refresh.mjs http://127.0.0.1:PORT [REFRESHES]
//
// The service must serve the built interface and have a moving clock (no --traffic-clock).
import { readFileSync } from 'node:fs';
import { chromium } from '@playwright/test';

const base = process.argv[2] ?? 'http://127.0.0.1:4303';
const refreshes = Number(process.argv[3] ?? 6);
const password = readFileSync(new URL('../../../.keys/demo-password', import.meta.url), 'utf8').trim();
const LIST = '/Map/GetOnlineList';

const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  args: ['--no-sandbox', '--disable-gpu', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.addInitScript(() => {
    localStorage.setItem('app:init:playback', '1.7.2');
    localStorage.setItem('app:locale:v1', 'en-US');
    localStorage.setItem('app:theme:v1', 'light');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [119.5, 35.5], zoom: 4.6 }));
    localStorage.setItem('enroute:map:preferences:v1', JSON.stringify({ trafficEnabled: true, trafficRefreshInterval: 10000 }));
  });
  const first = page.waitForResponse((r) => r.url().includes(LIST), { timeout: 120_000 });
  await page.goto(base + '/');
  await page.getByLabel('Username').fill('demo');
  await page.getByLabel('Password').fill(password);
  await page.getByRole('button', { name: 'Sign in' }).click();
  const pilots = (await (await first).json()).flights.length;

  const cdp = await page.context().newCDPSession(page);
  const results = [];
  for (let i = 0; i < refreshes + 1; i++) {
    const events = [];
    cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
    const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    await cdp.send('Tracing.start', { categories: 'devtools.timeline,toplevel,v8.execute', transferMode: 'ReportEvents' });
    const res = await page.waitForResponse((r) => r.url().includes(LIST), { timeout: 60_000 });
    const bytes = (await res.body()).length;
    // The map's frames after the list: two seconds of them.
    await page.waitForTimeout(2000);
    await cdp.send('Tracing.end');
    await complete;
    cdp.removeAllListeners('Tracing.dataCollected');
    if (i === 0) continue; // the first trace may start mid-transfer
    if (process.env.VIREO_TRACE_DUMP) (await import('node:fs')).writeFileSync(process.env.VIREO_TRACE_DUMP, JSON.stringify(events));
    const sample = analyse(events);
    if (sample) results.push({ ...sample, bytes });
    else console.log('  (a trace without the list response, left out)');
  }
  const sorted = (key) => results.map((r) => r[key]).sort((a, b) => a - b);
  const median = (key) => sorted(key)[Math.floor(results.length / 2)];
  console.log(`pilots ${pilots}, list ${(results[0].bytes / 1e3).toFixed(0)} kB, ${results.length} refreshes`);
  console.log(`  refresh tasks (parse, stores, counting, features, setData), main-thread CPU: median ${median('refresh').toFixed(1)} ms, max ${sorted('refresh').at(-1).toFixed(1)} ms`);
  console.log(`  of which the map library (setData): median ${median('setData').toFixed(1)} ms`);
  console.log(`  other main-thread tasks in the 2 s after (map frames, workers' replies): median ${median('after').toFixed(1)} ms`);
  console.log(`  each: ${results.map((r) => `${r.refresh.toFixed(1)} (${r.setData.toFixed(1)})`).join(', ')} ms`);
} finally {
  await browser.close();
}

// Thread (CPU) time, not wall time: the figures hold on a loaded machine.
function analyse(events) {
  const xhr = events.filter((e) => (e.name === 'XHRReadyStateChange' || e.name === 'XHRLoad') && e.args?.data?.url?.includes(LIST));
  if (xhr.length === 0) return null;
  const pid = xhr[0].pid, tid = xhr[0].tid;
  const onMain = (e) => e.ph === 'X' && e.pid === pid && e.tid === tid;
  const tasks = events.filter((e) => (e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask') && onMain(e));
  const inside = (t, e) => e.ts >= t.ts && e.ts <= t.ts + t.dur;
  const refreshTasks = tasks.filter((t) => xhr.some((e) => inside(t, e)));
  const end = Math.max(...refreshTasks.map((t) => t.ts + t.dur));
  const cpu = (list) => list.reduce((sum, t) => sum + (t.tdur ?? t.dur), 0) / 1000;
  // The map library's own calls inside those tasks: setData handing the features to its worker.
  const mapCalls = events.filter((e) => e.name === 'FunctionCall' && onMain(e) && String(e.args?.data?.url ?? '').includes('maplibre') && refreshTasks.some((t) => inside(t, e)));
  return {
    refresh: cpu(refreshTasks),
    setData: cpu(mapCalls),
    after: cpu(tasks.filter((t) => t.ts > end && !refreshTasks.includes(t))),
  };
}
