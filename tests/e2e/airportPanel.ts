import { expect, type Locator, type Page } from '@playwright/test';
import { startSignedIn } from './shellSession';

/** Signs in through the real service, then switches language and theme when asked. */
export async function openSignedIn(page: Page, prefs: { locale?: string; theme?: string; mapDebug?: boolean } = {}) {
  await page.goto('/');
  await expect(page.getByTestId('login-view').or(page.getByTestId('app-main'))).toBeVisible({ timeout: 120_000 });
  expect(await startSignedIn(page)).toBe('service');
  if (prefs.locale || prefs.theme || prefs.mapDebug) {
    await page.addInitScript((p) => {
      if (p.locale) localStorage.setItem('app:locale:v1', p.locale);
      if (p.theme) localStorage.setItem('app:theme:v1', p.theme);
      if (p.mapDebug) localStorage.setItem('debug:enroute-map', '1');
    }, prefs);
    await page.reload();
  }
  await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 30_000 });
  await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
}

/** Opens an airport's detail page from the airport panel's search; resolves to the panel. */
export async function openAirport(page: Page, icao: string, t: { mainNav: string; airports: string }): Promise<Locator> {
  await page.getByRole('navigation', { name: t.mainNav }).getByRole('button', { name: t.airports, exact: true }).click();
  const panel = page.getByRole('complementary', { name: t.airports, exact: true });
  await panel.getByRole('searchbox').fill(icao);
  await expect(panel.getByRole('list').first().getByRole('button').first()).toContainText(icao, { timeout: 15_000 });
  await panel.getByRole('searchbox').press('Enter');
  return panel;
}
