// Airport weather and runway wind against the real service: an imported ZSPD METAR and TAF
// on the WX and RWY tabs in English and Japanese, and generated weather at ZSSS.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { expect, test, type Locator, type Page } from '@playwright/test';
import { startSignedIn } from './shellSession';

const screens = 'build/airport-weather-screens';
mkdirSync(screens, { recursive: true });
const port = Number(process.env.VIREO_E2E_PORT ?? 4174);
const serviceBin = process.env.VIREO_SERVICE_BIN ?? 'build/release/service/vireo-service';

const texts = {
  'en-US': { mainNav: 'Main navigation', airports: 'Airports', wx: 'WX', rwy: 'RWY', banner: 'MVFR · Marginal VFR', favoured: 'Favoured' },
  'ja-JP': { mainNav: 'メインナビゲーション', airports: '空港', wx: '気象', rwy: '滑走路', banner: 'MVFR · 限界VFR', favoured: '推奨' },
} as const;

/** Day, hour and minute of a UTC time as two-digit groups. */
function groups(date: Date) {
  const two = (n: number) => String(n).padStart(2, '0');
  return { day: two(date.getUTCDate()), hour: two(date.getUTCHours()), minute: two(date.getUTCMinutes()) };
}

/** A METAR stamped this minute and a TAF issued this hour, valid for 24 hours, with a TEMPO thunderstorm. */
function zspdReports(now = new Date()): string {
  const obs = groups(now);
  const hour = new Date(Math.floor(now.getTime() / 3_600_000) * 3_600_000);
  const at = (hours: number) => groups(new Date(hour.getTime() + hours * 3_600_000));
  const span = (from: number, to: number) => `${at(from).day}${at(from).hour}/${at(to).day}${at(to).hour}`;
  return [
    `METAR ZSPD ${obs.day}${obs.hour}${obs.minute}Z 34018KT 6000 -RA BKN030 18/12 Q1008 NOSIG`,
    `TAF ZSPD ${at(0).day}${at(0).hour}00Z ${span(0, 24)} 34018KT 9999 SCT030 TEMPO ${span(2, 6)} TSRA BKN015CB`,
  ].join('\n');
}

function importZspdWeather() {
  const file = `build/e2e-zspd-weather-${port}.txt`;
  writeFileSync(file, `${zspdReports()}\n`);
  execFileSync(serviceBin, ['weather', 'import', file, '--data-dir', `build/e2e-service-data-${port}`], { stdio: 'pipe' });
}

async function openSignedIn(page: Page, prefs: { locale?: string; theme?: string } = {}) {
  await page.goto('/');
  await expect(page.getByTestId('login-view').or(page.getByTestId('app-main'))).toBeVisible({ timeout: 120_000 });
  expect(await startSignedIn(page)).toBe('service');
  if (prefs.locale || prefs.theme) {
    await page.addInitScript((p) => {
      if (p.locale) localStorage.setItem('app:locale:v1', p.locale);
      if (p.theme) localStorage.setItem('app:theme:v1', p.theme);
    }, prefs);
    await page.reload();
  }
  await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 30_000 });
  await expect(page.locator('#boot-splash')).toHaveCount(0, { timeout: 30_000 });
}

async function openAirport(page: Page, icao: string, t: (typeof texts)[keyof typeof texts]): Promise<Locator> {
  await page.getByRole('navigation', { name: t.mainNav }).getByRole('button', { name: t.airports, exact: true }).click();
  const airportsLabel = t.airports;
  const panel = page.getByRole('complementary', { name: airportsLabel, exact: true });
  await panel.getByRole('searchbox').fill(icao);
  await expect(panel.getByRole('list').first().getByRole('button').first()).toContainText(icao, { timeout: 15_000 });
  await panel.getByRole('searchbox').press('Enter');
  return panel;
}

/** Runway ends whose wind row carries the favoured tag. */
async function favouredEnds(panel: Locator, tag: string): Promise<string[]> {
  const rows = panel.locator('.ts-runway-card-wind');
  await expect(rows.first()).toBeVisible({ timeout: 15_000 });
  const ends: string[] = [];
  for (const row of await rows.all()) {
    if ((await row.textContent())?.includes(tag)) ends.push((await row.getAttribute('data-runway')) ?? '');
  }
  return ends;
}


test.describe('airport weather', () => {
  test.beforeAll(() => importZspdWeather());

  for (const [locale, theme] of [['en-US', 'light'], ['en-US', 'dark'], ['ja-JP', 'light']] as const) {
    test(`ZSPD imported weather on WX and RWY (${locale}, ${theme})`, async ({ page }) => {
      test.setTimeout(120_000);
      await page.setViewportSize({ width: 1280, height: 1000 });
      const t = texts[locale];
      await openSignedIn(page, { locale, theme });
      const panel = await openAirport(page, 'ZSPD', t);

      await panel.getByRole('tab', { name: t.wx }).click();
      const metar = panel.getByRole('region', { name: 'METAR' });
      await expect(metar).toBeVisible({ timeout: 15_000 });
      await expect(metar.locator('.ts-weather-banner')).toHaveText(t.banner);
      const values = await metar.locator('.ts-weather-field dd').allTextContents();
      expect(values).toEqual(['18 °C', '12 °C', '340°', '18 kt', '6 km', '1008 hPa']);
      await expect(metar.locator('.ts-weather-raw')).toContainText('ZSPD');
      await expect(metar.locator('.ts-weather-raw')).toContainText('34018KT');
      const tempo = panel.getByRole('region', { name: 'TAF' }).getByRole('listitem').filter({ hasText: 'TEMPO' });
      await expect(tempo).toHaveCount(1);
      await expect(tempo).toContainText('TSRA');
      await expect(panel).not.toContainText(/undefined|NaN/);
      await page.screenshot({ path: `${screens}/zspd-wx-${locale}-${theme}.png` });

      await panel.getByRole('tab', { name: t.rwy }).click();
      const favoured = await favouredEnds(panel, t.favoured);
      // 33 lies 10° off 34/35 and counts as their parallel; the ends facing away never do.
      expect(favoured).toEqual(expect.arrayContaining(['RW34R', 'RW34L', 'RW35R', 'RW35L']));
      for (const end of favoured) expect(end).toMatch(/^RW3[345][LRC]?$/);
      for (const row of await panel.locator('.ts-runway-card-wind').all()) {
        const end = (await row.getAttribute('data-runway')) ?? '';
        if (/^RW1[567]/.test(end)) await expect(row).not.toContainText(t.favoured);
      }
      await expect(panel.locator('.ts-runway-briefing')).toContainText('340°');
      await page.screenshot({ path: `${screens}/zspd-rwy-${locale}-${theme}.png` });
    });
  }

  test('on generated weather at ZSSS the favoured end faces the wind', async ({ page }) => {
    test.setTimeout(120_000);
    await page.setViewportSize({ width: 1280, height: 1000 });
    await openSignedIn(page);
    const panel = await openAirport(page, 'ZSSS', texts['en-US']);
    await panel.getByRole('tab', { name: 'WX' }).click();
    const metar = panel.getByRole('region', { name: 'METAR' });
    await expect(metar).toBeVisible({ timeout: 15_000 });
    const direction = (await metar.locator('[data-field="windDirection"] dd').textContent()) ?? '';
    const speed = Number.parseFloat((await metar.locator('[data-field="windSpeed"] dd').textContent()) ?? '');

    await panel.getByRole('tab', { name: 'RWY' }).click();
    await expect(panel.locator('.ts-runway-card').first()).toBeVisible();
    const wind = /^(\d+)°$/.exec(direction);
    if (!wind || !(speed > 0)) {
      // Variable or calm wind favours no runway.
      await expect(panel.locator('.ts-runway-card-wind')).toHaveCount(0);
      return;
    }
    const favoured = await favouredEnds(panel, 'Favoured');
    expect(favoured.length).toBeGreaterThan(0);
    for (const end of favoured) {
      const row = panel.locator(`.ts-runway-card-wind[data-runway="${end}"]`);
      await expect(row).toContainText('Headwind');
      // The end's bearing lies within 90° of the wind it takes off into.
      const bearing = Number.parseFloat(
        (await panel.locator('.ts-runway-card-end', { hasText: end }).locator('.ts-runway-card-bearing').first().textContent()) ?? '',
      );
      const off = Math.abs(((Number(wind[1]) - bearing + 540) % 360) - 180);
      expect(off).toBeLessThan(90);
    }
    await page.screenshot({ path: `${screens}/zsss-rwy-generated.png` });
  });
});
