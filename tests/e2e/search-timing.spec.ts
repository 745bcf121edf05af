// Keystroke to rendered results in the search panel; run with VIREO_SEARCH_TIMING=1. Figures are printed, never asserted.
import { expect, test } from '@playwright/test';
import { startSignedIn } from './shellSession';

test.skip(!process.env.VIREO_SEARCH_TIMING, 'timing run only');

const QUERIES = ['ZBAA', 'ZSPD', 'ZSSS', 'ZGGG', 'ZUUU', 'ZPPP', 'ZHHH', 'ZSHC', 'ZSNJ', 'ZSAM', 'ZGSZ', 'ZLXY', 'ZYTX', 'ZWWW', 'RJTT', 'RKSI', 'VHHH', 'KLAX', 'EGLL', 'LFPG'];
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

test('keystroke to rendered results, median of 20 queries', async ({ page }) => {
  test.setTimeout(300_000);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto('/');
  await expect(page.getByTestId('login-view').or(page.getByTestId('app-main')).first()).toBeVisible({ timeout: 60_000 });
  await startSignedIn(page);
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Search' }).click();
  const box = page.locator('aside[data-nav-id="search"]').getByRole('searchbox');
  await page.evaluate(() => {
    // the time of the last keystroke in the search box
    document.addEventListener('input', () => ((window as unknown as { __lastKey: number }).__lastKey = performance.now()), true);
  });
  const totals: number[] = [];
  for (const query of QUERIES) {
    await box.fill('');
    await box.pressSequentially(query);
    const ms = await page.evaluate(
      (q) =>
        new Promise<number>((resolve) => {
          const giveUpAt = performance.now() + 10_000;
          const check = () => {
            const first = document.querySelector('aside[data-nav-id="search"] .ts-search-row-title');
            if (first?.textContent === q) resolve(performance.now() - (window as unknown as { __lastKey: number }).__lastKey);
            else if (performance.now() > giveUpAt) resolve(Number.NaN);
            else requestAnimationFrame(check);
          };
          check();
        }),
      query,
    );
    if (Number.isFinite(ms)) totals.push(ms);
    else console.log(`search timing: ${query} did not come first, left out`);
  }
  expect(totals.length).toBeGreaterThan(0);
  console.log(
    `search timing: last keystroke to first row ${totals.map(Math.round).join(', ')} ms; median ${Math.round(median(totals))} ms ` +
      `(includes the 300 ms typing pause, so ${Math.round(median(totals) - 300)} ms after it)`,
  );
});
