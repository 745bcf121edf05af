import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { expect, type Page } from '@playwright/test';

const root = fileURLToPath(new URL('../../', import.meta.url));

function demoCredentials(): { user: string; password: string } | null {
  const user = process.env.VIREO_DEMO_USER ?? 'demo';
  if (process.env.VIREO_DEMO_PASSWORD) return { user, password: process.env.VIREO_DEMO_PASSWORD };
  const file = root + '.keys/demo-password';
  return existsSync(file) ? { user, password: readFileSync(file, 'utf8').trim() } : null;
}

/**
 * Stores whether live traffic starts on, unless the test stored its own choice. With it on, every
 * poll hands new data to the map, and a software-rendered map on a busy machine may then never
 * settle for a test that waits on it, or starve the page's own timers.
 */
export async function chooseLiveTraffic(page: Page, on: boolean) {
  await page.addInitScript((traffic) => {
    const key = 'enroute:map:preferences:v1';
    let stored: Record<string, unknown> = {};
    try {
      stored = JSON.parse(localStorage.getItem(key) ?? '{}') ?? {};
    } catch {
      stored = {};
    }
    if (typeof stored.trafficEnabled !== 'boolean') localStorage.setItem(key, JSON.stringify({ version: 1, ...stored, trafficEnabled: traffic }));
  }, on);
}

/**
 * Opens the application signed in, in English and the light theme, past the
 * update show. With the stand-in service behind the page the demo pilot signs
 * in through the real form; when the page is served without a backend the
 * sign-in fails and a locally stored session stands in, which is all the
 * shell needs (it makes no call that a missing backend would turn into a
 * sign-out). `path` is the page's address (the desktop host loads "/index.html").
 * Live traffic starts off unless `liveTraffic` is set (see `chooseLiveTraffic`).
 */
export async function startSignedIn(page: Page, path = '/', { liveTraffic = false } = {}): Promise<'service' | 'stored-session'> {
  await page.addInitScript(() => {
    localStorage.setItem('app:init:playback', '1.7.2');
    localStorage.setItem('app:locale:v1', 'en-US');
    localStorage.setItem('app:theme:v1', 'light');
  });
  await chooseLiveTraffic(page, liveTraffic);
  await page.goto(path);
  await expect(page.getByTestId('login-view')).toBeVisible({ timeout: 15_000 });

  const credentials = demoCredentials();
  if (credentials) {
    await page.getByLabel('Username').fill(credentials.user);
    await page.getByLabel('Password').fill(credentials.password);
    await page.getByRole('button', { name: 'Sign in' }).click();
    const signedIn = page.getByTestId('app-main');
    const refused = page.getByRole('alert').filter({ hasText: /\S/ });
    await expect(signedIn.or(refused).first()).toBeVisible({ timeout: 15_000 });
    if (await signedIn.isVisible()) return 'service';
  }

  await page.evaluate(() => {
    localStorage.setItem('tarsel.auth.accessToken', 'e2e-stored-session');
    localStorage.setItem('tarsel.auth.expiresAt', String(Date.now() + 3_600_000));
  });
  await page.reload();
  await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 15_000 });
  return 'stored-session';
}
