// Timings of the enroute map; run with VIREO_ENROUTE_TIMING=1. Figures are printed, never asserted.
import { loadavg } from 'node:os';
import { test, type Page } from '@playwright/test';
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
          const w = window as unknown as { __t0: number; __vireoEnrouteMap?: { isStyleLoaded(): boolean; once(e: string, f: () => void): void } };
          const wait = () => {
            const map = w.__vireoEnrouteMap;
            if (!map?.isStyleLoaded()) return requestAnimationFrame(wait);
            const bootAt = performance.now();
            map.once('idle', () => resolve({ boot: bootAt - w.__t0, render: performance.now() - w.__t0 }));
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

test('frame gaps while panning and zooming over the demo region at 1280x800', async ({ browser }) => {
  test.setTimeout(300_000);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  await proxyStyle(page);
  await page.addInitScript(() => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.5, 31.2], zoom: 7 }));
  });
  await startSignedIn(page);
  await page.waitForFunction(() => (window as unknown as { __vireoEnrouteMap?: { isStyleLoaded(): boolean } }).__vireoEnrouteMap?.isStyleLoaded());
  const stats = await page.evaluate(async () => {
    type M = { easeTo(o: object): void; once(e: string, f: () => void): void; getPixelRatio(): number };
    const map = (window as unknown as { __vireoEnrouteMap: M }).__vireoEnrouteMap;
    await new Promise<void>((r) => map.once('idle', () => r()));
    const gaps: number[] = [];
    let last = performance.now();
    let running = true;
    const ratios = new Set<number>();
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
  console.log(
    `enroute frames: ${stats.frames} frames, ${stats.fps.toFixed(1)} fps mean, median ${stats.median.toFixed(1)} ms, ` +
      `longest ${stats.max.toFixed(1)} ms, ${stats.over50} over 50 ms, pixel ratios ${stats.ratios}; load average ${loadavg().map((l) => l.toFixed(2)).join(' ')}`,
  );
  await context.close();
});
