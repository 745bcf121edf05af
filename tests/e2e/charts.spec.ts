// Airport charts against the real service: ZSPD's charts tab, the viewer with its night rendering,
// pinning, marks that survive closing and reloading but not signing out, an approach PDF closed by
// its button and by Escape, and the airport diagram laid over the map.
import { mkdirSync } from 'node:fs';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { openAirport, openSignedIn } from './airportPanel';
import { accessibilityFaults } from './axe';
import { startSignedIn } from './shellSession';
import { waitForMapIdle } from './liveMap';

const screens = 'build/charts-screens';
mkdirSync(screens, { recursive: true });
const t = { mainNav: 'Main navigation', airports: 'Airports' };

async function openChartsTab(page: Page): Promise<Locator> {
  const panel = await openAirport(page, 'ZSPD', t);
  await panel.getByRole('tab', { name: 'Charts' }).click();
  await expect(panel.locator('.ts-chart-row').first()).toBeVisible({ timeout: 20_000 });
  return panel;
}

function diagramRow(panel: Locator): Locator {
  return panel.locator('.ts-chart-row.is-apt').first();
}

/** Opens the chart of a row and waits until its image is decoded and shown. */
async function openImageChart(page: Page, row: Locator): Promise<Locator> {
  await row.locator('.ts-chart-row-open').click();
  const viewer = page.getByRole('dialog').and(page.locator('.ts-chart-viewer'));
  await expect(viewer.locator('img[data-painted="true"]')).toBeVisible({ timeout: 20_000 });
  return viewer;
}

/** The strokes on the open chart; a chart without marks has no marks canvas. */
async function strokes(viewer: Locator): Promise<string> {
  const canvas = viewer.locator('canvas.ts-chart-sketch');
  return (await canvas.count()) ? ((await canvas.getAttribute('data-strokes')) ?? '0') : '0';
}

test('a chart opens, shows at night in the dark theme, is pinned and keeps its marks until sign-out', async ({ page }) => {
  test.setTimeout(180_000);
  await openSignedIn(page, { mapDebug: true });
  let panel = await openChartsTab(page);
  await page.screenshot({ path: `${screens}/1-charts-tab.png` });

  await test.step('open the airport diagram', async () => {
    const viewer = await openImageChart(page, diagramRow(panel));
    await expect(diagramRow(panel)).toHaveClass(/is-active/);
    await expect(viewer.locator('img')).toHaveCSS('filter', 'none');
    await page.screenshot({ path: `${screens}/2-diagram.png` });
    expect(await accessibilityFaults(page)).toEqual([]);
  });

  await test.step('pin it: the pinboard lists it', async () => {
    const pinned = page.waitForResponse((r) => r.url().endsWith('/user/pinboard') && r.request().method() === 'POST');
    await diagramRow(panel).getByRole('button', { name: 'Pin chart' }).click();
    expect((await pinned).ok()).toBe(true);
    const name = await diagramRow(panel).locator('.ts-chart-row-name').textContent();
    await page.getByRole('button', { name: 'Pinboard', exact: true }).click();
    const board = page.getByRole('dialog', { name: 'Chart Pinboard' });
    await expect(board.getByText(name!, { exact: true })).toBeVisible();
    await expect(board.getByText(/^ZSPD \(1\)$/)).toBeVisible();
    await page.screenshot({ path: `${screens}/3-pinboard.png` });
    await page.keyboard.press('Escape');
    await expect(board).toHaveCount(0);
  });

  await test.step('draw a stroke; close and reopen: the stroke is back', async () => {
    const viewer = page.locator('.ts-chart-viewer');
    await viewer.getByRole('button', { name: 'Draw', exact: true }).click();
    const box = (await viewer.getByTestId('chart-stage').boundingBox())!;
    await page.mouse.move(box.x + box.width * 0.3, box.y + box.height * 0.4);
    await page.mouse.down();
    for (let i = 1; i <= 8; i++) await page.mouse.move(box.x + box.width * (0.3 + i * 0.04), box.y + box.height * (0.4 + i * 0.02));
    await page.mouse.up();
    expect(await strokes(viewer)).toBe('1');
    await page.screenshot({ path: `${screens}/4-stroke.png` });
    await viewer.getByRole('button', { name: 'Close chart' }).click();
    await expect(viewer).toHaveCount(0);
    const reopened = await openImageChart(page, diagramRow(panel));
    await expect.poll(() => strokes(reopened)).toBe('1');
  });

  await test.step('reload: pin and stroke kept; in the dark theme the chart is drawn at night', async () => {
    await page.reload();
    await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 30_000 });
    panel = await openChartsTab(page);
    await expect(diagramRow(panel).getByRole('button', { name: 'Unpin chart' })).toBeVisible();
    const viewer = await openImageChart(page, diagramRow(panel));
    await expect.poll(() => strokes(viewer)).toBe('1');
    await page.getByRole('button', { name: 'Switch to dark theme' }).click();
    await expect(viewer.locator('img')).toHaveCSS('filter', /invert\(0\.9\)/);
    await page.screenshot({ path: `${screens}/5-night.png` });
  });

  await test.step('sign out and in again: the stroke is gone', async () => {
    await page.locator('.ts-chart-viewer').getByRole('button', { name: 'Close chart' }).click();
    await page.getByRole('navigation', { name: t.mainNav }).getByRole('button', { name: 'Profile', exact: true }).click();
    await page.getByRole('button', { name: 'Sign out' }).click();
    expect(await startSignedIn(page)).toBe('service');
    panel = await openChartsTab(page);
    const viewer = await openImageChart(page, diagramRow(panel));
    await expect.poll(() => strokes(viewer)).toBe('0');
    // Leave the pinboard as the next test expects to find it.
    await diagramRow(panel).getByRole('button', { name: 'Unpin chart' }).click();
    await expect(diagramRow(panel).getByRole('button', { name: 'Pin chart' })).toBeVisible();
  });
});

test('an approach PDF closes by its button and by Escape; the diagram lies on the map at zoom 14', async ({ page }) => {
  test.setTimeout(180_000);
  await openSignedIn(page, { mapDebug: true });
  const panel = await openChartsTab(page);

  await test.step('open an approach chart and close it by its button', async () => {
    await panel.getByRole('button', { name: 'APP', exact: true }).click();
    const row = panel.locator('.ts-chart-row.is-app').first();
    await row.locator('.ts-chart-row-open').click();
    const viewer = page.locator('.ts-chart-viewer[data-variant="pdf"]');
    await expect(viewer.locator('iframe[title="PDF Viewer"]')).toBeVisible({ timeout: 20_000 });
    await expect(viewer.getByRole('status')).toHaveCount(0, { timeout: 20_000 });
    await page.screenshot({ path: `${screens}/6-approach-pdf.png` });
    await viewer.getByRole('button', { name: 'Close chart' }).click();
    await expect(page.locator('.ts-chart-viewer')).toHaveCount(0);

    await row.locator('.ts-chart-row-open').click();
    await expect(viewer.getByRole('status')).toHaveCount(0, { timeout: 20_000 });
    // Once the frame has loaded the viewer holds the focus, so Escape reaches it.
    await expect(viewer).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(page.locator('.ts-chart-viewer')).toHaveCount(0);
  });

  await test.step('preview the diagram on the map', async () => {
    await panel.getByRole('button', { name: 'APT', exact: true }).click();
    await diagramRow(panel).getByRole('button', { name: 'Preview on map' }).click();
    const control = page.locator('.ts-chart-raster-control');
    await expect(control).toBeVisible({ timeout: 20_000 });
    await expect(control.getByRole('slider')).toHaveValue('75');
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { __vireoEnrouteMap: { isMoving(): boolean } }).__vireoEnrouteMap.isMoving()), { timeout: 10_000 })
      .toBe(false);
    const placed = await page.evaluate(() => {
      type LiveMap = { getLayer(id: string): unknown; getZoom(): number; getStyle(): { layers: { id: string }[] }; jumpTo(o: object): void; getCenter(): object };
      const map = (window as unknown as { __vireoEnrouteMap: LiveMap }).__vireoEnrouteMap;
      return { layer: Boolean(map.getLayer('ts-chart-raster-layer')), zoom: map.getZoom() };
    });
    expect(placed.layer).toBe(true);
    expect(placed.zoom).toBeLessThanOrEqual(14);
    await waitForMapIdle(page);
    await page.screenshot({ path: `${screens}/7-diagram-on-map.png` });
    await page.evaluate(() => {
      const map = (window as unknown as { __vireoEnrouteMap: { setZoom(z: number): void } }).__vireoEnrouteMap;
      map.setZoom(14);
    });
    await control.getByRole('slider').fill('55');
    await waitForMapIdle(page);
    await page.screenshot({ path: `${screens}/8-diagram-on-map-z14.png` });
    await control.getByRole('button', { name: 'Remove chart from map' }).click();
    await expect(control).toHaveCount(0);
    expect(await page.evaluate(() => Boolean((window as unknown as { __vireoEnrouteMap: { getLayer(id: string): unknown } }).__vireoEnrouteMap.getLayer('ts-chart-raster-layer')))).toBe(false);
  });
});

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

/** Milliseconds from the click on a row to the chart's image painted in the viewer. */
async function clickToPainted(page: Page, row: Locator): Promise<number> {
  await page.evaluate(() => {
    document.addEventListener('click', () => ((window as unknown as { __t0: number }).__t0 = performance.now()), { capture: true, once: true });
  });
  await row.locator('.ts-chart-row-open').click();
  const ms = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const check = () => {
          if (document.querySelector('.ts-chart-viewer img[data-painted="true"]')) {
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - (window as unknown as { __t0: number }).__t0)));
          } else requestAnimationFrame(check);
        };
        check();
      }),
  );
  await page.keyboard.press('Escape');
  await expect(page.locator('.ts-chart-viewer')).toHaveCount(0);
  return ms;
}

/** From the airports panel's detail page, back to the search and on to another airport's charts (it may have none). */
async function switchAirport(page: Page, panel: Locator, icao: string) {
  await panel.getByRole('button', { name: 'Back to search' }).click();
  await panel.getByRole('searchbox').fill(icao);
  await expect(panel.getByRole('list').first().getByRole('button').first()).toContainText(icao, { timeout: 15_000 });
  await panel.getByRole('searchbox').press('Enter');
  await panel.getByRole('tab', { name: 'Charts' }).click();
  await expect(panel.locator('.ts-chart-row').first().or(panel.getByText('No charts in this category'))).toBeVisible({ timeout: 20_000 });
}

test('timing: row click to painted chart, cold and cached; file cache and heap after 31 charts', async ({ page }) => {
  test.skip(!process.env.VIREO_CHART_TIMING, 'timing run only');
  test.setTimeout(600_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.addInitScript(() => localStorage.setItem('debug:charts', '1'));
  await openSignedIn(page);
  const cold: number[] = [];
  const cached: number[] = [];
  let opened = 0;
  let panel = await openChartsTab(page);
  const airports = (process.env.VIREO_CHART_AIRPORTS ?? 'ZSPD,ZSSS,ZBAA,ZGGG,ZUUU,ZSHC,ZSAM,ZGSZ,ZPPP,ZSNJ,ZSQD,ZHHH,ZSJN,ZBTJ,ZSFZ,ZYTX,ZWWW,ZLXY,ZUCK,ZGHA,ZJSY,ZSWX,ZSNB,ZLLL,ZUGY,ZBYN,ZSOF,ZGNN,ZYHB,ZBSJ,ZHCC').split(',');
  for (const [n, icao] of airports.entries()) {
    if (opened >= 31) break;
    if (n > 0) await switchAirport(page, panel, icao);
    for (const category of ['APT', 'SID', 'STAR', 'APP', 'REF']) {
      await panel.getByRole('button', { name: category, exact: true }).click();
      const rows = panel.locator('.ts-chart-row');
      const count = await rows.count();
      for (let i = 0; i < count && opened < 31; i++) {
        const row = rows.nth(i);
        opened++;
        // Plan views and diagrams are images: timed cold, then again from the cache.
        if (category !== 'APP' && category !== 'REF' && cold.length < 10) {
          cold.push(await clickToPainted(page, row));
          cached.push(await clickToPainted(page, row));
          continue;
        }
        await row.locator('.ts-chart-row-open').click();
        const viewer = page.locator('.ts-chart-viewer');
        await expect(viewer.locator('img[data-painted="true"], iframe').first()).toBeVisible({ timeout: 30_000 });
        await page.keyboard.press('Escape');
        await expect(viewer).toHaveCount(0);
      }
    }
  }
  panel = page.getByRole('complementary', { name: t.airports, exact: true });
  const stats = await page.evaluate(() => {
    const cache = (window as unknown as { __vireoChartFiles: { size: number; byteTotal: number } }).__vireoChartFiles;
    return { entries: cache.size, bytes: cache.byteTotal };
  });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('HeapProfiler.collectGarbage');
  await cdp.send('Performance.enable');
  const metrics = (await cdp.send('Performance.getMetrics')).metrics;
  const heap = metrics.find((m) => m.name === 'JSHeapUsedSize')?.value ?? 0;
  console.log(`[charts] row click to painted image chart, ms: cold ${cold.map(Math.round).join(' ')} (median ${median(cold).toFixed(0)}); cached ${cached.map(Math.round).join(' ')} (median ${median(cached).toFixed(0)})`);
  console.log(`[charts] after opening ${opened} charts: file cache ${stats.entries} entries, ${stats.bytes} bytes; JS heap used ${(heap / 1024 / 1024).toFixed(1)} MiB`);
});
