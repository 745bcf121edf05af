// The search panel against the real service: typed search, detail, hand-over, and the map's context search.
import { expect, test, type Page } from '@playwright/test';
import { startSignedIn } from './shellSession';
import { waitForMapIdle } from './liveMap';

type Feature = { properties: Record<string, unknown>; geometry: { type: string; coordinates: unknown } };
type SearchMap = {
  project(p: [number, number]): { x: number; y: number };
  jumpTo(o: object): void;
  getLayer(id: string): unknown;
  getSource(id: string): { serialize(): { data: { features: Feature[] } } } | undefined;
};

const ZSPD: [number, number] = [121.8053, 31.1434];
const screens = 'build/search-screens';


async function openApp(page: Page) {
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.addInitScript(() => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.6, 31.15], zoom: 9 }));
  });
  // On a loaded machine the first start of the page can outlast the sign-in helper's wait; warm it up.
  await page.goto('/');
  await expect(page.getByTestId('login-view').or(page.getByTestId('app-main')).first()).toBeVisible({ timeout: 60_000 });
  await startSignedIn(page);
  await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
  await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
}

const searchPanel = (page: Page) => page.locator('aside[data-nav-id="search"]');

async function openSearch(page: Page) {
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Search' }).click();
  await expect(searchPanel(page)).toHaveClass(/is-open/);
}

const rowTitles = (page: Page) => searchPanel(page).locator('.ts-search-row-title');

test.describe('search panel', () => {
  // two page starts per test (warm-up and sign-in) on a machine that may be busy
  test.describe.configure({ timeout: 150_000 });

  test('finds ZSPD by typing, shows it in detail and hands it to the airport panel', async ({ page }) => {
    await openApp(page);
    await openSearch(page);
    await searchPanel(page).getByRole('searchbox').fill('ZSPD');
    // with live traffic on, "All" lists the pilots bound to or from ZSPD first; the airport leads its own tab
    await searchPanel(page).getByRole('tab', { name: 'Airport' }).click();
    await expect(rowTitles(page).first()).toHaveText('ZSPD', { timeout: 15_000 });
    await page.screenshot({ path: `${screens}/panel-results.png` });

    await rowTitles(page).first().click();
    const detail = searchPanel(page).locator('article.ts-search-detail');
    await expect(detail.getByRole('heading', { name: 'ZSPD', level: 3 })).toBeVisible();
    await expect(detail.locator('.ts-search-field', { hasText: 'ICAO' }).locator('dd')).toHaveText('ZSPD');
    await expect(detail.locator('.ts-search-field', { hasText: 'Latitude' }).locator('dd')).toHaveText(/^31°0\d'\d\d" N$/);
    await page.screenshot({ path: `${screens}/panel-detail.png` });
    // the selected airport is pinned on the map (by its own class: the pilot's own aircraft is a marker too)
    const pin = page.locator('#enroute-chart-basemap .ts-search-pin');
    await expect(pin).toHaveCount(1);

    await detail.getByRole('button', { name: 'View airport' }).click();
    await expect(page.locator('aside[data-nav-id="airports"]')).toHaveClass(/is-open/);
    // the airport panel opens on ZSPD's detail page
    await expect(page.locator('aside[data-nav-id="airports"]').getByRole('tablist', { name: 'ZSPD' })).toBeVisible();
    await expect(searchPanel(page)).not.toHaveClass(/is-open/);
    await expect(pin).toHaveCount(0);
  });

  test('finds ZBAA by its IATA code', async ({ page }) => {
    await openApp(page);
    await openSearch(page);
    await searchPanel(page).getByRole('searchbox').fill('PEK');
    await expect(searchPanel(page).locator('.ts-search-row[data-result-type="airport"]', { hasText: 'ZBAA' })).toBeVisible({ timeout: 15_000 });
  });

  test('a right click near ZSPD lists what is around and draws the radius on the map', async ({ page }) => {
    await openApp(page);
    await waitForMapIdle(page);
    const canvas = page.locator('#enroute-chart-basemap canvas');
    const box = (await canvas.boundingBox())!;
    const p = await page.evaluate((lnglat) => (window as unknown as { __vireoEnrouteMap: SearchMap }).__vireoEnrouteMap.project(lnglat), ZSPD);
    await page.mouse.click(box.x + p.x + 4, box.y + p.y + 4, { button: 'right' });

    await expect(searchPanel(page)).toHaveClass(/is-open/);
    await expect(searchPanel(page).getByTestId('search-near-point')).toContainText('NM');
    await expect(searchPanel(page).locator('.ts-search-row[data-result-type="airport"]', { hasText: 'ZSPD' })).toBeVisible({ timeout: 15_000 });
    const types = await searchPanel(page).locator('.ts-search-row').evaluateAll((rows) => rows.map((r) => r.getAttribute('data-result-type')));
    expect(types.some((t) => t === 'vor' || t === 'ndb' || t === 'waypoint')).toBe(true);

    const features = await expect
      .poll(() =>
        page.evaluate(
          () => (window as unknown as { __vireoEnrouteMap: SearchMap }).__vireoEnrouteMap.getSource('ts-search-results')?.serialize().data.features.length ?? 0,
        ),
      )
      .toBeGreaterThan(2)
      .then(() =>
        page.evaluate(() => (window as unknown as { __vireoEnrouteMap: SearchMap }).__vireoEnrouteMap.getSource('ts-search-results')!.serialize().data.features),
      );
    const radius = features.find((f) => f.properties.kind === 'radius')!;
    expect((radius.geometry.coordinates as number[][][])[0]).toHaveLength(65);
    expect(features.filter((f) => f.properties.kind === 'center')).toHaveLength(1);
    expect(features.some((f) => f.properties.resultType === 'airport' && String(f.properties.id).includes(':ZSPD:'))).toBe(true);
    for (const id of ['ts-search-radius', 'ts-search-radius-outline', 'ts-search-results-point', 'ts-search-center-point']) {
      expect(await page.evaluate((layer) => Boolean((window as unknown as { __vireoEnrouteMap: SearchMap }).__vireoEnrouteMap.getLayer(layer)), id)).toBe(true);
    }
    await waitForMapIdle(page);
    await page.screenshot({ path: `${screens}/map-context-search.png` });

    // a plain click on the map ends the location search and takes the circle away
    await page.waitForTimeout(400);
    await page.mouse.click(box.x + box.width - 120, box.y + box.height / 2);
    await expect(searchPanel(page)).not.toHaveClass(/is-open/);
    await expect
      .poll(() => page.evaluate(() => Boolean((window as unknown as { __vireoEnrouteMap: SearchMap }).__vireoEnrouteMap.getSource('ts-search-results'))))
      .toBe(false);
  });
});
