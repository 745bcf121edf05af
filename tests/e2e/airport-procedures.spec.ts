// The procedure tab and its map overlay against the real service: ZSPD's procedures grouped by
// fix, drawn over the dimmed map, selected from a row or a line without moving the map, and the
// timings of a kind change and a selection on the busiest runway (recorded, not asserted).
import { mkdirSync, writeFileSync } from 'node:fs';
import { expect, test, type Locator, type Page, type Response } from '@playwright/test';
import { openAirport, openSignedIn } from './airportPanel';
import { waitForMapIdle } from './liveMap';

const screens = 'build/airport-procedures-screens';
mkdirSync(screens, { recursive: true });

const texts = {
  'en-US': { mainNav: 'Main navigation', airports: 'Airports', proc: 'Proc', runway: 'Runway', track: 'Track', transition: 'Transition · ', departure: 'Departure · ' },
  'ja-JP': { mainNav: 'メインナビゲーション', airports: '空港', proc: '手順', runway: '滑走路', track: '経路', transition: 'トランジション · ', departure: '出発 · ' },
} as const;

type Kind = 'SID' | 'STAR' | 'APP';
interface Transition { transition_identifier?: string | null }
interface Procedure { procedure_identifier: string; transitions?: Transition[] | null }
interface RunwaySet { sids?: Procedure[]; stars?: Procedure[]; apps?: Procedure[] }

const valid = (t: Transition) => !['', 'N/A'].includes((t.transition_identifier ?? '').trim().toUpperCase());

/** How many entries the overlay must draw for a kind: SIDs per valid transition, the others per transition; one without. */
function entryCount(set: RunwaySet, kind: Kind): number {
  const list = (kind === 'SID' ? set.sids : kind === 'STAR' ? set.stars : set.apps) ?? [];
  return list.reduce((n, p) => n + Math.max(1, (p.transitions ?? []).filter(kind === 'SID' ? valid : () => true).length), 0);
}

interface OverlayLine { kind: string; procedureId: string; lineOpacity?: number; isDashed?: boolean; color?: string }

/** What the overlay has placed on the live map, and where the camera is. */
async function overlay(page: Page) {
  return page.evaluate(async () => {
    type Src = { getData(): Promise<{ features: { properties: OverlayLine }[] }> };
    type LiveMap = {
      getSource(id: string): Src | undefined;
      getLayer(id: string): unknown;
      getCenter(): { lng: number; lat: number };
      getZoom(): number;
      isMoving(): boolean;
    };
    const map = (window as unknown as { __vireoEnrouteMap: LiveMap }).__vireoEnrouteMap;
    const source = map.getSource('ts-airport-procedures');
    const features = source ? (await source.getData()).features.map((f) => f.properties) : [];
    const c = map.getCenter();
    return { dimmed: Boolean(map.getLayer('ts-airport-procedures-dim-fill')), features, camera: [c.lng, c.lat, map.getZoom()], moving: map.isMoving() };
  });
}

const drawnIds = (features: OverlayLine[]) => [...new Set(features.filter((f) => f.kind === 'procedure-line').map((f) => f.procedureId))];

/** Waits until the camera has stopped (the fit animates for 650 ms). */
async function settled(page: Page) {
  await expect.poll(async () => (await overlay(page)).moving, { timeout: 10_000 }).toBe(false);
  await waitForMapIdle(page);
}

/**
 * Runs `act` in the page and resolves with the milliseconds until the overlay data satisfies
 * `done` and the map has painted it.
 */
async function timeUntilPainted(page: Page, act: string, done: 'kind' | 'faded', value: string): Promise<number> {
  return page.evaluate(
    async ({ act, done, value }) => {
      type LiveMap = {
        getSource(id: string): { getData(): Promise<{ features: { properties: OverlayLine }[] }> } | undefined;
        once(event: string, f: () => void): void;
        triggerRepaint(): void;
      };
      const map = (window as unknown as { __vireoEnrouteMap: LiveMap }).__vireoEnrouteMap;
      const start = performance.now();
      (document.querySelector(act) as HTMLElement).click();
      const ready = async () => {
        const source = map.getSource('ts-airport-procedures');
        if (!source) return false;
        const features = (await source.getData()).features.map((f) => f.properties);
        if (done === 'kind') return features.some((f) => f.procedureId.startsWith(`${value}:`)) && features.every((f) => f.procedureId.startsWith(`${value}:`));
        return features.some((f) => f.procedureId === value && f.lineOpacity === 0.78);
      };
      while (!(await ready())) await new Promise((r) => requestAnimationFrame(r));
      await new Promise<void>((resolve) => {
        map.once('render', () => resolve());
        map.triggerRepaint();
      });
      return performance.now() - start;
    },
    { act, done, value },
  );
}

async function openProcedures(page: Page, locale: keyof typeof texts): Promise<{ panel: Locator; runways: Record<string, RunwaySet> }> {
  const t = texts[locale];
  const panel = await openAirport(page, 'ZSPD', t);
  const reply: Promise<Response> = page.waitForResponse((r) => r.url().includes('/airport/ZSPD/procedures'));
  await panel.getByRole('tab', { name: t.proc }).click();
  const body = (await (await reply).json()) as { data: { runways: Record<string, RunwaySet> } };
  return { panel, runways: body.data.runways };
}

function busiestRunway(runways: Record<string, RunwaySet>): string {
  const total = (key: string) => (['SID', 'STAR', 'APP'] as const).reduce((n, k) => n + entryCount(runways[key], k), 0);
  return Object.keys(runways).sort((a, b) => total(b) - total(a) || a.localeCompare(b))[0];
}

test.describe('airport procedures', () => {
  test('ZSPD: SIDs grouped by fix and drawn, selection from a row and a line, STAR and APP complete', async ({ page }) => {
    test.setTimeout(180_000);
    await page.setViewportSize({ width: 1280, height: 800 });
    await openSignedIn(page, { mapDebug: true });
    const t = texts['en-US'];
    const { panel, runways } = await openProcedures(page, 'en-US');
    const runway = busiestRunway(runways);
    const set = runways[runway];
    const timings: Record<string, number> = {};

    await test.step('the busiest runway’s SIDs, grouped by fix', async () => {
      await panel.getByRole('combobox', { name: t.runway }).selectOption(runway);
      const groups = panel.locator('.ts-airport-group');
      await expect(groups.first()).toBeVisible({ timeout: 15_000 });
      expect(entryCount(set, 'SID')).toBeGreaterThan(1);
      let rows = 0;
      for (const group of await groups.all()) {
        const title = (await group.locator('.ts-airport-group-title').textContent())!.trim();
        for (const row of await group.locator('.ts-procedure-row').all()) {
          rows += 1;
          const subtitle = (await row.locator('.ts-procedure-row-sub').textContent()) ?? '';
          if (subtitle.startsWith(t.transition)) {
            expect(subtitle.slice(t.transition.length)).toBe(title);
          } else {
            // A SID without transitions sits under the last fix it flies to.
            await row.getByRole('button', { name: t.track }).click();
            const legs = ((await row.locator('.ts-procedure-legs').textContent()) ?? '').split(' → ');
            expect(legs[legs.length - 1]).toBe(title);
          }
        }
      }
      expect(rows).toBe(entryCount(set, 'SID'));
    });

    await test.step('every SID drawn over the dimmed map, the map fitted to them', async () => {
      await expect.poll(async () => drawnIds((await overlay(page)).features).length, { timeout: 20_000 }).toBe(entryCount(set, 'SID'));
      await settled(page);
      const state = await overlay(page);
      expect(state.dimmed).toBe(true);
      expect(drawnIds(state.features).every((id) => id.startsWith(`SID:${runway}:`))).toBe(true);
      await page.screenshot({ path: `${screens}/zspd-sid-en-US-light.png` });
    });

    await test.step('selecting a row fades the others and keeps the camera', async () => {
      const before = (await overlay(page)).camera;
      const ids = drawnIds((await overlay(page)).features);
      const chosen = ids[ids.length - 1];
      timings.selectionToRepaintMs = await timeUntilPainted(page, `li[data-procedure-id="${chosen}"] .ts-procedure-row-select`, 'faded', chosen);
      const state = await overlay(page);
      for (const f of state.features.filter((x) => x.kind === 'procedure-line')) {
        expect(f.lineOpacity).toBe(f.procedureId === chosen ? 0.78 : 0.06);
      }
      expect(state.features.filter((f) => f.kind === 'procedure-label').map((f) => f.procedureId)).toEqual([chosen]);
      await settled(page);
      expect((await overlay(page)).camera).toEqual(before);
      await page.screenshot({ path: `${screens}/zspd-sid-selected-en-US-light.png` });
    });

    await test.step('clicking a line selects its procedure', async () => {
      const target = await page.evaluate(() => {
        type LiveMap = {
          queryRenderedFeatures(options: { layers: string[] }): { properties: OverlayLine; geometry: { coordinates: [number, number][] } }[];
          project(p: [number, number]): { x: number; y: number };
          getCanvas(): HTMLCanvasElement;
        };
        const map = (window as unknown as { __vireoEnrouteMap: LiveMap }).__vireoEnrouteMap;
        const selected = document.querySelector('.ts-procedure-row.is-selected')?.getAttribute('data-procedure-id');
        const line = map.queryRenderedFeatures({ layers: ['ts-airport-procedures-line-solid'] }).find((f) => f.properties.procedureId !== selected && f.geometry.coordinates.length >= 2);
        if (!line) return null;
        const [a, b] = line.geometry.coordinates;
        const p = map.project([(a[0] + b[0]) / 2, (a[1] + b[1]) / 2]);
        const box = map.getCanvas().getBoundingClientRect();
        const hit = (map as unknown as { queryRenderedFeatures(p: [number, number], o: { layers: string[] }): { properties: OverlayLine }[] })
          .queryRenderedFeatures([p.x, p.y], { layers: ['ts-airport-procedures-line-solid', 'ts-airport-procedures-line-dash', 'ts-airport-procedures-labels'] })[0];
        return { x: box.left + p.x, y: box.top + p.y, id: hit?.properties.procedureId ?? null };
      });
      expect(target?.id).toBeTruthy();
      const before = (await overlay(page)).camera;
      await page.mouse.click(target!.x, target!.y);
      await expect(panel.locator('.ts-procedure-row.is-selected')).toHaveAttribute('data-procedure-id', target!.id!);
      await settled(page);
      expect((await overlay(page)).camera).toEqual(before);
    });

    await test.step('STAR and APP draw every entry', async () => {
      for (const kind of ['STAR', 'APP'] as const) {
        const button = `.ts-procedure-kind.is-${kind.toLowerCase()}`;
        timings[`kind${kind}ToDrawnMs`] = await timeUntilPainted(page, button, 'kind', kind);
        await expect.poll(async () => drawnIds((await overlay(page)).features).length, { timeout: 20_000 }).toBe(entryCount(set, kind));
        await settled(page);
        await page.screenshot({ path: `${screens}/zspd-${kind.toLowerCase()}-en-US-light.png` });
      }
      // With an approach selected its missed approach shows, dashed.
      const dashedBefore = (await overlay(page)).features.filter((f) => f.isDashed).length;
      expect(dashedBefore).toBe(0);
      const first = await panel.locator('.ts-procedure-row').first().getAttribute('data-procedure-id');
      await panel.locator('.ts-procedure-row').first().locator('.ts-procedure-row-select').click();
      await expect.poll(async () => (await overlay(page)).features.some((f) => f.isDashed && f.procedureId === first), { timeout: 10_000 }).toBe(true);
      await page.screenshot({ path: `${screens}/zspd-app-selected-en-US-light.png` });
    });

    await test.step('kind change back to SID (paths kept from before)', async () => {
      timings.kindSIDAgainToDrawnMs = await timeUntilPainted(page, '.ts-procedure-kind.is-sid', 'kind', 'SID');
    });

    writeFileSync(`${screens}/timings.json`, `${JSON.stringify({ runway, entries: { SID: entryCount(set, 'SID'), STAR: entryCount(set, 'STAR'), APP: entryCount(set, 'APP') }, ...timings }, null, 2)}\n`);
    test.info().annotations.push({ type: 'timings', description: JSON.stringify({ runway, ...timings }) });
  });

  test('ZSPD procedures in Japanese on the dark map', async ({ page }) => {
    test.setTimeout(120_000);
    await page.setViewportSize({ width: 1280, height: 800 });
    await openSignedIn(page, { locale: 'ja-JP', theme: 'dark', mapDebug: true });
    const { panel, runways } = await openProcedures(page, 'ja-JP');
    const runway = busiestRunway(runways);
    await panel.getByRole('combobox', { name: texts['ja-JP'].runway }).selectOption(runway);
    await expect(panel.locator('.ts-procedure-row').first()).toBeVisible({ timeout: 15_000 });
    await expect(panel.locator('.ts-procedure-row-sub').first()).toContainText(/トランジション · |出発 · /);
    await expect.poll(async () => drawnIds((await overlay(page)).features).length, { timeout: 20_000 }).toBe(entryCount(runways[runway], 'SID'));
    await settled(page);
    await expect(panel).not.toContainText(/undefined|NaN|airports\.procedure/);
    await page.screenshot({ path: `${screens}/zspd-sid-ja-JP-dark.png` });
  });
});
