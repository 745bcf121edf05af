import { expect, test, type Page } from '@playwright/test';

// Records every status text the splash shows, in order (each write replaces the text node).
const SPLASH_STATUSES = `
  window.__splashStatuses = [];
  new MutationObserver((records) => {
    const seen = window.__splashStatuses;
    const push = (text) => { if (text && seen[seen.length - 1] !== text) seen.push(text); };
    for (const r of records) {
      if (r.target.id === 'boot-splash-status') r.addedNodes.forEach((n) => push(n.textContent));
      r.addedNodes.forEach((n) => { if (n.id === 'boot-splash') push(n.querySelector('#boot-splash-status')?.textContent); });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
`;

async function startWith(page: Page, storage: Record<string, string>) {
  await page.addInitScript((entries) => {
    for (const [k, v] of Object.entries(entries)) localStorage.setItem(k, v);
  }, storage);
}

// The splash may legitimately stay up to its 10 s fallback on a busy machine.
const AFTER_SPLASH = { timeout: 15_000 };

const statuses = (page: Page) => page.evaluate(() => (window as unknown as { __splashStatuses: string[] }).__splashStatuses);

test.describe('start-up', () => {
  test('a first start plays the update show once, then signs in', async ({ page }) => {
    await page.addInitScript(SPLASH_STATUSES);
    await page.goto('/');
    await expect(page).toHaveTitle('Zephyrine Vireo OS');
    await expect(page.locator('#boot-splash')).toBeVisible();
    await expect(page.locator('#boot-splash-status')).toHaveText('Installing software update...', AFTER_SPLASH);
    // "Rebooting" is up for well under a second; the recorded statuses below prove it was shown
    await expect(page.getByTestId('boot-playback')).toBeVisible(AFTER_SPLASH);
    await expect(page.locator('#boot-splash')).toHaveCount(0, AFTER_SPLASH);
    await expect(page.getByText('Tarsel OS Ready for Launch')).toBeVisible(AFTER_SPLASH);
    await expect(page.getByTestId('login-view')).toBeVisible(AFTER_SPLASH);
    await expect(page.getByTestId('boot-playback')).toHaveCount(0);
    expect(await page.evaluate(() => localStorage.getItem('app:init:playback'))).toBe('1.7.2');
    expect(await statuses(page)).toEqual(['Loading application...', 'Initializing workspace...', 'Ready', 'Installing software update...', 'Rebooting']);

    // the next start of the same version goes straight to sign-in
    await page.reload();
    await expect(page.getByTestId('login-view')).toBeVisible(AFTER_SPLASH);
    expect(await statuses(page)).not.toContain('Installing software update...');
    await expect(page.getByTestId('boot-playback')).toHaveCount(0);
  });

  test('a start of a known version fades the splash and shows sign-in', async ({ page }) => {
    await startWith(page, { 'app:init:playback': '1.7.2' });
    await page.addInitScript(SPLASH_STATUSES);
    await page.goto('/');
    await expect(page.getByTestId('login-view')).toBeVisible(AFTER_SPLASH);
    await expect(page.locator('#boot-splash')).toHaveCount(0);
    expect(await statuses(page)).toEqual(['Loading application...', 'Initializing workspace...', 'Ready']);
    await expect(page.locator('html')).toHaveAttribute('data-theme', /^(light|dark)$/);
  });

  test('without WebGL 2 the compatibility page blocks the application until a re-run passes', async ({ page }) => {
    await startWith(page, { 'app:init:playback': '1.7.2', 'app:locale:v1': 'en-US' });
    await page.addInitScript(() => {
      const w = window as unknown as { __webgl2Calls: number; __allowWebgl2: boolean };
      w.__webgl2Calls = 0;
      w.__allowWebgl2 = false;
      const original = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, type: string, ...rest: unknown[]) {
        if (type === 'webgl2') {
          w.__webgl2Calls++;
          if (!w.__allowWebgl2) return null;
        }
        return (original as (...a: unknown[]) => unknown).call(this, type, ...rest);
      } as typeof original;
    });
    await page.goto('/');
    const dialog = page.getByRole('alertdialog');
    await expect(dialog.getByRole('heading', { name: 'Environment incompatible' })).toBeVisible(AFTER_SPLASH);
    await expect(dialog).toContainText('does not support WebGL 2');
    // it lies over the sign-in screen and takes the pointer
    const onTop = await page.evaluate(() => document.elementFromPoint(innerWidth / 2, innerHeight / 2)?.closest('.ts-compat') !== null);
    expect(onTop).toBe(true);

    const calls = await page.evaluate(() => (window as unknown as { __webgl2Calls: number }).__webgl2Calls);
    await dialog.getByRole('button', { name: 'Run checks again' }).click();
    await expect.poll(() => page.evaluate(() => (window as unknown as { __webgl2Calls: number }).__webgl2Calls)).toBeGreaterThan(calls);
    await expect(dialog.getByRole('heading', { name: 'Environment incompatible' })).toBeVisible();

    await page.evaluate(() => {
      (window as unknown as { __allowWebgl2: boolean }).__allowWebgl2 = true;
    });
    await page.getByRole('button', { name: 'Run checks again' }).click();
    await expect(page.getByRole('alertdialog')).toHaveCount(0);
    await expect(page.getByTestId('login-view')).toBeVisible(AFTER_SPLASH);
  });

  test('switching the language switches the visible texts and is remembered', async ({ page }) => {
    await startWith(page, { 'app:init:playback': '1.7.2' });
    await page.goto('/');
    await expect(page.getByTestId('login-view')).toBeVisible(AFTER_SPLASH);
    const picker = page.locator('.ts-login-language');
    const select = picker.getByRole('combobox');

    await select.selectOption('en-US');
    await expect(picker).toContainText('Language');
    await expect(select.locator('option:checked')).toHaveText('English');
    await expect(page.locator('html')).toHaveAttribute('lang', 'en');

    await select.selectOption('ja-JP');
    await expect(picker).toContainText('言語');
    await expect(page.locator('html')).toHaveAttribute('lang', 'ja');
    // the Japanese face is served by this origin and actually loads
    await expect
      .poll(() => page.evaluate(() => [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'Noto Sans JP' && f.status === 'loaded')))
      .toBe(true);
    const fontUrls = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => r.name).filter((n) => /noto-sans-jp/i.test(n)));
    expect(fontUrls.length).toBeGreaterThan(0);
    expect(fontUrls.every((u) => u.startsWith(new URL(page.url()).origin))).toBe(true);

    await select.selectOption('zh-CN');
    await expect(picker).toContainText('语言');
    await page.reload();
    await expect(page.locator('.ts-login-language')).toContainText('语言', AFTER_SPLASH);
    await expect(page.locator('html')).toHaveAttribute('lang', 'zh-CN');
    expect(await page.evaluate(() => localStorage.getItem('app:locale:v1'))).toBe('zh-CN');
  });

});
