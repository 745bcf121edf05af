// The served map style and every resource it names, rendered by MapLibre in Chromium.
import { expect, test } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { groupLayers, presetGroups } from './fixtures/map-resources-page';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const e2ePort = Number(process.env.VIREO_E2E_PORT ?? 4174);
const mapPort = e2ePort + 17;
const serverBin = process.env.VIREO_MAP_SERVER_BIN ?? path.join(root, 'build/release/service/map/vireo-map-server');
// The navigation database the end-to-end service imported at start.
const navDb = process.env.VIREO_MAP_NAV_DB ?? path.join(root, `build/e2e-service-data-${e2ePort}/vireo.sqlite`);
const token = randomBytes(18).toString('hex');
const base = `http://127.0.0.1:${mapPort}`;

// The page is served under the map server's own origin, as the interface is under the service's.
const fixturePrefix = `${base}/e2e-fixture`;
const fixtureHtml = `<!doctype html><html><head><link rel="stylesheet" href="maplibre-gl.css"></head>
<body style="margin:0"><div id="map" style="width:1100px;height:760px"></div>
<script type="module">import * as maplibregl from './maplibre-gl.mjs'; window.maplibregl = maplibregl;</script></body></html>`;

let server: ChildProcess | undefined;

test.beforeAll(async () => {
  // Loading the basemap and the coast field takes a few seconds, longer on a busy machine.
  test.setTimeout(180_000);
  expect(existsSync(serverBin), `${serverBin} (run make native)`).toBe(true);
  expect(existsSync(navDb), navDb).toBe(true);
  server = spawn(serverBin, [String(mapPort), navDb], {
    cwd: root,
    env: { ...process.env, VIREO_MAP_SERVER_TOKEN: token },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await new Promise<void>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('map server did not start')), 170_000);
    server!.stdout!.on('data', (chunk: Buffer) => {
      if (chunk.toString().includes('listening')) {
        clearTimeout(timer);
        resolve();
      }
    });
    server!.on('exit', (code) => reject(new Error(`map server exited with ${code}`)));
  });
});

test.afterAll(() => {
  server?.kill('SIGTERM');
});

test('the style needs a bearer token; tiles, glyphs and terrain do not', async ({ request }) => {
  expect((await request.get(`${base}/vireo-api/map/maplibre`)).status()).toBe(401);
  const style = await request.get(`${base}/vireo-api/map/maplibre`, { headers: { Authorization: `Bearer ${token}` } });
  expect(style.status()).toBe(200);
  expect((await style.json()).data.version).toBe(8);
  for (const url of [
    '/map-data/tiles/enroute/7/107/52.pbf',
    '/map-data/fonts/Open%20Sans%20Bold,Arial%20Unicode%20MS%20Bold/0-255.pbf',
    '/map-data/terrain/terrarium/9/426/209.png',
  ]) {
    const res = await request.get(`${base}${url}`);
    expect(res.status(), url).toBe(200);
    expect(res.headers()['cache-control'], url).toContain('max-age');
  }
  expect((await request.get(`${base}/map-data/tiles/enroute/30/0/0.pbf`)).status()).toBe(404);
});

for (const preset of Object.keys(presetGroups)) {
  test(`the demo region at zoom 7 in ${preset} shows land, water, airports, airways and labels`, async ({ page }) => {
    await page.setViewportSize({ width: 1100, height: 760 });
    // MapLibre is an ES module that loads its worker next to itself: the page and the
    // package's files are answered from disk under one path of the server's origin.
    await page.route(`${fixturePrefix}/**`, async (route) => {
      const name = new URL(route.request().url()).pathname.split('/').pop() ?? '';
      if (name === 'index.html') return route.fulfill({ contentType: 'text/html', body: fixtureHtml });
      if (!/^maplibre-gl[\w.-]*\.(mjs|css)$/.test(name)) return route.fulfill({ status: 404 });
      return route.fulfill({ path: path.join(root, 'node_modules/maplibre-gl/dist', name) });
    });
    await page.goto(`${fixturePrefix}/index.html`);
    await page.waitForFunction(() => 'maplibregl' in window);
    const imagery: number[] = [];
    page.on('response', (r) => {
      if (r.url().includes('/map-data/imagery/tile/')) imagery.push(r.status());
    });

    const result = await page.evaluate(
      async ({ base, token, visible, groupLayers }) => {
        const ml = (window as unknown as { maplibregl: typeof import('maplibre-gl') }).maplibregl;
        const reply = await fetch(`${base}/vireo-api/map/maplibre`, { headers: { Authorization: `Bearer ${token}` } });
        const style = (await reply.json()).data;
        const shown = new Set(visible.flatMap((g: string) => groupLayers[g] ?? []));
        for (const layer of style.layers) {
          layer.layout = { ...(layer.layout ?? {}), visibility: shown.has(layer.id) ? 'visible' : 'none' };
        }
        const errors: string[] = [];
        const map = new ml.Map({ container: 'map', style, center: [120.6, 31.7], zoom: 7, fadeDuration: 0 });
        map.on('error', (e) => errors.push(String(e.error?.message ?? e)));
        // Simple stand-ins for the program's symbol images.
        map.on('styleimagemissing', (e) => {
          if (map.hasImage(e.id)) return;
          const size = 40;
          const canvas = document.createElement('canvas');
          canvas.width = canvas.height = size;
          const ctx = canvas.getContext('2d')!;
          const sdf = e.id.startsWith('airway.');
          ctx.fillStyle = sdf ? '#000' : e.id.startsWith('airport') ? '#2f6b4f' : e.id.startsWith('vor') ? '#1f3b5b' : '#333';
          if (sdf) ctx.fillRect(0, 0, size, size);
          else {
            ctx.beginPath();
            ctx.arc(size / 2, size / 2, size / 2 - 4, 0, Math.PI * 2);
            ctx.lineWidth = 6;
            ctx.strokeStyle = ctx.fillStyle as string;
            ctx.stroke();
          }
          const data = ctx.getImageData(0, 0, size, size);
          map.addImage(e.id, { width: size, height: size, data: new Uint8Array(data.data.buffer) }, { sdf });
        });
        await new Promise<void>((resolve) => map.once('idle', () => resolve()));
        const count = (layers: string[]) =>
          map.queryRenderedFeatures({ layers: layers.filter((id) => map.getLayer(id)) }).length;
        return {
          errors,
          airports: count(['efb-airports']),
          airways: count(['efb-airways']),
          water: count(['water']),
          labels: count(['efb-airports', 'efb-airways-label', 'efb-vors', 'efb-fir-uir-label', 'efb-controlled-airspace-label']),
        };
      },
      { base, token, visible: presetGroups[preset], groupLayers },
    );
    await page.screenshot({ path: path.join(root, `build/map-screens/map-resources-${preset}.png`) });

    expect(result.errors).toEqual([]);
    expect(result.airports).toBeGreaterThan(0);
    expect(result.airways).toBeGreaterThan(0);
    expect(result.labels).toBeGreaterThan(0);
    if (preset === 'satellite') {
      expect(imagery.length).toBeGreaterThan(0);
      expect(imagery.every((s) => s === 200)).toBe(true);
    } else {
      expect(result.water).toBeGreaterThan(0);
    }
  });
}
