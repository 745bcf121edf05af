import { execFileSync } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { booleanPointInPolygon, circle } from '@turf/turf';
import { expect, test, type Page, type Response } from '@playwright/test';
import type { Map as MapLibreMap } from 'maplibre-gl';
import { startSignedIn } from './shellSession';

type Live = { __vireoEnrouteMap: MapLibreMap };

const SHOTS = process.env.VIREO_SHOTS_DIR ?? 'build/traffic-screens';
const port = Number(process.env.VIREO_E2E_PORT ?? 4174);

type Pilot = { callsign: string; cid: number; latitude: number; longitude: number; altitude: number; groundspeed: number };
type Controller = { callsign: string; facility: number; latitude: number; longitude: number; visual_range: number };
type OnlineList = { flights: Pilot[]; controllers: Controller[] };
type Row = { icao: string; geojson: { features: { geometry: GeoJSON.Polygon | GeoJSON.MultiPolygon }[] } };

const isList = (r: Response) => r.url().includes('/Map/GetOnlineList') && r.status() === 200;

async function openTrafficMap(page: Page) {
  await page.addInitScript(() => {
    localStorage.setItem('debug:enroute-map', '1');
    localStorage.setItem('enroute:basemap:view', JSON.stringify({ center: [119.5, 35.5], zoom: 4.6 }));
  });
  const first = page.waitForResponse(isList, { timeout: 60_000 });
  await startSignedIn(page, '/', { liveTraffic: true });
  await expect(page.getByTestId('enroute-toolbar')).toBeVisible({ timeout: 30_000 });
  return (await (await first).json()) as OnlineList;
}

const sourceData = (page: Page, id: string) =>
  page.evaluate((source) => {
    const s = (window as unknown as Live).__vireoEnrouteMap.getSource(source) as unknown as { serialize(): { data: GeoJSON.FeatureCollection } } | undefined;
    return s ? s.serialize().data : null;
  }, id);

/** The pilots of a list that the most local staffed sector containing them is `id`. */
function countFor(id: string, list: OnlineList, rows: Row[]): number {
  const rank = (type: string) => ['GND', 'APN', 'TWR', 'APP', 'CTR', 'FSS'].indexOf(type);
  const online = new Set(list.controllers.map((c) => c.callsign));
  const sectors: { id: string; rank: number; shape: GeoJSON.Polygon | GeoJSON.MultiPolygon }[] = [];
  for (const r of rows) if (online.has(r.icao)) sectors.push({ id: r.icao, rank: rank(r.icao.split('_').pop()!), shape: r.geojson.features[0].geometry });
  const defaults: Record<string, number> = { TWR: 5, GND: 1, APN: 1.5 };
  for (const c of list.controllers) {
    const suffix = c.callsign.split('_').pop()!;
    const type = suffix === 'DEL' ? 'GND' : suffix;
    if (!(type in defaults) || sectors.some((s) => s.id === c.callsign)) continue;
    const radius = c.visual_range > 0 ? c.visual_range : defaults[type];
    sectors.push({ id: c.callsign, rank: rank(type), shape: circle([c.longitude, c.latitude], radius, { steps: 36, units: 'nauticalmiles' }).geometry });
  }
  let count = 0;
  for (const p of list.flights) {
    let best: (typeof sectors)[number] | null = null;
    for (const s of sectors) if ((!best || s.rank < best.rank) && booleanPointInPolygon([p.longitude, p.latitude], s.shape)) best = s;
    if (best?.id === id) count += 1;
  }
  return count;
}

test.describe('online traffic over the simulated network', () => {
  test.use({ viewport: { width: 1280, height: 800 } });

  test('traffic moves, its card opens and detaches, the demo pilot is the ownship, a staffed centre is drawn and counted, a new sector version arrives', async ({ page, request }) => {
    test.setTimeout(300_000);
    mkdirSync(SHOTS, { recursive: true });
    const list = await openTrafficMap(page);
    await expect.poll(async () => (await sourceData(page, 'ts-ownship-pilots'))?.features.length ?? 0, { timeout: 30_000 }).toBeGreaterThan(0);

    await test.step('traffic moves between two refreshes', async () => {
      const drawn = await sourceData(page, 'ts-ownship-pilots');
      expect(drawn?.features.length).toBe(list.flights.length);
      const next = page.waitForResponse(isList, { timeout: 30_000 });
      await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Traffic' }).click();
      // The demo pilot flies as this account, so the panel opens on it.
      await expect(page.getByRole('tab', { name: 'OwnShip' })).toHaveAttribute('aria-selected', 'true');
      await page.getByTestId('ownship-view').getByRole('button', { name: 'Refresh' }).first().click();
      const later = (await (await next).json()) as OnlineList;
      const moving = list.flights.find((p) => p.groundspeed > 200)!;
      const after = later.flights.find((p) => p.callsign === moving.callsign)!;
      expect([after.latitude, after.longitude]).not.toEqual([moving.latitude, moving.longitude]);
      const drawnAt = async () =>
        ((await sourceData(page, 'ts-ownship-pilots'))?.features.find((f) => f.properties?.callsign === moving.callsign)?.geometry as GeoJSON.Point)
          ?.coordinates;
      // The map follows the service: the drawn aircraft leaves where the first list had it.
      await expect.poll(drawnAt, { timeout: 30_000 }).not.toEqual([moving.longitude, moving.latitude]);
      const moved = (await drawnAt())!;
      expect(Math.hypot(moved[0] - moving.longitude, moved[1] - moving.latitude)).toBeLessThan(1);
      await page.screenshot({ path: `${SHOTS}/traffic.png` });
    });

    await test.step('the ownship view shows the demo pilot', async () => {
      const view = page.getByTestId('ownship-view');
      await expect(view).toBeVisible();
      const callsign = await view.getAttribute('data-callsign');
      const latest = (await (await request.get('/Map/GetOnlineList')).json()) as OnlineList;
      const own = latest.flights.find((p) => p.callsign === callsign)!;
      expect(own.cid).toBeLessThan(1_000_000); // the demo account's id; every other pilot has a network id
      await expect(view).toContainText('FSD');
    });

    await test.step('a click opens the card with details and a coloured track; a drag detaches it', async () => {
      const latest = (await (await request.get('/Map/GetOnlineList')).json()) as OnlineList;
      // An airborne aircraft drawn in the open part of the view, clear of the panel.
      const drawnNow = (await sourceData(page, 'ts-ownship-pilots'))!.features.filter((f) => Number(f.properties?.groundspeed) > 200);
      const points = await page.evaluate(
        (coords) => coords.map((c) => (window as unknown as Live).__vireoEnrouteMap.project(c as [number, number])),
        drawnNow.map((f) => (f.geometry as GeoJSON.Point).coordinates),
      );
      const point = points.find((p) => p.x > 460 && p.x < 1200 && p.y > 80 && p.y < 600);
      expect(point, 'an airborne aircraft in view').toBeTruthy();
      const canvas = await page.locator('.maplibregl-canvas').boundingBox();
      await page.mouse.click(canvas!.x + point!.x, canvas!.y + point!.y);
      // Traffic is dense here: the card is that of the aircraft drawn on top at the point.
      const card = page.locator('.ts-traffic-card');
      await expect(card).toBeVisible();
      const callsign = (await card.getAttribute('data-callsign'))!;
      const pilot = latest.flights.find((p) => p.callsign === callsign)!;
      await expect(card).toContainText(`CID ${pilot.cid}`);
      await expect(card.getByRole('link', { name: 'Open in Driftmark' })).toHaveAttribute('href', new RegExp(`track=${callsign}$`));
      const page2 = await request.get(`/online-map/?track=${callsign}`);
      expect(page2.status()).toBe(200);
      await expect.poll(async () => (await sourceData(page, 'ts-ownship-track'))?.features.length ?? 0, { timeout: 30_000 }).toBeGreaterThan(3);
      const colours = new Set((await sourceData(page, 'ts-ownship-track'))!.features.map((f) => f.properties?.color));
      expect(colours.size).toBeGreaterThan(1); // climbing through altitude bands
      await page.screenshot({ path: `${SHOTS}/card.png` });

      const box = (await card.locator('.ts-traffic-card__callsign').boundingBox())!;
      await page.mouse.move(box.x + 10, box.y + 5);
      await page.mouse.down();
      await page.mouse.move(box.x + 90, box.y + 85, { steps: 5 });
      await page.mouse.up();
      await expect(card).toHaveClass(/is-detached/);
      await expect(page.locator('.ts-traffic-card-leader line')).toHaveAttribute('stroke-dasharray', '5 4');
      await page.screenshot({ path: `${SHOTS}/card-detached.png` });
    });

    await test.step('a staffed demo centre is drawn blue and listed with its count and load level', async () => {
      const rows = (await (await request.get('/efb/public-navdata/app.json')).json()) as Row[];
      const sectors = await sourceData(page, 'ts-atc-sectors');
      expect(sectors?.features.map((f) => f.properties?.sectorId)).toEqual(expect.arrayContaining(['ZSHA_CTR', 'ZBPE_CTR']));
      expect(await page.evaluate(() => (window as unknown as Live).__vireoEnrouteMap.getPaintProperty('ts-atc-sector-fill-ctr', 'fill-color'))).toBe('#2563EB');
      await page.getByRole('tab', { name: 'ATC' }).click();
      const applied = page.waitForResponse(isList);
      await page.getByRole('tab', { name: 'OwnShip' }).click();
      await page.getByTestId('ownship-view').getByRole('button', { name: 'Refresh' }).first().click();
      const shown = (await (await applied).json()) as OnlineList;
      await page.getByRole('tab', { name: 'ATC' }).click();
      await page.locator('.ts-atc-row[data-callsign="ZSHA_CTR"]').click();
      const load = page.getByTestId('atc-load');
      const expected = countFor('ZSHA_CTR', shown, rows);
      await expect(load).toHaveAttribute('data-count', String(expected));
      const level = expected >= 16 ? 'critical' : expected >= 9 ? 'high' : expected >= 4 ? 'medium' : expected >= 1 ? 'low' : 'idle';
      await expect(load).toHaveAttribute('data-load', level);
      await page.screenshot({ path: `${SHOTS}/sectors.png` });
    });

    await test.step('a published sector version arrives after reload', async () => {
      const before = (await (await request.get('/efb/public-navdata/version.json')).json()) as { version_id: string };
      const out = execFileSync('build/release/service/vireo-service', ['traffic', 'publish', '--data-dir', `build/e2e-service-data-${port}`], { encoding: 'utf8' });
      const published = JSON.parse(out) as { version_id: string };
      expect(published.version_id).not.toBe(before.version_id);
      await page.reload();
      await expect(page.getByTestId('app-main')).toBeVisible({ timeout: 30_000 });
      await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('button', { name: 'Profile' }).click();
      const section = page.getByRole('button', { name: 'Navigation data' });
      await section.click();
      await expect(section).toHaveAttribute('aria-expanded', 'true');
      await expect(page.getByTestId('sector-version')).toContainText(`Version ${published.version_id}`);
      await expect(page.getByTestId('airac-timeline')).toBeVisible();
      await page.screenshot({ path: `${SHOTS}/settings-navdata.png` });
    });
  });
});
