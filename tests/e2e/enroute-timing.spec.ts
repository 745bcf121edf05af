// Timings of the enroute map; run with VIREO_ENROUTE_TIMING=1. Figures are printed, never asserted.
import { loadavg } from 'node:os';
import { test, type Page } from '@playwright/test';
import { waitForMapIdle } from './liveMap';
import { startSignedIn } from './shellSession';

test.skip(!process.env.VIREO_ENROUTE_TIMING, 'timing run only');

const splitMapServer = process.env.VIREO_MAP_SERVER_URL;

async function proxyStyle(page: Page) {
  if (!splitMapServer) return;
  await page.route('**/vireo-api/map/maplibre', async (route) => {
    const reply = await route.fetch({
      url: `${splitMapServer}/vireo-api/map/maplibre`,
      headers: { Authorization: `Bearer ${process.env.VIREO_MAP_SERVER_TOKEN ?? ''}` },
    });
    await route.fulfill({ response: reply, headers: { ...reply.headers(), 'access-control-allow-origin': '*' } });
  });
}

interface TraceEvent { name: string; ph: string; ts: number; dur?: number; pid: number; tid: number; args?: { name?: string } }
type Trace = { traceEvents: TraceEvent[] };

/**
 * Share of the traced run each thread spent in top-level tasks: on a software
 * renderer most of the page's frame is the main thread waiting for the GPU
 * process (the WebGL read-back), so this tells page work from rasterising.
 */
function threadBusy({ traceEvents: events }: Trace): string {
  const names = new Map<string, string>();
  for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args?.name ?? '');
  const start = events.find((e) => e.name === 'frames-start')?.ts ?? 0;
  const end = events.find((e) => e.name === 'frames-end')?.ts ?? Infinity;
  const busy = new Map<string, number>();
  for (const e of events) {
    if (e.ph !== 'X' || e.name !== 'ThreadControllerImpl::RunTask' || e.ts < start || e.ts > end) continue;
    const thread = names.get(`${e.pid}:${e.tid}`) ?? String(e.tid);
    busy.set(thread, (busy.get(thread) ?? 0) + (e.dur ?? 0));
  }
  return [...busy].sort((a, b) => b[1] - a[1]).slice(0, 5)
    .map(([thread, us]) => `${thread} ${Math.round((100 * us) / (end - start))} %`).join(', ');
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('sign-in to map boot and first full render, median of 5', async ({ browser }) => {
  test.setTimeout(600_000);
  const boot: number[] = [];
  const render: number[] = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await proxyStyle(page);
    await page.addInitScript(() => {
      localStorage.setItem('debug:enroute-map', '1');
      localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.5, 31.2], zoom: 8 }));
      // the time the sign-in form is submitted, then the map's milestones
      document.addEventListener('submit', () => ((window as unknown as { __t0: number }).__t0 = performance.now()), true);
    });
    await startSignedIn(page);
    const t = await page.evaluate(
      () =>
        new Promise<{ boot: number; render: number }>((resolve) => {
          type M = { isStyleLoaded(): boolean; loaded(): boolean; once(e: string, f: () => void): void };
          const w = window as unknown as { __t0: number; __vireoEnrouteMap?: M };
          const wait = () => {
            const map = w.__vireoEnrouteMap;
            if (!map?.isStyleLoaded()) return requestAnimationFrame(wait);
            const bootAt = performance.now();
            const done = () => resolve({ boot: bootAt - w.__t0, render: performance.now() - w.__t0 });
            // 'idle' does not fire again for a map that is already idle
            if (map.loaded()) done();
            else map.once('idle', done);
          };
          wait();
        }),
    );
    boot.push(t.boot);
    render.push(t.render);
    await context.close();
  }
  console.log(`enroute timing: boot ${boot.map(Math.round).join(', ')} ms (median ${Math.round(median(boot))}); ` +
    `full render ${render.map(Math.round).join(', ')} ms (median ${Math.round(median(render))})`);
});

interface FrameStats { frames: number; fps: number; median: number; max: number; over50: number; ratios: string }

/** Five 1.5 s eases over the demo region, timed by animation-frame gaps. */
function panAndZoom(page: Page): Promise<FrameStats> {
  return page.evaluate(async () => {
    type M = { easeTo(o: object): void; once(e: string, f: () => void): void; getPixelRatio(): number };
    const map = (window as unknown as { __vireoEnrouteMap: M }).__vireoEnrouteMap;
    const gaps: number[] = [];
    let last = performance.now();
    let running = true;
    const ratios = new Set<number>();
    performance.mark('frames-start');
    const tick = (now: number) => {
      ratios.add(map.getPixelRatio());
      gaps.push(now - last);
      last = now;
      if (running) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    const move = (o: object) => new Promise<void>((r) => { map.once('moveend', () => r()); map.easeTo({ ...o, duration: 1500 }); });
    await move({ center: [120.5, 31.8] });
    await move({ zoom: 9 });
    await move({ center: [121.8, 31.1] });
    await move({ zoom: 6 });
    await move({ center: [116.6, 40.0], zoom: 7 });
    running = false;
    performance.mark('frames-end');
    gaps.shift();
    const total = gaps.reduce((a, b) => a + b, 0);
    const sorted = [...gaps].sort((a, b) => a - b);
    return {
      frames: gaps.length,
      fps: (gaps.length * 1000) / total,
      median: sorted[Math.floor(sorted.length / 2)],
      max: Math.max(...gaps),
      over50: gaps.filter((g) => g > 50).length,
      ratios: [...ratios].sort().join('/'),
    };
  });
}

/**
 * Every aviation and base layer at opacity 0: the tiles still load, decode and
 * place their symbols, but only the background is drawn. This separates what
 * loading costs from what drawing costs.
 */
function makeLayersTransparent(page: Page) {
  return page.evaluate(() => {
    type M = { getStyle(): { layers: { id: string; type: string }[] }; setPaintProperty(id: string, p: string, v: number): void };
    const map = (window as unknown as { __vireoEnrouteMap: M }).__vireoEnrouteMap;
    const opacity: Record<string, string[]> = { symbol: ['text-opacity', 'icon-opacity'], line: ['line-opacity'], fill: ['fill-opacity'], raster: ['raster-opacity'] };
    for (const layer of map.getStyle().layers) for (const p of opacity[layer.type] ?? []) map.setPaintProperty(layer.id, p, 0);
  });
}

const summary = (s: FrameStats) =>
  `${s.frames} frames, ${s.fps.toFixed(1)} fps mean, median ${s.median.toFixed(1)} ms, longest ${s.max.toFixed(1)} ms, ` +
  `${s.over50} over 50 ms, pixel ratios ${s.ratios}; load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`;

// The first visit loads and decodes every tile on the way; the revisit repeats the same
// movements in the same page, with the tiles in the map's cache.
// VIREO_ENROUTE_TIMING_LAYERS=transparent draws nothing but the background.
test('frame gaps while panning and zooming over the demo region at 1280x800', async ({ browser }) => {
  test.setTimeout(300_000);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await proxyStyle(page);
  const start = { center: [121.5, 31.2], zoom: 7 };
  await page.addInitScript((view) => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify(view));
  }, start);
  await startSignedIn(page);
  await page.waitForFunction(() => (window as unknown as { __vireoEnrouteMap?: { isStyleLoaded(): boolean } }).__vireoEnrouteMap?.isStyleLoaded());
  await waitForMapIdle(page);
  if (process.env.VIREO_ENROUTE_TIMING_LAYERS === 'transparent') {
    await makeLayersTransparent(page);
    await page.waitForTimeout(1000); // past the paint transition
  }
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing', 'devtools.timeline', 'gpu'] });
  const first = await panAndZoom(page);
  const busy = threadBusy(JSON.parse((await browser.stopTracing()).toString()) as Trace);
  console.log(`enroute frames, first visit: ${summary(first)}`);
  console.log(`enroute frames, first visit, busy share of the run per thread (trace): ${busy}`);

  await page.evaluate((view) => (window as unknown as { __vireoEnrouteMap: { jumpTo(o: object): void } }).__vireoEnrouteMap.jumpTo(view), start);
  await waitForMapIdle(page);
  // the full resolution comes back once the map has settled
  await page.waitForTimeout(1000);
  console.log(`enroute frames, revisit: ${summary(await panAndZoom(page))}`);
  await context.close();
});
