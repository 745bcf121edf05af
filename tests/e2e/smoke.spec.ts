import { expect, test } from '@playwright/test';

test('the built interface loads', async ({ page }) => {
  await page.goto('/');
  await expect(page).toHaveTitle('Vireo');
});
