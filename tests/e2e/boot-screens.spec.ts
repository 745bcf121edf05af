import { expect, test } from '@playwright/test';

// Captures the start-up screens at a desktop and a phone size for review.
for (const size of [
  { width: 1900, height: 1400 },
  { width: 390, height: 844 },
]) {
  test(`start-up screens at ${size.width}x${size.height}`, async ({ page }, info) => {
    await page.setViewportSize(size);
    await page.addInitScript(() => localStorage.setItem('app:locale:v1', 'en-US'));
    await page.goto('/');
    const shot = async (name: string) =>
      page.screenshot({ path: info.outputPath(`${name}-${size.width}x${size.height}.png`) });

    await expect(page.locator('#boot-splash-status')).toHaveText('Installing software update...', { timeout: 15_000 });
    const splash = await page.locator('#boot-splash').boundingBox();
    expect(splash).toMatchObject({ width: size.width, height: size.height });
    await shot('splash');

    await expect(page.getByText('Tarsel OS Ready for Launch')).toBeVisible({ timeout: 15_000 });
    await expect(page.getByText('Verifying DMI Pool Data ........... Update OK')).toBeVisible();
    await shot('playback');

    await expect(page.getByTestId('login-view')).toBeVisible({ timeout: 15_000 });
    await page.waitForTimeout(600); // let the sign-in screen's entrance settle before the picture
    await shot('signin');
  });
}
