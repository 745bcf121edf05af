import { expect, test, type CDPSession, type Page } from '@playwright/test';
import { accessibilityFaults } from './axe';
import { startSignedIn } from './shellSession';

const SHOTS = process.env.VIREO_SHOTS_DIR ?? 'build/e2e-results/shots';

async function touch(cdp: CDPSession, type: 'touchStart' | 'touchMove' | 'touchEnd', x: number, y: number) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y }] });
}

/** Drags by touch from (x, y) by dy in `steps` moves, `stepMs` apart, resting `restMs` before lifting. */
async function touchDrag(page: Page, cdp: CDPSession, x: number, y: number, dy: number, { steps = 8, stepMs = 16, restMs = 0 } = {}) {
  await touch(cdp, 'touchStart', x, y);
  for (let i = 1; i <= steps; i += 1) {
    if (stepMs) await page.waitForTimeout(stepMs);
    await touch(cdp, 'touchMove', x, y + (dy * i) / steps);
  }
  if (restMs) await page.waitForTimeout(restMs);
  await touch(cdp, 'touchEnd', x, y + dy);
}

const sheetHeight = (page: Page, id: string) =>
  page.locator(`#${id}`).evaluate((el) => Math.round(el.getBoundingClientRect().height));

test.describe('shell on a 1280 × 800 screen', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('rail and sidebar: one panel at a time, tooltips, a second click closes', async ({ page }) => {
    await startSignedIn(page);
    const rail = page.getByRole('navigation', { name: 'Main navigation' });
    await expect(rail).toBeVisible({ timeout: 15_000 });
    await expect(page.getByRole('navigation', { name: 'Navigation', exact: true })).toHaveCount(0);
    expect(await rail.boundingBox()).toMatchObject({ x: 0, width: 48 });

    await rail.getByRole('button', { name: 'Dispatch' }).hover();
    await expect(page.getByRole('tooltip')).toHaveText('Dispatch');

    await rail.getByRole('button', { name: 'Airports' }).click();
    const airports = page.getByRole('complementary', { name: 'Airports' });
    await expect(airports).toBeVisible();
    await expect(airports.getByRole('searchbox')).toBeVisible();
    await expect.poll(() => airports.boundingBox()).toMatchObject({ x: 48, width: 360 });
    await page.mouse.move(900, 400);
    await expect(page.getByRole('tooltip')).toHaveCount(0);
    await page.screenshot({ path: `${SHOTS}/shell-desktop.png` });

    await rail.getByRole('button', { name: 'Dispatch' }).click();
    await expect(page.getByRole('complementary', { name: 'Dispatch' })).toBeVisible();
    await expect(airports).toBeHidden();
    await expect(rail.getByRole('button', { name: 'Dispatch' })).toHaveAttribute('aria-pressed', 'true');

    await rail.getByRole('button', { name: 'Dispatch' }).click();
    await expect(page.getByRole('complementary', { name: 'Dispatch' })).toBeHidden();
    await expect(rail.locator('[aria-pressed="true"]')).toHaveCount(0);

    await rail.getByRole('button', { name: 'Switch to dark theme' }).click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    await expect(rail.getByRole('button', { name: 'Switch to light theme' })).toBeVisible();
    await rail.getByRole('button', { name: 'Airport Ops' }).click();
    await page.mouse.move(900, 400);
    await expect(page.getByRole('tooltip')).toHaveCount(0);
    await page.waitForTimeout(350);
    await page.screenshot({ path: `${SHOTS}/shell-desktop-dark.png` });
  });

  test('accessibility: the shell over the map, with and without a panel, has no serious fault and nothing outside landmarks', async ({ page }) => {
    await startSignedIn(page);
    await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
    await expect(page.getByRole('region', { name: 'Enroute map' })).toBeVisible();
    expect(await accessibilityFaults(page)).toEqual([]);
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Airports' }).click();
    await expect(page.getByRole('complementary', { name: 'Airports' })).toBeVisible();
    expect(await accessibilityFaults(page)).toEqual([]);
  });

  test('the breakpoint swaps rail and dock and carries the open panel', async ({ page }) => {
    await startSignedIn(page);
    const rail = page.getByRole('navigation', { name: 'Main navigation' });
    await rail.getByRole('button', { name: 'Traffic' }).click({ timeout: 15_000 });

    await page.setViewportSize({ width: 767, height: 800 });
    await expect(rail).toHaveCount(0);
    await expect(page.locator('#ownshipMobilePanel')).toBeVisible();
    await expect(page.locator('.ts-dock')).toHaveCount(1);

    await page.setViewportSize({ width: 768, height: 800 });
    await expect(page.getByRole('navigation', { name: 'Main navigation' })).toBeVisible();
    await expect(page.getByRole('complementary', { name: 'Traffic' })).toBeVisible();
    await expect(page.locator('.ts-dock')).toHaveCount(0);
  });
});

test.describe('shell in a 700 px window', () => {
  test.use({ viewport: { width: 700, height: 900 } });

  // the desktop host loads the page as /index.html: it is the map page too
  test('the dock carries the map tools when the page is /index.html', async ({ page }) => {
    await startSignedIn(page, '/index.html');
    const dock = page.getByRole('region', { name: 'Dock' });
    await expect(dock.getByRole('navigation', { name: 'Navigation', exact: true })).toBeVisible({ timeout: 15_000 });
    await expect(dock.getByTestId('enroute-mobile-assist')).toBeVisible({ timeout: 30_000 });
    await dock.getByTestId('enroute-mobile-assist').getByRole('button', { name: 'Airspace' }).click();
    await expect(page.locator('#enroute-mobile-assist-root')).toHaveClass(/is-open/);
    await page.screenshot({ path: `${SHOTS}/shell-700-index-html.png` });
  });
});

test.describe('shell on a 390 × 844 phone', () => {
  test.use({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

  test('accessibility: map, dock and a panel sheet have no serious fault and nothing outside landmarks', async ({ page }) => {
    await startSignedIn(page);
    const dock = page.getByRole('region', { name: 'Dock' });
    await expect(dock.getByTestId('enroute-mobile-assist')).toBeVisible({ timeout: 30_000 });
    expect(await accessibilityFaults(page)).toEqual([]);
    await dock.getByRole('button', { name: 'Dispatch' }).tap();
    await expect(page.locator('#dispatchMobilePanel')).toHaveClass(/is-open/);
    expect(await accessibilityFaults(page)).toEqual([]);
  });

  test('dock and sheets: a touch drag snaps lower, a flick closes', async ({ page }) => {
    await startSignedIn(page);
    const dock = page.getByRole('navigation', { name: 'Navigation', exact: true });
    await expect(dock).toBeVisible({ timeout: 15_000 });
    await expect(page.getByRole('navigation', { name: 'Main navigation' })).toHaveCount(0);
    await page.screenshot({ path: `${SHOTS}/shell-phone-dock.png` });

    await dock.getByRole('button', { name: 'Dispatch' }).tap();
    const sheet = page.locator('#dispatchMobilePanel');
    await expect(sheet).toHaveClass(/is-open/);
    await expect(dock).toBeHidden();
    await expect.poll(() => sheetHeight(page, 'dispatchMobilePanel')).toBe(Math.round(844 * 0.7));
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${SHOTS}/shell-phone-sheet.png` });

    const cdp = await page.context().newCDPSession(page);
    const handle = await page.getByRole('button', { name: 'Drag panel' }).boundingBox();
    if (!handle) throw new Error('no drag handle');
    // A slow 100 px pull, held still before lifting: no fling, one snap down.
    await touchDrag(page, cdp, handle.x + handle.width / 2, handle.y + handle.height / 2, 100, { restMs: 150 });
    await expect.poll(() => sheetHeight(page, 'dispatchMobilePanel')).toBe(Math.round(844 * 0.4));

    // A quick upward flick from the content goes back up one snap.
    const body = await sheet.getByText('This panel is not available in this version yet.').boundingBox();
    if (!body) throw new Error('no panel body');
    await touchDrag(page, cdp, body.x + 20, body.y + 5, -60, { steps: 4, stepMs: 8 });
    await expect.poll(() => sheetHeight(page, 'dispatchMobilePanel')).toBe(Math.round(844 * 0.7));

    // A fast flick down over most of the range closes the sheet and shows the dock.
    const again = await page.getByRole('button', { name: 'Drag panel' }).boundingBox();
    if (!again) throw new Error('no drag handle');
    await touchDrag(page, cdp, again.x + again.width / 2, again.y + again.height / 2, 220, { steps: 3, stepMs: 0 });
    await expect(sheet).toHaveClass(/is-closed/);
    await expect(dock).toBeVisible();
  });

  test('full screen keeps the dock with its close button', async ({ page }) => {
    await startSignedIn(page);
    const dock = page.getByRole('navigation', { name: 'Navigation', exact: true });
    await dock.getByRole('button', { name: 'Profile' }).tap({ timeout: 15_000 });
    await page.getByRole('button', { name: 'Full screen' }).tap();
    const sheet = page.locator('#personalMobilePanel');
    await expect.poll(() => sheetHeight(page, 'personalMobilePanel')).toBe(844);
    await expect(sheet.getByRole('heading', { name: 'Settings' })).toBeVisible();
    await expect(dock).toBeVisible();
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${SHOTS}/shell-phone-fullscreen.png` });
    await page.locator('.ts-dock').getByRole('button', { name: 'Close panel' }).tap();
    await expect(sheet).toHaveClass(/is-closed/);
  });
});
