import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { accessibilityFaults } from './axe';

const root = fileURLToPath(new URL('../../', import.meta.url));
const serviceBin = process.env.VIREO_SERVICE_BIN ?? 'build/release/service/vireo-service';
const serviceBuilt = existsSync(resolve(root, serviceBin));

const SESSION_KEYS = ['tarsel.auth.accessToken', 'tarsel.auth.refreshToken', 'tarsel.auth.expiresAt'];
const secret = (name: string) => readFileSync(join(root, '.keys', name), 'utf8').trim();
const demoUser = () => process.env.VIREO_DEMO_USER ?? 'demo';
const demoPassword = () => process.env.VIREO_DEMO_PASSWORD ?? secret('demo-password');
const betaApiKey = () => process.env.VITE_BETA_API_KEY ?? secret('beta-api-key');

/** Records whether the sign-in view ever shows, and when the application first does. */
const WATCH_VIEWS = `
  window.__views = { loginSeen: false, appShownAt: null };
  new MutationObserver(() => {
    if (document.querySelector('[data-testid="login-view"]')) window.__views.loginSeen = true;
    if (window.__views.appShownAt === null && document.querySelector('[data-testid="app-main"]')) {
      window.__views.appShownAt = performance.now();
    }
  }).observe(document, { subtree: true, childList: true });
`;

type Views = { loginSeen: boolean; appShownAt: number | null };
const views = (page: Page) => page.evaluate(() => (window as unknown as { __views: Views }).__views);
const storedSession = (page: Page) => page.evaluate((keys) => keys.map((k) => localStorage.getItem(k)), SESSION_KEYS);

async function openSignIn(page: Page, origin = '') {
  await page.addInitScript(() => {
    localStorage.setItem('app:init:playback', '1.7.2');
    localStorage.setItem('app:locale:v1', 'en-US');
  });
  await page.addInitScript(WATCH_VIEWS);
  await page.goto(origin + '/');
  await expect(page.getByTestId('login-view')).toBeVisible({ timeout: 15_000 });
}

/** Fills the form and clicks; returns the page's clock at the click. */
async function submitSignIn(page: Page, username: string, password: string): Promise<number> {
  await page.getByLabel('Username').fill(username);
  await page.getByLabel('Password').fill(password);
  const clickedAt = await page.evaluate(() => performance.now());
  await page.getByRole('button', { name: 'Sign in' }).click();
  return clickedAt;
}

async function signInAsDemo(page: Page): Promise<number> {
  const clickedAt = await submitSignIn(page, ` ${demoUser()} `, demoPassword());
  await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 15_000 });
  return (await views(page)).appShownAt! - clickedAt;
}

function authorisedGet(request: APIRequestContext, url: string, accessToken: string) {
  return request.get(url, { headers: { 'x-beta-api-key': betaApiKey(), Authorization: `Bearer ${accessToken}` } });
}

test.describe('sign-in against the service', () => {
  test.skip(!serviceBuilt, `the stand-in service is not built (${serviceBin} is absent)`);

  test('signs in, and a reload stays signed in without the sign-in view', async ({ page, request, baseURL }) => {
    await openSignIn(page);
    const elapsed = await signInAsDemo(page);
    test.info().annotations.push({ type: 'sign-in click to application shown (ms)', description: elapsed.toFixed(0) });
    await expect(page.getByTestId('login-view')).toHaveCount(0);

    const [access, refresh, expiresAt] = await storedSession(page);
    expect(access).toMatch(/^[\w-]+\.[\w-]+\.[\w-]+$/);
    expect(refresh).toBeTruthy();
    expect(Number(expiresAt)).toBeGreaterThan(Date.now());
    expect(page.url()).not.toContain(access!);
    expect((await authorisedGet(request, `${baseURL}/vireo-api/user/history`, access!)).status()).toBe(200);

    const cryptoLoad = await page.evaluate(() => performance.getEntriesByName('ts-crypto-load')[0]?.duration ?? null);
    test.info().annotations.push({ type: 'tarsel_crypto load at start (ms)', description: String(cryptoLoad?.toFixed(1)) });

    await page.reload();
    await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 15_000 });
    expect((await views(page)).loginSeen).toBe(false);
    expect((await storedSession(page))[0]).toBe(access);
  });

  test('a wrong password is refused with a clear message and stores nothing', async ({ page }) => {
    await openSignIn(page);
    await submitSignIn(page, demoUser(), 'not-the-password');
    await expect(page.getByRole('alert')).toHaveText('Incorrect username or password', { timeout: 15_000 });
    await expect(page.getByRole('button', { name: 'Sign in' })).toBeEnabled();
    expect(await storedSession(page)).toEqual([null, null, null]);
  });

  for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
    test(`accessibility at ${viewport.width} × ${viewport.height}: no serious fault, nothing outside landmarks`, async ({ page }) => {
      await page.setViewportSize(viewport);
      await openSignIn(page);
      expect(await accessibilityFaults(page)).toEqual([]);
      await expect(page.getByRole('combobox', { name: 'Language' })).toBeVisible();
    });
  }

  test('a blank user name is caught before anything is sent', async ({ page }) => {
    await openSignIn(page);
    const authRequests: string[] = [];
    page.on('request', (r) => {
      if (r.url().includes('/vireo-api/auth/')) authRequests.push(r.url());
    });
    await submitSignIn(page, '   ', 'x');
    await expect(page.getByRole('alert')).toHaveText('Please enter username and password');
    expect(authRequests).toEqual([]);
  });
});

test.describe('a session with 20-second tokens', () => {
  test.skip(!serviceBuilt, `the stand-in service is not built (${serviceBin} is absent)`);
  test.setTimeout(180_000);

  let service: ChildProcess | undefined;
  let dataDir = '';
  let origin = '';

  test.beforeAll(async () => {
    dataDir = mkdtempSync(join(tmpdir(), 'vireo-auth-e2e-'));
    service = spawn(
      resolve(root, serviceBin),
      ['serve', '--port', '0', '--data-dir', dataDir, '--web-root', 'dist', '--log-requests', '0', '--access-ttl', '20'],
      { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] },
    );
    origin = await new Promise<string>((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error('the short-lifetime service did not start')), 120_000);
      service!.stdout!.on('data', (chunk: Buffer) => {
        out += chunk.toString();
        const match = /listening on (http:\/\/[\d.]+:\d+)\//.exec(out);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
      service!.once('exit', (code) => reject(new Error(`the short-lifetime service exited (${code})`)));
    });
  });

  test.afterAll(() => {
    service?.kill('SIGTERM');
    if (dataDir) rmSync(dataDir, { recursive: true, force: true });
  });

  test('the scheduled refresh keeps requests working, and a rejected refresh signs out', async ({ page, request }) => {
    await openSignIn(page, origin);
    await signInAsDemo(page);
    const [firstAccess, firstRefresh] = await storedSession(page);

    // renewed before it expires, with a rotated refresh token
    const renewal = await page.waitForResponse((r) => r.url().endsWith('/vireo-api/auth/refresh'), { timeout: 20_000 });
    expect(renewal.status()).toBe(200);
    await expect.poll(async () => (await storedSession(page))[0], { timeout: 5_000 }).not.toBe(firstAccess);
    expect((await storedSession(page))[1]).not.toBe(firstRefresh);

    // past the first token's lifetime it is refused, while the page's current token works
    await expect
      .poll(async () => (await authorisedGet(request, `${origin}/vireo-api/user/history`, firstAccess!)).status(), { timeout: 30_000, intervals: [2_000] })
      .toBe(401);
    const [current] = await storedSession(page);
    expect((await authorisedGet(request, `${origin}/vireo-api/user/history`, current!)).status()).toBe(200);
    await expect(page.getByTestId('app-main')).toBeVisible();

    // someone else uses the page's refresh token first: the page's next renewal is rejected
    const [, pageRefresh] = await storedSession(page);
    await request.post(`${origin}/vireo-api/auth/refresh`, {
      headers: { 'x-beta-api-key': betaApiKey(), Authorization: `Bearer ${pageRefresh}` },
      data: {},
    });
    await expect(page.getByTestId('login-view')).toBeVisible({ timeout: 30_000 });
    await expect(page.getByTestId('app-main')).toHaveCount(0);
    expect(await storedSession(page)).toEqual([null, null, null]);
  });
});
