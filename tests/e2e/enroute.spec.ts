// The enroute map against the real service: boot, presets, failure and retry, measuring, looks.
import { expect, test, type Page } from '@playwright/test';
import { startSignedIn } from './shellSession';
import { waitForMapIdle } from './liveMap';

type LiveMap = {
  isStyleLoaded(): boolean;
  getLayer(id: string): unknown;
  getLayoutProperty(id: string, name: string): unknown;
  getCenter(): { lng: number; lat: number };
  getZoom(): number;
  jumpTo(o: object): void;
  project(p: [number, number]): { x: number; y: number };
  querySourceFeatures(id: string): { properties: Record<string, unknown> }[];
};
declare global {
  interface Window {
    __vireoEnrouteMap?: LiveMap;
  }
}

const ZSPD: [number, number] = [121.8053, 31.1434];
const ZSSS: [number, number] = [121.3364, 31.1979];

function greatCircleNm(a: [number, number], b: [number, number]): number {
  const r = Math.PI / 180;
  const h = Math.sin(((b[1] - a[1]) * r) / 2) ** 2 + Math.cos(a[1] * r) * Math.cos(b[1] * r) * Math.sin(((b[0] - a[0]) * r) / 2) ** 2;
  return (2 * 6371008.8 * Math.asin(Math.sqrt(h))) / 1852;
}

// Until the service answers the style itself, a separately started map server
// (VIREO_MAP_SERVER_URL, VIREO_MAP_SERVER_TOKEN) can answer for it.
const splitMapServer = process.env.VIREO_MAP_SERVER_URL;

async function styleRouteExists(page: Page): Promise<boolean> {
  if (splitMapServer) {
    await page.route('**/vireo-api/map/maplibre', async (route) => {
      const reply = await route.fetch({
        url: `${splitMapServer}/vireo-api/map/maplibre`,
        headers: { Authorization: `Bearer ${process.env.VIREO_MAP_SERVER_TOKEN ?? ''}` },
      });
      await route.fulfill({ response: reply, headers: { ...reply.headers(), 'access-control-allow-origin': '*' } });
    });
    return true;
  }
  // the map's public resources come with the style route
  const reply = await page.request.get('/map-data/sprite/sprite.json');
  return reply.ok();
}

async function openMap(page: Page, storage: Record<string, string> = {}) {
  await page.addInitScript((entries) => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.5, 31.2], zoom: 8 }));
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, storage);
  await startSignedIn(page);
  await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
  await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
}

/** Alpha of a computed CSS colour ("rgb(…)" is opaque). */
function alpha(colour: string): number {
  const parts = colour.match(/[\d.]+/g)?.map(Number) ?? [];
  return colour.startsWith('rgba') || colour.includes('/') ? parts[3] : colour.startsWith('rgb') ? 1 : Number.NaN;
}

/** Signs in, then shows the map again in the given theme and language, as a pilot who chose them would see it. */
async function openPhoneMap(page: Page, theme: 'light' | 'dark', locale = 'en-US') {
  await page.addInitScript(() => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.5, 31.2], zoom: 8 }));
  });
  await startSignedIn(page);
  await page.addInitScript(
    ([t, l]) => {
      localStorage.setItem('app:theme:v1', t);
      localStorage.setItem('app:locale:v1', l);
    },
    [theme, locale],
  );
  await page.reload();
  await expect(page.getByTestId('enroute-mobile-assist')).toBeVisible({ timeout: 30_000 });
  await expect(page.locator('html')).toHaveAttribute('data-theme', theme);
  await waitForMapIdle(page);
}

const visibility = (page: Page, id: string) => page.evaluate((layer) => window.__vireoEnrouteMap!.getLayoutProperty(layer, 'visibility'), id);

test.describe('enroute map', () => {
  test.beforeEach(async ({ page }) => {
    expect(await styleRouteExists(page), 'the service serves the map style and its resources').toBe(true);
  });

  test('boots behind the splash and shows the demo region; a preset switches layers on the live map', async ({ page }) => {
    // The world preset turns on 3D terrain, whose first tiles are generated cold.
    test.setTimeout(240_000);
    await openMap(page);
    const view = await page.evaluate(() => ({ c: window.__vireoEnrouteMap!.getCenter(), z: window.__vireoEnrouteMap!.getZoom() }));
    expect(view.c.lng).toBeCloseTo(121.5, 1);
    expect(view.c.lat).toBeCloseTo(31.2, 1);
    expect(await page.evaluate(() => Boolean(window.__vireoEnrouteMap!.getLayer('efb-airways')))).toBe(true);
    expect(await visibility(page, 'efb-airports')).toBe('visible');
    expect(await visibility(page, 'boundary_2')).toBe('none');
    expect(await visibility(page, 'efb-terminal-waypoints')).toBe('none');

    await page.getByTestId('enroute-preset-button').click();
    await page.locator('[data-preset-id="vfr"]').click();
    await expect.poll(() => visibility(page, 'boundary_2'), { timeout: 30_000 }).toBe('visible');
    expect(await visibility(page, 'efb-terminal-waypoints')).toBe('visible');
    // 3D terrain in software rendering costs by the pixel: a small window keeps the switch quick
    await page.setViewportSize({ width: 800, height: 500 });
    await page.getByTestId('enroute-preset-button').click();
    await page.locator('[data-preset-id="world-map"]').click();
    await expect.poll(() => visibility(page, 'efb-airports'), { timeout: 120_000 }).toBe('none');
  });

  test('three failed style loads show the banner and release the splash; Retry loads the map', async ({ page }) => {
    let styleRequests = 0;
    await page.route('**/vireo-api/map/maplibre', (route) => {
      styleRequests += 1;
      return route.abort('connectionrefused');
    });
    await page.addInitScript(() => localStorage.setItem('debug:enroute-map', '1'));
    await startSignedIn(page);
    const banner = page.getByRole('alert').filter({ hasText: 'Map failed to load. Check your network and try again.' });
    await expect(banner).toBeVisible({ timeout: 30_000 });
    await expect(page.locator('#boot-splash')).toHaveCount(0);
    expect(styleRequests).toBe(3);

    await page.unroute('**/vireo-api/map/maplibre');
    await styleRouteExists(page);
    await banner.getByRole('button', { name: 'Retry' }).click();
    await expect(banner).toHaveCount(0);
    await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
  });

  test('measures ZSPD to ZSSS within 1 % of the great-circle distance', async ({ page }) => {
    await openMap(page);
    await page.evaluate(() => window.__vireoEnrouteMap!.jumpTo({ center: [121.57, 31.17], zoom: 9, bearing: 0, pitch: 0 }));
    await waitForMapIdle(page);
    await page.locator('[data-tool="measure"]').click();
    const canvas = page.locator('#enroute-chart-basemap canvas');
    const box = (await canvas.boundingBox())!;
    for (const airport of [ZSPD, ZSSS]) {
      const p = await page.evaluate((lnglat) => window.__vireoEnrouteMap!.project(lnglat), airport);
      await page.mouse.click(box.x + p.x, box.y + p.y);
    }
    await expect
      .poll(() =>
        page.evaluate(
          () =>
            window.__vireoEnrouteMap!.querySourceFeatures('ts-measure-points').find((f) => f.properties.isTotal)?.properties
              .label as string | undefined,
        ),
      )
      .toMatch(/^TOTAL {2}[\d.]+ NM {2}· {2}[\d.]+ km$/);
    const label = await page.evaluate(
      () => window.__vireoEnrouteMap!.querySourceFeatures('ts-measure-points').find((f) => f.properties.isTotal)!.properties.label as string,
    );
    const nm = Number(/TOTAL {2}([\d.]+) NM/.exec(label)![1]);
    const expected = greatCircleNm(ZSPD, ZSSS);
    expect(Math.abs(nm - expected) / expected).toBeLessThan(0.01);
  });

  test('toolbar: labels when the row fits, icons beside a sidebar, sideways scrolling when even icons overflow', async ({ page }, info) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await openMap(page);
    const toolbar = page.getByTestId('enroute-toolbar');
    await expect(toolbar).toHaveAttribute('data-display-mode', 'full');
    await expect(toolbar).toHaveAttribute('data-labels', 'shown');
    await expect(toolbar.getByText('Airspace', { exact: true })).toBeVisible();

    // a sidebar leaves 1280 - 408 - 40 = 832 px: compact, so icons with accessible names
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Airports' }).click();
    await expect(toolbar).toHaveAttribute('data-display-mode', 'compact');
    await expect(toolbar).toHaveAttribute('data-labels', 'hidden');
    await expect(toolbar.getByText('Airspace', { exact: true })).toHaveCount(0);
    await toolbar.getByRole('button', { name: 'Airspace' }).click();
    await expect(page.locator('[data-menu="airspace"]')).toBeVisible();
    await page.keyboard.press('Escape');
    expect((await toolbar.boundingBox())!.x).toBeGreaterThanOrEqual(408 + 20 - 1);
    await page.screenshot({ path: info.outputPath('enroute-toolbar-beside-sidebar.png') });

    // 800 - 408 - 40 = 352 px: even the icons overflow
    await page.setViewportSize({ width: 800, height: 800 });
    await expect(toolbar).toHaveClass(/is-scrollable/);
    // the edge with more tools beyond it fades out
    await expect(toolbar).toHaveAttribute('data-more-end', 'true');
    await expect(toolbar).toHaveAttribute('data-more-start', 'false');
    const scrollLeft = () => toolbar.evaluate((e) => e.scrollLeft);
    const box = (await toolbar.boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.wheel(0, 240);
    await expect.poll(scrollLeft).toBeGreaterThan(0);
    await expect(toolbar).toHaveAttribute('data-more-start', 'true');
    // dragging from the toolbar's own padding scrolls it back; a drag on a button would not start
    const scrolled = await scrollLeft();
    await page.mouse.move(box.x + box.width / 2, box.y + 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 200, box.y + 2, { steps: 5 });
    await page.mouse.up();
    expect(await scrollLeft()).toBeLessThan(scrolled);
    await page.screenshot({ path: info.outputPath('enroute-toolbar-scrolling.png') });
  });

  test('phone: the map menus open in bottom sheets with snap heights, child sheets and a backdrop', async ({ page }, info) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.addInitScript(() => {
      localStorage.setItem('debug:enroute-map', '1');
      localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.5, 31.2], zoom: 8 }));
    });
    await startSignedIn(page);
    const assist = page.getByTestId('enroute-mobile-assist');
    await expect(assist).toBeVisible({ timeout: 30_000 });

    await assist.getByRole('button', { name: 'Airspace' }).click();
    const root = page.locator('#enroute-mobile-assist-root');
    const closed = (id: string) => expect(page.locator(`#${id}.is-open`)).toHaveCount(0);
    await expect(root).toHaveClass(/is-open/);
    await expect(root.locator('[data-menu="airspace"]')).toBeVisible();
    const layer = (await page.locator('[data-sheet-layer="enroute-mobile-assist-root"]').boundingBox())!;
    await expect.poll(async () => Math.round((await root.boundingBox())!.height)).toBe(Math.round(layer.height * 0.7));
    await page.screenshot({ path: info.outputPath('enroute-phone-sheet.png') });
    await page.getByRole('button', { name: 'Close panel' }).click({ position: { x: 20, y: 20 } });
    await closed('enroute-mobile-assist-root');

    await assist.getByRole('button', { name: 'More' }).click();
    await root.locator('[data-more-menu="waypoints"]').click();
    const child = page.locator('#enroute-mobile-assist-child');
    await expect(child).toHaveClass(/is-open/);
    await child.locator('[data-layer-group="waypoints_terminal"]').click();
    await expect.poll(() => visibility(page, 'efb-terminal-waypoints')).toBe('visible');
    await page.screenshot({ path: info.outputPath('enroute-phone-child-sheet.png') });
    await page.getByRole('button', { name: 'Close panel' }).click({ position: { x: 20, y: 20 } });
    await closed('enroute-mobile-assist-child');
    await expect(root).toHaveClass(/is-open/);

    // a fling down on the handle closes the sheet; hovering first waits for the
    // sheet to stop moving after its child closed, so the press lands on the handle
    const handleButton = root.getByRole('button', { name: 'Drag panel' });
    await handleButton.hover();
    const handle = (await handleButton.boundingBox())!;
    await page.mouse.move(handle.x + handle.width / 2, handle.y + handle.height / 2);
    await page.mouse.down();
    await page.mouse.move(handle.x + handle.width / 2, handle.y + 500, { steps: 4 });
    await page.mouse.up();
    await closed('enroute-mobile-assist-root');

    await assist.getByRole('button', { name: 'Map style' }).click();
    await root.locator('[data-preset-id="vfr"]').click();
    await closed('enroute-mobile-assist-root');
    await expect.poll(() => visibility(page, 'boundary_2')).toBe('visible');
  });

  test('menus offer only the groups the served style draws; the arrows keep their one-way filter under a band', async ({ page }) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await openMap(page);
    await page.locator('[data-menu-button="geography"]').click();
    const geography = page.locator('[data-menu="geography"]');
    await expect(geography.locator('[data-layer-group="base_hydro_extended"]')).toBeVisible();
    await expect(geography.locator('[data-layer-group="base_labels_places"]')).toBeVisible();
    await expect(geography.locator('[data-layer-group="grid_mora"]')).toBeVisible();
    // no menu offers the groups the served style holds no layers for
    const offered = new Set<string>();
    for (const menu of ['airports', 'airspace', 'navaids', 'airways', 'waypoints', 'geography']) {
      await page.locator(`[data-menu-button="${menu}"]`).click();
      const popover = page.locator(`[data-menu="${menu}"]`);
      await expect(popover).toBeVisible();
      for (const group of await popover.locator('[data-layer-group]').evaluateAll((els) => els.map((e) => e.getAttribute('data-layer-group') ?? ''))) {
        offered.add(group);
      }
      await page.keyboard.press('Escape');
    }
    for (const group of ['base_roads', 'base_labels_roads']) expect(offered).not.toContain(group);
    expect(offered).toContain('grid_mora');
    expect(await page.evaluate(() => Boolean(window.__vireoEnrouteMap!.getLayer('road_motorway')))).toBe(false);

    const arrowFilter = () =>
      page.evaluate(() => (window.__vireoEnrouteMap as unknown as { getFilter(id: string): unknown }).getFilter('efb-airways-label-arraw'));
    expect(await arrowFilter()).toEqual(['all', ['==', ['get', 'oneway'], true], ['!=', ['get', 'flight_level'], 'airway.low']]);
    await page.locator('[data-menu-button="airways"]').click();
    await page.locator('[data-menu="airways"]').getByRole('button', { name: 'All', exact: true }).click();
    await expect.poll(arrowFilter).toEqual(['==', ['get', 'oneway'], true]);
  });

  for (const preset of ['vfr_detailed', 'ifr_high'] as const) {
    test(`landmarks: ${preset} at zoom 5, 8 and 11`, async ({ page }, info) => {
      test.setTimeout(540_000);
      await page.setViewportSize({ width: 1280, height: 800 });
      const centre = (z: number) => (z === 11 ? [121.47, 31.23] : [118.0, 31.0]);
      await page.addInitScript((c) => localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: c, zoom: 5 })), centre(5));
      await openMap(page, { 'enroute:map:preferences:v1': JSON.stringify({ version: 1, preset }) });
      for (const zoom of [5, 8, 11]) {
        await test.step(`zoom ${zoom}`, async () => {
          await page.evaluate(([z, c]) => window.__vireoEnrouteMap!.jumpTo({ center: c, zoom: z }), [zoom, centre(zoom)] as const);
          await waitForMapIdle(page, { atMostMs: 60_000 });
          const expected = [
            ...(preset === 'vfr_detailed' ? ['place_city'] : []),
            ...(zoom >= 8 ? ['waterway_river'] : []),
            ...(zoom < 11 ? ['efb-grid-mora-label'] : []),
            ...(zoom === 11 && preset === 'ifr_high' ? ['amm-runway-label'] : []),
          ];
          // a terrain preset may still be drawing on a busy machine: wait for what the check needs
          await expect
            .poll(
              () =>
                page.evaluate(() => {
                  const map = window.__vireoEnrouteMap as unknown as {
                    queryRenderedFeatures(o?: object): { layer: { id: string } }[];
                  };
                  return [...new Set(map.queryRenderedFeatures().map((f) => f.layer.id))];
                }),
              { timeout: 120_000 },
            )
            .toEqual(expect.arrayContaining(expected));
          await page.screenshot({ path: info.outputPath(`landmarks-${preset}-z${zoom}.png`) });
          if (zoom === 11 && preset === 'vfr_detailed') {
            // Here district names may win the space of a designator; the layer must still be shown with its data.
            const runwayLabels = () => page.evaluate(() => {
              const map = window.__vireoEnrouteMap as unknown as {
                getLayer(id: string): { source: string; sourceLayer?: string } | undefined;
                getLayoutProperty(id: string, name: string): unknown;
                querySourceFeatures(source: string, o: { sourceLayer?: string }): unknown[];
              };
              const layer = map.getLayer('amm-runway-label');
              if (!layer || map.getLayoutProperty('amm-runway-label', 'visibility') === 'none') return 0;
              return map.querySourceFeatures(layer.source, { sourceLayer: layer.sourceLayer }).length;
            });
            await expect.poll(runwayLabels, { timeout: 60_000 }).toBeGreaterThan(0);
          }
        });
      }
    });
  }

  for (const theme of ['light', 'dark'] as const) {
    test(`phone, ${theme}: credits above the dock, map tools as buttons with a way to the rest, surfaces that hide the map`, async ({ page }, info) => {
      await page.setViewportSize({ width: 390, height: 844 });
      await openPhoneMap(page, theme);
      await page.screenshot({ path: info.outputPath(`enroute-phone-${theme}.png`) });

      const dock = page.getByRole('region', { name: 'Dock' });
      const dockBox = (await dock.boundingBox())!;
      const credits = page.getByTestId('map-credits');
      const creditsButton = credits.getByRole('button', { name: 'Map credits' });
      await expect(creditsButton).toHaveAttribute('aria-expanded', 'false');
      await creditsButton.click();
      await expect(credits).toContainText('Natural Earth');
      const creditsBox = (await credits.boundingBox())!;
      expect(creditsBox.y + creditsBox.height, 'the credit line ends above the dock').toBeLessThanOrEqual(dockBox.y);
      expect(creditsBox.x + creditsBox.width).toBeLessThanOrEqual(390);
      await page.screenshot({ path: info.outputPath(`enroute-phone-${theme}-credits.png`) });

      // every map tool is a button with its own opaque surface, whatever lies under it
      const row = page.getByTestId('enroute-mobile-assist');
      const surfaces = await row.getByRole('button').evaluateAll((buttons) => buttons.map((b) => getComputedStyle(b).backgroundColor));
      expect(surfaces.length).toBeGreaterThan(3);
      for (const colour of surfaces) expect(alpha(colour), colour).toBe(1);
      // the dock bar and an open sheet hide the map under them: a nearly opaque fill over a blur
      const bar = await dock.locator('.ts-dock-bar').evaluate((e) => ({ fill: getComputedStyle(e).backgroundColor, blur: getComputedStyle(e).backdropFilter }));
      expect(alpha(bar.fill)).toBeGreaterThanOrEqual(0.9);
      expect(bar.blur).toContain('blur(');

      // the row is wider than the phone: a chevron leads on until the last button is in full view
      const more = row.getByRole('button', { name: 'More', exact: true });
      const next = page.getByRole('button', { name: 'More map tools' });
      await expect(next).toBeVisible();
      expect((await more.boundingBox())!.x + (await more.boundingBox())!.width).toBeGreaterThan(390 - 12);
      while ((await next.count()) > 0) {
        const before = await row.evaluate((e) => e.scrollLeft);
        const settled = row.evaluate((e) => new Promise<number>((resolve) => e.addEventListener('scrollend', () => resolve(e.scrollLeft), { once: true })));
        await next.click();
        expect(await settled).toBeGreaterThan(before);
      }
      const last = (await more.boundingBox())!;
      expect(last.x + last.width).toBeLessThanOrEqual(390);
      await page.screenshot({ path: info.outputPath(`enroute-phone-${theme}-scrolled.png`) });

      await more.click();
      const sheet = page.locator('#enroute-mobile-assist-root');
      await expect(sheet).toHaveClass(/is-open/);
      const sheetLook = await sheet.evaluate((e) => ({ fill: getComputedStyle(e).backgroundColor, blur: getComputedStyle(e).backdropFilter }));
      expect(alpha(sheetLook.fill)).toBeGreaterThanOrEqual(0.97);
      expect(sheetLook.blur).toContain('blur(');
      await sheet.evaluate((e) => Promise.all(e.getAnimations().map((a) => a.finished)));
      await page.screenshot({ path: info.outputPath(`enroute-phone-${theme}-sheet.png`) });
    });
  }

  test('phone: the credit line speaks the interface language and keeps the data names', async ({ page }) => {
    await page.setViewportSize({ width: 390, height: 844 });
    await openPhoneMap(page, 'light', 'ja-JP');
    const credits = page.getByTestId('map-credits');
    await credits.getByRole('button').click();
    const text = await credits.locator('p').textContent();
    expect(text).toContain('MapLibre');
    expect(text).toContain('Natural Earth');
    expect(text).toContain('航法には使用不可');
    expect(text).not.toMatch(/not for navigation/i);
  });

  for (const preset of ['ifr_high', 'vfr_detailed', 'satellite'] as const) {
    test(`looks: ${preset}, light then dark`, async ({ page }, info) => {
      // 3D terrain in software rendering is slow to settle on a loaded machine
      test.setTimeout(300_000);
      await page.setViewportSize({ width: 1280, height: 800 });
      await openMap(page, { 'enroute:map:preferences:v1': JSON.stringify({ version: 1, preset }) });
      const drawnLayer = preset === 'satellite' ? 'satellite-imagery' : 'efb-airports';
      await waitForMapIdle(page, { atMostMs: 90_000 });
      await page.screenshot({ path: info.outputPath(`enroute-${preset}-light.png`) });
      expect(await visibility(page, drawnLayer)).toBe('visible');

      await page.getByRole('button', { name: 'Switch to dark theme' }).click();
      await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
      // a terrain preset's repaint in software delays the restyle on a busy machine
      await expect
        .poll(() => page.evaluate(() => (window.__vireoEnrouteMap as unknown as { getPaintProperty(l: string, p: string): unknown }).getPaintProperty('background', 'background-color')), { timeout: 60_000 })
        .toBe(preset === 'ifr_high' ? '#0d1117' : '#12161d');
      await waitForMapIdle(page, { atMostMs: 90_000 });
      await page.screenshot({ path: info.outputPath(`enroute-${preset}-dark.png`) });
      expect(await visibility(page, drawnLayer)).toBe('visible');
    });
  }
});
