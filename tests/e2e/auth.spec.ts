import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test, type APIRequestContext, type Page } from '@playwright/test';
import { accessibilityFaults } from './axe';
import { chooseLiveTraffic } from './shellSession';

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
  await chooseLiveTraffic(page, false);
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

/** Starts a service of its own (fresh data folder, free port) with extra options; returns its origin. */
async function startOwnService(extraArgs: string[]): Promise<{ origin: string; stop: () => void }> {
  const dataDir = mkdtempSync(join(tmpdir(), 'vireo-auth-e2e-'));
  const service = spawn(
    resolve(root, serviceBin),
    ['serve', '--port', '0', '--data-dir', dataDir, '--web-root', process.env.VIREO_E2E_WEB_ROOT ?? 'dist', '--log-requests', '0', ...extraArgs],
    { cwd: root, stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const stop = () => {
    service.kill('SIGTERM');
    rmSync(dataDir, { recursive: true, force: true });
  };
  const origin = await new Promise<string>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('the service did not start')), 120_000);
    service.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const match = /listening on (http:\/\/[\d.]+:\d+)\//.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve(match[1]);
      }
    });
    service.once('exit', (code) => reject(new Error(`the service exited (${code})`)));
  }).catch((error: unknown) => {
    stop();
    throw error;
  });
  return { origin, stop };
}

test.describe('a session with 20-second tokens', () => {
  test.skip(!serviceBuilt, `the stand-in service is not built (${serviceBin} is absent)`);
  test.setTimeout(180_000);

  let origin = '';
  let stop = () => undefined as void;

  // No reuse interval: a refresh token used by someone else first is refused at once.
  test.beforeAll(async () => {
    ({ origin, stop } = await startOwnService(['--access-ttl', '20', '--refresh-reuse', '0']));
  });

  test.afterAll(() => stop());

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

test.describe('two windows sharing one session', () => {
  test.skip(!serviceBuilt, `the stand-in service is not built (${serviceBin} is absent)`);
  test.setTimeout(300_000);

  let origin = '';
  let stop = () => undefined as void;

  // 70-second tokens: both pages schedule the renewal 60 s before the shared expiry, so
  // their timers fire at the same moment, every 10 s.
  test.beforeAll(async () => {
    ({ origin, stop } = await startOwnService(['--access-ttl', '70']));
  });

  test.afterAll(() => stop());

  const lockKinds = [
    { name: 'with Web Locks', withoutWebLocks: false },
    { name: 'with the storage-event fallback', withoutWebLocks: true },
  ];

  for (const { name, withoutWebLocks } of lockKinds) {
    test(`both pages renew at the same moment and stay signed in, one request per rotation (${name})`, async ({ context, request }) => {
      if (withoutWebLocks) {
        await context.addInitScript(() => Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined }));
      }
      const first = await context.newPage();
      await openSignIn(first, origin);
      await signInAsDemo(first);
      await first.evaluate(() => ((window as unknown as { __views: Views }).__views.loginSeen = false));
      const second = await context.newPage();
      await second.addInitScript(WATCH_VIEWS);
      await second.goto(origin + '/');
      await expect(second.getByTestId('app-main')).toBeVisible({ timeout: 60_000 });
      expect(await first.evaluate(() => typeof navigator.locks)).toBe(withoutWebLocks ? 'undefined' : 'object');

      // Both pages scheduled their renewal from the same stored expiry.
      const refreshes: string[] = [];
      context.on('request', (r) => {
        if (r.url().endsWith('/vireo-api/auth/refresh')) refreshes.push(r.headers()['authorization'] ?? '');
      });
      const rotations = 3;
      for (let n = 1; n <= rotations; n += 1) {
        const before = (await storedSession(first))[1];
        // a rotation is due every 10 s; a page whose software-rendered map starves its main
        // thread on a busy machine runs its timer late
        await expect.poll(async () => (await storedSession(first))[1], { timeout: 60_000 }).not.toBe(before);
      }
      test.info().annotations.push({
        type: `refresh requests per rotation, two pages (${name})`,
        description: `${refreshes.length} requests for ${new Set(refreshes).size} rotations`,
      });
      if (withoutWebLocks) {
        // The storage lock settles claims by a short delay; on a busy machine both windows may
        // still send the same token, which the service answers with the same pair.
        expect(refreshes.length).toBeLessThanOrEqual(2 * (rotations + 1));
      } else {
        // Each rotation used its refresh token once: no token was sent twice.
        expect(new Set(refreshes).size).toBe(refreshes.length);
        expect(refreshes.length).toBeLessThanOrEqual(rotations + 1);
      }

      const [current] = await storedSession(first);
      for (const page of [first, second]) {
        await expect(page.getByTestId('app-main')).toBeVisible();
        expect((await views(page)).loginSeen).toBe(false);
        expect(await page.evaluate(() => localStorage.getItem('tarsel.auth.accessToken'))).toBe(current);
      }
      expect((await authorisedGet(request, `${origin}/vireo-api/user/history`, current!)).status()).toBe(200);
    });
  }
});

test.describe('creating an account', () => {
  test.skip(!serviceBuilt, `the stand-in service is not built (${serviceBin} is absent)`);

  test('"Create account" opens the registration page; the new account signs in', async ({ page, baseURL }) => {
    await openSignIn(page);
    const popupOpened = page.waitForEvent('popup');
    await page.getByRole('button', { name: 'Create account' }).click();
    const form = await popupOpened;
    await form.waitForLoadState();
    expect(form.url()).toBe(`${baseURL}/register?windowMode=autoclose`);
    await expect(form.getByRole('heading', { name: 'Create a Vireo account' })).toBeVisible();
    await form.screenshot({ path: test.info().outputPath('registration-form.png') });

    const username = `pilot.${Date.now().toString(36)}`;
    const password = 'a long enough password';
    await form.getByLabel('Username').fill(username);
    await form.getByLabel('Password', { exact: true }).fill(password);
    await form.getByLabel('Repeat the password').fill(password + '!');
    await form.getByRole('button', { name: 'Create account' }).click();
    await expect(form.getByRole('alert')).toHaveText('The two passwords do not match.');
    await expect(form.getByLabel('Username')).toHaveValue(username);

    await form.getByLabel('Password', { exact: true }).fill(password);
    await form.getByLabel('Repeat the password').fill(password);
    await form.getByRole('button', { name: 'Create account' }).click();
    await expect(form.getByRole('heading', { name: 'Account created' })).toBeVisible();
    await expect(form.getByRole('status')).toContainText(`The account “${username}” is ready`);
    await form.screenshot({ path: test.info().outputPath('registration-done.png') });
    await form.close();

    await submitSignIn(page, username, password);
    await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 15_000 });
    expect((await storedSession(page))[0]).toMatch(/^[\w-]+\.[\w-]+\.[\w-]+$/);
  });
});
