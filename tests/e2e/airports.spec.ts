// The airport panel against the real service: search, detail tabs, the map flight and the history.
import { mkdirSync } from 'node:fs';
import { expect, test, type Page } from '@playwright/test';
import { startSignedIn } from './shellSession';

declare global {
  interface Window {
    __vireoEnrouteMap?: { getCenter(): { lng: number; lat: number }; getZoom(): number; isMoving(): boolean };
  }
}

const screens = 'build/airports-screens';
mkdirSync(screens, { recursive: true });

async function openSignedIn(page: Page) {
  await page.addInitScript(() => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [116.4, 39.9], zoom: 6 }));
  });
  // a freshly started service may still be building its database when the first page asks it
  await page.goto('/');
  await expect(page.getByTestId('login-view').or(page.getByTestId('app-main'))).toBeVisible({ timeout: 120_000 });
  expect(await startSignedIn(page)).toBe('service');
  await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
}

async function openAirportsPanel(page: Page) {
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Airports' }).click();
  const panel = page.getByRole('complementary', { name: 'Airports' });
  await expect(panel).toBeVisible();
  return panel;
}

test.describe('airport panel', () => {
  test('finds ZSPD, shows its runways and frequencies, flies the map there and remembers the visit', async ({ page }) => {
    test.setTimeout(120_000);
    await page.setViewportSize({ width: 1280, height: 860 });
    await openSignedIn(page);
    const panel = await openAirportsPanel(page);
    const box = panel.getByRole('searchbox');

    await box.fill('ZSPD');
    const results = panel.getByRole('list', { name: 'Search results' });
    await expect(results.getByRole('button').first()).toContainText('ZSPD', { timeout: 15_000 });
    await page.screenshot({ path: `${screens}/search-desktop.png` });
    await box.press('Enter');

    await expect(panel.getByRole('tab', { name: 'Info', selected: true })).toBeVisible();
    await expect(panel.getByText('Airport overview')).toBeVisible();
    await expect(panel.getByText('Shanghai', { exact: false }).first()).toBeVisible();
    await page.screenshot({ path: `${screens}/info-desktop.png` });

    await panel.getByRole('button', { name: 'Locate on map' }).click();
    await expect
      .poll(
        async () =>
          page.evaluate(() => {
            const map = window.__vireoEnrouteMap!;
            const c = map.getCenter();
            return map.isMoving() ? null : { lng: Math.round(c.lng * 100) / 100, lat: Math.round(c.lat * 100) / 100, zoom: Math.round(map.getZoom()) };
          }),
        { timeout: 20_000 },
      )
      .toEqual({ lng: 121.81, lat: 31.14, zoom: 12 });

    await panel.getByRole('tab', { name: 'RWY' }).click();
    await expect(panel.getByText(/\d+ RWY pairs · \d+ RWYs/)).toBeVisible();
    const cards = panel.locator('.ts-runway-card');
    await expect(cards.first()).toBeVisible();
    // every card shows two reciprocal ends, e.g. RW17L and RW35R
    for (const card of await cards.all()) {
      const title = await card.getAttribute('aria-label');
      expect(title).toMatch(/^RW\d{2}[LRC]? \/ RW\d{2}[LRC]?$/);
      const ends = await card.locator('.ts-runway-card-ident').allTextContents();
      expect(ends.slice().sort()).toEqual(title!.split(' / ').sort());
    }
    await page.screenshot({ path: `${screens}/runway-desktop.png` });

    await panel.getByRole('tab', { name: 'Freq' }).click();
    const groups = panel.locator('.ts-airport-group-title');
    await expect(groups.first()).toBeVisible();
    const titles = await groups.allTextContents();
    expect(titles.length).toBeGreaterThan(1);
    await expect(panel.locator('.ts-frequency-value').first()).toHaveText(/^\d{3}\.\d{2,3}$/);
    await page.screenshot({ path: `${screens}/frequency-desktop.png` });

    // the visit is in the history after a reload
    await page.reload();
    await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 30_000 });
    const again = await openAirportsPanel(page);
    const history = again.getByRole('list', { name: 'History' });
    await expect(history.getByRole('button').first()).toContainText('ZSPD', { timeout: 15_000 });
    await page.screenshot({ path: `${screens}/history-desktop.png` });
  });

  test('PEK finds Beijing Capital first', async ({ page }) => {
    await openSignedIn(page);
    const panel = await openAirportsPanel(page);
    await panel.getByRole('searchbox').fill('PEK');
    const first = panel.getByRole('list', { name: 'Search results' }).getByRole('button').first();
    await expect(first).toContainText('ZBAA', { timeout: 15_000 });
  });


  test('a failed search replaces the earlier results with the reason', async ({ page }) => {
    await openSignedIn(page);
    const panel = await openAirportsPanel(page);
    const box = panel.getByRole('searchbox');
    await box.fill('ZSSS');
    await expect(panel.getByRole('list', { name: 'Search results' })).toContainText('ZSSS', { timeout: 15_000 });
    await page.route('**/vireo-api/search/text**', (route) => route.abort('connectionrefused'));
    await box.fill('ZSPD');
    await expect(panel.getByRole('alert')).toHaveText(/\S/, { timeout: 15_000 });
    await expect(panel.getByRole('list', { name: 'Search results' })).toHaveCount(0);
  });
});

test.describe('airport panel on a 390 × 844 phone', () => {
  test.use({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

  test('opens as a sheet with the same pages', async ({ page }) => {
    test.setTimeout(90_000);
    await openSignedIn(page);
    await page.getByRole('navigation', { name: 'Navigation', exact: true }).getByRole('button', { name: 'Airports' }).tap();
    const sheet = page.locator('#airportMobilePanel');
    await expect(sheet).toHaveClass(/is-open/);
    await sheet.getByRole('searchbox').fill('ZSSS');
    const first = sheet.getByRole('list', { name: 'Search results' }).getByRole('button').first();
    await expect(first).toContainText('ZSSS', { timeout: 15_000 });
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${screens}/search-phone.png` });
    await first.tap();
    await expect(sheet.getByText('Airport overview')).toBeVisible();
    await page.screenshot({ path: `${screens}/info-phone.png` });
    await sheet.getByRole('tab', { name: 'RWY' }).tap();
    await expect(sheet.locator('.ts-runway-card').first()).toBeVisible();
    await page.screenshot({ path: `${screens}/runway-phone.png` });
    await sheet.getByRole('tab', { name: 'Freq' }).tap();
    await expect(sheet.locator('.ts-frequency-value').first()).toBeVisible();
    await page.screenshot({ path: `${screens}/frequency-phone.png` });
  });
});
