// Keystroke to rendered airport results; run with VIREO_AIRPORT_TIMING=1. Figures are printed, never asserted.
import { expect, test } from '@playwright/test';
import { startSignedIn } from './shellSession';

test.skip(!process.env.VIREO_AIRPORT_TIMING, 'timing run only');

const QUERIES = [
  'ZSPD', 'ZBAA', 'KJFK', 'EGLL', 'RJTT', 'PEK', 'LAX', 'CDG', 'HND', 'SHA',
  'LFPG', 'EDDF', 'YSSY', 'OMDB', 'WSSS', 'Pudong', 'Heathrow', 'Narita', 'Capital', 'Kingsford',
];

const median = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

test('keystroke to rendered airport results, median of 20 queries', async ({ page }) => {
  test.setTimeout(300_000);
  await page.setViewportSize({ width: 1280, height: 860 });
  // a cold service and a busy machine can hold the first page load for a while
  await page.goto('/');
  await expect(page.getByTestId('login-view')).toBeVisible({ timeout: 120_000 });
  await startSignedIn(page);
  await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Airports' }).click();
  const panel = page.getByRole('complementary', { name: 'Airports' });
  const box = panel.getByRole('searchbox');
  // the time of the last keystroke in the box
  await page.evaluate(() => {
    document.addEventListener('input', () => ((window as unknown as { __t0: number }).__t0 = performance.now()), true);
  });

  const figures: Array<{ query: string; ms: number }> = [];
  for (const query of QUERIES) {
    await box.fill('');
    await box.fill(query);
    const ms = await page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const done = () =>
            document.querySelector('[aria-label="Search results"] li') ||
            [...document.querySelectorAll('.ts-airport-search > .ts-airport-status')].some((el) => el.getAttribute('role') !== 'status');
          const wait = () => (done() ? resolve(performance.now() - (window as unknown as { __t0: number }).__t0) : requestAnimationFrame(wait));
          wait();
        }),
    );
    figures.push({ query, ms: Math.round(ms) });
  }
  const values = figures.map((f) => f.ms);
  console.log(`[airports-timing] per query (ms): ${figures.map((f) => `${f.query}=${f.ms}`).join(', ')}`);
  console.log(`[airports-timing] median ${median(values)} ms, min ${Math.min(...values)} ms, max ${Math.max(...values)} ms (includes the 300 ms typing delay)`);

  // Enter on a result to the runway tab drawn from freshly loaded runways (each airport opened once)
  const opened: Array<{ query: string; ms: number }> = [];
  for (const query of ['ZSPD', 'ZBAA', 'KJFK', 'EGLL', 'RJTT', 'LFPG', 'EDDF', 'YSSY', 'OMDB', 'WSSS']) {
    const back = panel.getByRole('button', { name: 'Back to search' });
    if (await back.isVisible()) await back.click();
    await box.fill(query);
    await panel.getByRole('list', { name: 'Search results' }).getByRole('button').first().waitFor();
    if (opened.length === 0) {
      await box.press('Enter');
      await panel.getByRole('tab', { name: 'RWY' }).click();
      opened.push({ query, ms: Number.NaN });
      continue;
    }
    const ms = await page.evaluate(
      () =>
        new Promise<number>((resolve) => {
          const input = document.querySelector<HTMLInputElement>('.ts-airport-search-input')!;
          const t0 = performance.now();
          input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
          const wait = () => (document.querySelector('.ts-runway-card, .ts-airport-summary') ? resolve(performance.now() - t0) : requestAnimationFrame(wait));
          requestAnimationFrame(wait);
        }),
    );
    opened.push({ query, ms: Math.round(ms) });
  }
  const openMs = opened.filter((o) => Number.isFinite(o.ms)).map((o) => o.ms);
  console.log(`[airports-timing] open to runways (ms): ${opened.filter((o) => Number.isFinite(o.ms)).map((o) => `${o.query}=${o.ms}`).join(', ')}`);
  console.log(`[airports-timing] open to runways median ${median(openMs)} ms over ${openMs.length} airports`);
});
