// The weather tool against the real service, its weather pinned to 2026-07-22 12:00 UTC (a second
// service instance, see playwright.config.ts): radar playback, data fields, wind streaks, AIRMET/SIGMET.
import { expect, test, type Page } from '@playwright/test';
import { waitForMapIdle } from './liveMap';
import { startSignedIn } from './shellSession';

const weatherPort = Number(process.env.VIREO_E2E_PORT ?? 4174) + 1000;
test.use({ baseURL: `http://127.0.0.1:${weatherPort}`, viewport: { width: 1280, height: 800 } });

type LiveMap = {
  getLayoutProperty(id: string, name: string): unknown;
  getLayer(id: string): unknown;
  jumpTo(o: object): void;
  project(p: [number, number]): { x: number; y: number };
  queryRenderedFeatures(
    a: { layers: string[] } | [number, number],
    o?: { layers: string[] },
  ): { properties: Record<string, unknown>; geometry: { type: string; coordinates: number[][][] } }[];
};
declare global {
  interface Window {
    __vireoEnrouteMap?: LiveMap;
  }
}

const shot = (name: string) => test.info().outputPath(`${name}.png`);
const layerVisible = (page: Page, id: string) =>
  page.evaluate((layer) => {
    const map = window.__vireoEnrouteMap!;
    return Boolean(map.getLayer(layer)) && map.getLayoutProperty(layer, 'visibility') !== 'none';
  }, id);

async function openWeatherMap(page: Page, theme: 'light' | 'dark') {
  await page.addInitScript(() => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [116, 31], zoom: 4.6 }));
  });
  await startSignedIn(page);
  if (theme === 'dark') {
    await page.addInitScript(() => localStorage.setItem('app:theme:v1', 'dark'));
    await page.reload();
  }
  await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
  await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
  await page.getByTestId('enroute-toolbar').locator('[data-tool="wx-radar"]').click();
  await expect(page.getByTestId('weather-overlay')).toBeVisible();
}

/** The overlay over the toolbar at 1280 × 800 (its width, at least 280, centred on it), then inside a phone's width. */
async function checkOverlayPlacement(page: Page, name: string) {
  const overlay = page.getByTestId('weather-overlay');
  const toolbar = await page.getByTestId('enroute-toolbar').boundingBox();
  const box = await overlay.boundingBox();
  expect(toolbar && box).toBeTruthy();
  expect(Math.abs(box!.width - Math.max(280, toolbar!.width))).toBeLessThanOrEqual(1);
  expect(Math.abs(box!.x + box!.width / 2 - (toolbar!.x + toolbar!.width / 2))).toBeLessThanOrEqual(1);
  expect(box!.y + box!.height).toBeLessThanOrEqual(toolbar!.y);
  await page.screenshot({ path: shot(`${name}-1280x800`) });
  await page.setViewportSize({ width: 390, height: 844 });
  await expect(overlay).toBeVisible();
  await expect.poll(async () => (await overlay.boundingBox())?.width ?? 0).toBeLessThanOrEqual(390 - 24);
  const phone = await overlay.boundingBox();
  expect(phone!.x).toBeGreaterThanOrEqual(0);
  expect(phone!.y + phone!.height).toBeLessThanOrEqual(844);
  // the map credits button stays clear of the overlay
  const credits = (await page.locator('.ts-map-credits-button').boundingBox())!;
  expect(credits.y).toBeGreaterThanOrEqual(phone!.y + phone!.height);
  await page.screenshot({ path: shot(`${name}-390x844`) });
  await page.setViewportSize({ width: 1280, height: 800 });
}

async function pickLayer(page: Page, id: string) {
  const layers = page.getByTestId('weather-overlay').getByRole('button', { name: 'Layers', exact: true });
  if ((await layers.getAttribute('aria-expanded')) !== 'true') await layers.click();
  await page.locator(`[data-layer="${id}"]`).click();
}

test('weather tool: radar playback, data fields, wind streaks and AIRMET/SIGMET detail', async ({ page }) => {
  test.setTimeout(240_000);
  const radarTiles: string[] = [];
  page.on('response', (r) => {
    if (r.url().includes('/radar-data/frames/') && r.ok()) radarTiles.push(r.url());
  });
  await openWeatherMap(page, 'light');

  await test.step('radar over eastern China, and playing changes the frame', async () => {
    await expect.poll(() => layerVisible(page, 'weather-radar-layer'), { timeout: 30_000 }).toBe(true);
    await expect.poll(() => radarTiles.length, { timeout: 60_000 }).toBeGreaterThan(0);
    await waitForMapIdle(page);
    const firstTime = await page.getByTestId('wx-frame-time').textContent();
    expect(firstTime).toMatch(/^\d\d:\d\d$/);
    await page.screenshot({ path: shot('radar-frame-1') });
    const seen = radarTiles.length;
    const framesBefore = new Set(radarTiles.map((u) => u.split('/frames/')[1].split('/')[0]));
    await page.getByRole('button', { name: 'Play radar' }).click();
    await expect(page.getByTestId('wx-frame-time')).not.toHaveText(firstTime!, { timeout: 5_000 });
    await page.getByRole('button', { name: 'Pause radar' }).click();
    await expect.poll(() => radarTiles.slice(seen).some((u) => !framesBefore.has(u.split('/frames/')[1].split('/')[0])), { timeout: 60_000 }).toBe(true);
    await waitForMapIdle(page);
    await page.screenshot({ path: shot('radar-frame-2') });
  });

  await test.step('temperature and cloud draw into the data raster', async () => {
    await pickLayer(page, 'temperature');
    await pickLayer(page, 'cloud');
    await page.getByRole('button', { name: 'Close weather layers' }).click();
    await expect.poll(() => layerVisible(page, 'weather-scalar-canvas-layer'), { timeout: 90_000 }).toBe(true);
    await expect(page.getByText('Loading weather data…')).toHaveCount(0, { timeout: 90_000 });
    await expect(page.getByTestId('wx-legend')).toContainText('1 / 3');
    await waitForMapIdle(page);
    await page.screenshot({ path: shot('data-fields') });
  });

  await test.step('wind streaks move', async () => {
    await pickLayer(page, 'temperature');
    await pickLayer(page, 'cloud');
    await pickLayer(page, 'wind');
    await page.getByRole('button', { name: 'Close weather layers' }).click();
    const streaks = page.getByTestId('wind-streaks');
    await expect(streaks).toBeVisible({ timeout: 90_000 });
    await expect.poll(() => layerVisible(page, 'weather-wind-area-layer'), { timeout: 30_000 }).toBe(true);
    const snapshot = () => streaks.evaluate((c: HTMLCanvasElement) => c.toDataURL());
    const first = await snapshot();
    await expect.poll(snapshot, { timeout: 10_000 }).not.toBe(first);
    // Recorded, not asserted: display frames per second while the streaks animate.
    const fps = await page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          let frames = 0;
          const start = performance.now();
          const tick = () => {
            frames += 1;
            const elapsed = performance.now() - start;
            if (elapsed < 2000) requestAnimationFrame(tick);
            else resolve(frames / (elapsed / 1000));
          };
          requestAnimationFrame(tick);
        }),
    );
    test.info().annotations.push({ type: 'frame rate while the wind animates (fps)', description: fps.toFixed(1) });
    console.log(`frame rate while the wind animates: ${fps.toFixed(1)} fps`);
    await page.screenshot({ path: shot('wind-particles') });
  });

  await test.step('an AIRMET/SIGMET click opens its detail in the search panel', async () => {
    await pickLayer(page, 'wind');
    await page.getByRole('button', { name: 'Close weather layers' }).click();
    await page.getByLabel('AIRMET/SIGMET').check();
    await expect.poll(() => layerVisible(page, 'weather-airsigmet-fill'), { timeout: 60_000 }).toBe(true);
    await waitForMapIdle(page);
    const target = await page.evaluate(() => {
      const map = window.__vireoEnrouteMap!;
      for (const f of map.queryRenderedFeatures({ layers: ['weather-airsigmet-fill'] })) {
        if (f.geometry.type !== 'Polygon') continue;
        const ring = f.geometry.coordinates[0].slice(0, -1);
        const lon = ring.reduce((s, p) => s + p[0], 0) / ring.length;
        const lat = ring.reduce((s, p) => s + p[1], 0) / ring.length;
        const at = map.project([lon, lat]);
        if (at.x < 80 || at.x > 1200 || at.y < 80 || at.y > 380) continue;
        // Areas overlap: the click takes the topmost one there.
        const top = map.queryRenderedFeatures([at.x, at.y], { layers: ['weather-airsigmet-fill'] })[0];
        if (top) return { ...at, title: `${top.properties.airSigmetType} ${top.properties.seriesId}` };
      }
      return null;
    });
    expect(target).not.toBeNull();
    await page.screenshot({ path: shot('airsigmet-areas') });
    await page.locator('#enroute-chart-basemap canvas').first().click({ position: { x: target!.x, y: target!.y } });
    const detail = page.getByRole('article', { name: target!.title });
    await expect(detail).toBeVisible({ timeout: 15_000 });
    await expect(detail).toContainText('VALID');
  });

  await test.step('the overlay sits over the toolbar at its width, and fits a phone', () => checkOverlayPlacement(page, 'overlay-light'));
});

test('weather tool in the dark theme', async ({ page }) => {
  test.setTimeout(180_000);
  await openWeatherMap(page, 'dark');
  await page.getByLabel('AIRMET/SIGMET').check();
  await expect.poll(() => layerVisible(page, 'weather-radar-layer'), { timeout: 30_000 }).toBe(true);
  await expect.poll(() => layerVisible(page, 'weather-airsigmet-fill'), { timeout: 60_000 }).toBe(true);
  await waitForMapIdle(page);
  await page.screenshot({ path: shot('weather-dark') });
  await checkOverlayPlacement(page, 'overlay-dark');
});
