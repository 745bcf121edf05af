import { expect, test } from '@playwright/test';
import { startSignedIn } from './shellSession';

/**
 * Records a Chromium performance trace while a finger drags a phone sheet
 * and reports what the main thread did per move. Figures are printed, not
 * asserted as times; the structural check is that moves cause no layout.
 */

interface TraceEvent {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  args?: { data?: { type?: string } };
}

test.use({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

test('dragging a sheet by touch: frame times, long tasks, layouts per move', async ({ page }, testInfo) => {
  await startSignedIn(page);
  const dock = page.getByRole('navigation', { name: 'Navigation', exact: true });
  await dock.getByRole('button', { name: 'Dispatch' }).tap({ timeout: 15_000 });
  await expect(page.locator('#dispatchMobilePanel')).toHaveClass(/is-open/);
  await page.waitForTimeout(500);
  const handle = await page.getByRole('button', { name: 'Drag panel' }).boundingBox();
  if (!handle) throw new Error('no drag handle');
  const x = handle.x + handle.width / 2;
  const y = handle.y + handle.height / 2;

  const cdp = await page.context().newCDPSession(page);
  const browser = page.context().browser();
  if (!browser) throw new Error('tracing needs a launched browser');
  await browser.startTracing(page, { categories: ['blink.user_timing', 'devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.frame'] });
  await page.evaluate(() => performance.mark('drag-start'));
  const moves = 60;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  for (let i = 1; i <= moves; i += 1) {
    // Down 150 px, then back up to 100 px, one move per frame.
    const dy = i <= moves / 2 ? (150 * i) / (moves / 2) : 150 - (50 * (i - moves / 2)) / (moves / 2);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y + dy }] });
    await page.evaluate(() => new Promise(requestAnimationFrame));
  }
  await page.evaluate(() => performance.mark('drag-end'));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  // The release settles one snap lower: that height change must show up as layout in the same trace.
  await expect.poll(() => page.locator('#dispatchMobilePanel').evaluate((el) => Math.round(el.getBoundingClientRect().height))).toBe(Math.round(844 * 0.4));
  const trace = JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: TraceEvent[] };

  const events = trace.traceEvents;
  const markTs = (name: string) => events.find((e) => e.name === name)?.ts;
  const start = markTs('drag-start');
  const end = markTs('drag-end');
  expect(start).toBeDefined();
  expect(end).toBeDefined();
  const inDrag = events.filter((e) => e.ts >= start! && e.ts <= end!);
  const durations = (name: string) => inDrag.filter((e) => e.name === name && e.ph === 'X').map((e) => (e.dur ?? 0) / 1000);
  const touchMoves = inDrag.filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'touchmove').length;
  const layouts = durations('Layout');
  const tasks = durations('RunTask');
  const frames = inDrag.filter((e) => e.name === 'DrawFrame' || e.name === 'Commit').map((e) => e.ts / 1000);
  const frameGaps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  const pct = (list: number[], p: number) => (list.length ? list[Math.min(list.length - 1, Math.floor(list.length * p))] : 0);
  const moveHandlers = inDrag.filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'touchmove').map((e) => (e.dur ?? 0) / 1000).sort((a, b) => a - b);

  const figures = {
    touchMoves,
    layoutsInWholeTrace: events.filter((e) => e.name === 'Layout').length,
    layouts: layouts.length,
    layoutMsTotal: Number(layouts.reduce((a, b) => a + b, 0).toFixed(2)),
    styleRecalcs: durations('UpdateLayoutTree').length,
    longTasksOver50ms: tasks.filter((d) => d > 50).length,
    longestTaskMs: Number(Math.max(0, ...tasks).toFixed(2)),
    touchmoveHandlerMsMedian: Number(pct(moveHandlers, 0.5).toFixed(3)),
    touchmoveHandlerMsP95: Number(pct(moveHandlers, 0.95).toFixed(3)),
    frameGapMsMedian: Number(pct(frameGaps, 0.5).toFixed(2)),
    frameGapMsP95: Number(pct(frameGaps, 0.95).toFixed(2)),
  };
  console.log(`[shell-drag-trace] ${JSON.stringify(figures)}`);
  await testInfo.attach('drag-trace-figures', { body: JSON.stringify(figures, null, 2), contentType: 'application/json' });

  expect(touchMoves).toBeGreaterThanOrEqual(moves / 2);
  expect(figures.layoutsInWholeTrace).toBeGreaterThan(0);
  // A move only rewrites the sheet's transform: no layout while dragging.
  expect(figures.layouts).toBe(0);
});
