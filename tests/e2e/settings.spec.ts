import { expect, test, type Page } from '@playwright/test';
import { startSignedIn } from './shellSession';

const SHOTS = process.env.VIREO_SHOTS_DIR ?? 'build/e2e-results/shots';

const settingsPanel = (page: Page) => page.getByRole('complementary', { name: 'Settings' });

test.describe('settings on a 1280 × 800 screen', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('theme, glass, release history, language and sign-out work from the panel', async ({ page }) => {
    // many steps, each a repaint of the page over the map
    test.setTimeout(150_000);
    await startSignedIn(page);
    const rail = page.getByRole('navigation', { name: 'Main navigation' });
    await rail.getByRole('button', { name: 'Profile' }).click({ timeout: 15_000 });
    const panel = settingsPanel(page);
    await expect(panel.getByRole('group', { name: 'Language' })).toBeVisible();
    await panel.getByRole('button', { name: 'Liquid Glass' }).click();
    await panel.getByRole('button', { name: 'Version' }).click();
    await expect(panel.getByText(/^v1\.7\.2 · October 25, 2026$/)).toBeVisible();
    await page.screenshot({ path: `${SHOTS}/settings-desktop-light.png`, animations: 'disabled' });

    await panel.getByRole('button', { name: 'Night' }).click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    await page.screenshot({ path: `${SHOTS}/settings-desktop-dark.png`, animations: 'disabled' });

    // The stored glass preference reaches the rail's glass surface, also after a reload.
    await expect(page.locator('.ts-liquid-glass .ts-rail')).toHaveCount(1);
    await panel.getByRole('switch', { name: 'Translucent panels' }).click();
    await expect(page.locator('.ts-liquid-glass .ts-rail')).toHaveCount(0);
    await expect(page.locator('.ts-rail')).toHaveClass(/ts-gaussian-bg(\s|$)/);
    await page.reload();
    await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 15_000 });
    await expect(page.locator('.ts-rail')).toBeVisible();
    await expect(page.locator('.ts-liquid-glass .ts-rail')).toHaveCount(0);

    await rail.getByRole('button', { name: 'Profile' }).click();
    await panel.getByRole('button', { name: 'Night' }).click();
    await panel.getByRole('button', { name: 'Version' }).click();
    await panel.getByRole('button', { name: 'View all releases' }).click();
    const history = page.getByRole('dialog', { name: 'Release history' });
    await expect(history.locator('.ts-release-history__item')).toHaveCount(17);
    await expect(history.locator('.ts-release-history__item').first()).toContainText('Current');
    await page.screenshot({ path: `${SHOTS}/settings-desktop-history-dark.png`, animations: 'disabled' });
    await page.keyboard.press('Escape');
    await expect(history).toHaveCount(0);

    await panel.getByRole('button', { name: '日本語' }).click();
    await expect(page.getByRole('complementary', { name: '設定' })).toBeVisible();
    await expect(page.locator('.ts-rail').getByRole('button', { name: 'プロフィール' })).toBeVisible();

    await page.getByRole('complementary', { name: '設定' }).getByRole('button', { name: 'サインアウト' }).click();
    await expect(page.getByTestId('login-view')).toBeVisible();
    await page.reload();
    await expect(page.getByTestId('login-view')).toBeVisible({ timeout: 15_000 });
  });
});

test.describe('settings on a 390 × 844 phone', () => {
  test.use({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });

  test('the panel is a sheet and the release history a child sheet above it', async ({ page }) => {
    await startSignedIn(page);
    const dock = page.getByRole('navigation', { name: 'Navigation', exact: true });
    await dock.getByRole('button', { name: 'Profile' }).tap({ timeout: 15_000 });
    const sheet = page.locator('#personalMobilePanel');
    await expect(sheet).toHaveClass(/is-open/);
    await expect(sheet.getByRole('group', { name: 'Theme' })).toBeVisible();
    await page.screenshot({ path: `${SHOTS}/settings-phone-light.png`, animations: 'disabled' });

    await sheet.getByRole('button', { name: 'Night' }).tap();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    await page.screenshot({ path: `${SHOTS}/settings-phone-dark.png`, animations: 'disabled' });

    await sheet.getByRole('button', { name: 'Version' }).tap();
    await sheet.getByRole('button', { name: 'View all releases' }).tap();
    const history = page.locator('#appReleaseDetailsPanel');
    await expect(history).toHaveClass(/is-open/);
    await expect(history.locator('.ts-release-history__item')).toHaveCount(17);
    await page.screenshot({ path: `${SHOTS}/settings-phone-history-dark.png`, animations: 'disabled' });

    await history.getByRole('button', { name: 'Close release history' }).tap();
    await expect(history).toHaveClass(/is-closed/);
    await expect(sheet).toHaveClass(/is-open/);
  });
});

// Needs the interface built with VITE_PANEL_FAULT_SWITCH=1 and served through
// VIREO_E2E_WEB_ROOT; VIREO_E2E_PANEL_FAULT=1 says the served build has it.
// scripts/e2e-panel-fault.sh does all three.
test.describe('a panel that fails to render', () => {
  test.use({ viewport: { width: 1280, height: 800 } });
  test.skip(process.env.VIREO_E2E_PANEL_FAULT !== '1', 'needs the build with the panel fault switch');

  test('stays in its panel: the rail, the map and the other panels keep working, Retry recovers', async ({ page }) => {
    await startSignedIn(page);
    await page.evaluate(() => localStorage.setItem('vireo:test:panel-fault', 'personal'));
    const rail = page.getByRole('navigation', { name: 'Main navigation' });
    await rail.getByRole('button', { name: 'Profile' }).click({ timeout: 15_000 });
    const panel = settingsPanel(page);
    const notice = panel.getByRole('alert');
    await expect(notice).toContainText('This panel ran into a problem.');
    await expect(page.locator('.ts-bsod')).toHaveCount(0);
    await expect(page.locator('#enroute-chart-basemap canvas')).toBeVisible();
    await page.screenshot({ path: `${SHOTS}/panel-crash-desktop.png`, animations: 'disabled' });

    await rail.getByRole('button', { name: 'Airports' }).click();
    await expect(page.getByRole('complementary', { name: 'Airports' }).getByRole('searchbox')).toBeVisible();

    await rail.getByRole('button', { name: 'Profile' }).click();
    await expect(notice).toBeVisible();
    await page.evaluate(() => localStorage.removeItem('vireo:test:panel-fault'));
    await notice.getByRole('button', { name: 'Retry' }).click();
    await expect(panel.getByRole('group', { name: 'Language' })).toBeVisible();
    await expect(panel.getByRole('alert')).toHaveCount(0);
  });
});
