import { expect, test } from '@playwright/test';

// Self-update belongs to the desktop host: a browser never asks for a release.
test('the page in a browser makes no update request', async ({ page }) => {
  const updateRequests: string[] = [];
  page.on('request', (request) => {
    if (request.url().includes('vireo-update')) updateRequests.push(request.url());
  });
  await page.goto('/');
  await page.waitForLoadState('networkidle');
  expect(await page.evaluate(() => '__VIREO_HOST__' in window)).toBe(false);
  expect(updateRequests).toEqual([]);
});
