import { expect, test, type Page } from '@playwright/test';
import { waitForMapIdle } from './liveMap';
import { startSignedIn } from './shellSession';

type Violation = { directive: string; blocked: string; sample: string };
declare global {
  interface Window {
    __violations: Violation[];
    __injectedRan?: boolean;
  }
}

/** Records every policy violation the page reports, from before its first script runs. */
async function watchViolations(page: Page) {
  await page.addInitScript(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__violations.push({ directive: event.effectiveDirective, blocked: event.blockedURI, sample: event.sample });
    });
  });
}

const violations = (page: Page) => page.evaluate(() => window.__violations);

test('the page runs under its security policy, which blocks injected script', async ({ page }) => {
  const pageReply = await page.request.get('/');
  const headers = pageReply.headers();
  expect(headers['content-security-policy']).toMatch(/script-src 'self' 'wasm-unsafe-eval' 'sha256-/);
  expect(headers['content-security-policy']).toContain("object-src 'none'");
  expect(headers['x-content-type-options']).toBe('nosniff');
  expect(headers['referrer-policy']).toBe('no-referrer');

  await test.step('sign-in, the map (worker, WebAssembly, tiles, images) and the boot script work under it', async () => {
    await watchViolations(page);
    await page.addInitScript(() => {
      localStorage.setItem('debug:enroute-map', '1');
      localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [121.5, 31.2], zoom: 8 }));
    });
    expect(await startSignedIn(page)).toBe('service');
    await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
    await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
    await waitForMapIdle(page);
    // The inline boot script (allowed by its hash) chose a splash picture.
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--boot-splash-bg'))).toMatch(/boot-splash\/\d\.png/);
    expect(await violations(page)).toEqual([]);
  });

  await test.step('an injected inline script and an inline handler do not run', async () => {
    await page.evaluate(() => {
      const script = document.createElement('script');
      script.textContent = 'window.__injectedRan = true;';
      document.body.append(script);
      const holder = document.createElement('div');
      holder.innerHTML = '<img src="data:," onerror="window.__injectedRan = true">';
      document.body.append(holder);
    });
    await page.waitForFunction(() => window.__violations.filter((v) => v.directive.startsWith('script-src')).length >= 2);
    expect(await page.evaluate(() => window.__injectedRan)).toBeUndefined();
    const blocked = await violations(page);
    expect(blocked.map((v) => v.directive).sort()).toEqual(['script-src-attr', 'script-src-elem']);
  });
});
