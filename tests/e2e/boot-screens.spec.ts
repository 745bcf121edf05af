import { expect, test, type Locator, type Page } from '@playwright/test';

// Captures the start-up screens at a desktop and a phone size for review. The
// page's clock is driven by hand so each screen is caught however slow the machine.
async function advanceUntil(page: Page, target: Locator, stepMs = 100, limitMs = 20_000) {
  for (let spent = 0; spent <= limitMs; spent += stepMs) {
    if (await target.isVisible()) return;
    await page.clock.runFor(stepMs);
    // Page time never runs ahead of real time, so real work (module loading, the map
    // boot) finishes before timers such as the splash fallback fire.
    await page.waitForTimeout(stepMs);
  }
  throw new Error(`not shown within ${limitMs} ms of page time`);
}

for (const size of [
  { width: 1900, height: 1400 },
  { width: 390, height: 844 },
]) {
  test(`start-up screens at ${size.width}x${size.height}`, async ({ page }, info) => {
    test.setTimeout(180_000);
    await page.setViewportSize(size);
    await page.clock.install({ time: new Date('2026-10-25T08:00:00Z') });
    await page.clock.pauseAt(new Date('2026-10-25T08:00:01Z'));
    await page.addInitScript(() => localStorage.setItem('app:locale:v1', 'en-US'));
    await page.goto('/');
    const shot = async (name: string) => page.screenshot({ path: info.outputPath(`${name}-${size.width}x${size.height}.png`) });

    await advanceUntil(page, page.locator('#boot-splash-status', { hasText: 'Installing software update...' }));
    expect(await page.locator('#boot-splash').boundingBox()).toMatchObject({ width: size.width, height: size.height });
    await shot('splash');

    await advanceUntil(page, page.getByText('Tarsel OS Ready for Launch'));
    await page.clock.runFor(600);
    await expect(page.getByText('Verifying DMI Pool Data ........... Update OK')).toBeVisible();
    await shot('playback');

    await advanceUntil(page, page.getByTestId('login-view'));
    await page.clock.runFor(1000);
    await expect(page.locator('.ts-login-language')).toContainText('Language');
    await shot('signin');
  });
}
