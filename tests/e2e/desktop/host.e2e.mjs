// The real desktop host under Xvfb, driven through WebKitWebDriver (see run.sh).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';

const { VIREO_BIN, WEBDRIVER_URL, OPENED_LOG, ARTIFACT_DIR, HOST_EXIT_FILE } = process.env;
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function request(method, path, body) {
  const response = await fetch(WEBDRIVER_URL + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(json.value)}`);
  return json.value;
}

async function waitFor(what, probe, attempts = 600) {
  for (let i = 0; i < attempts; ++i) {
    const value = await probe();
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`gave up waiting for ${what}`);
}

const opened = () => readFileSync(OPENED_LOG, 'utf8').split('\n').filter(Boolean);

describe('desktop host', () => {
  let session;
  const wd = (method, path, body) => request(method, `/session/${session}${path}`, body);
  const run = (script, ...args) => wd('POST', '/execute/sync', { script, args });
  const runAsync = (script, ...args) => wd('POST', '/execute/async', { script, args });
  const element = async (css) => (await wd('POST', '/element', { using: 'css selector', value: css }))[ELEMENT];

  before(async () => {
    await waitFor('the WebDriver server', () => request('GET', '/status').then((s) => s.ready, () => false));
    const created = await request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: VIREO_BIN, args: ['--automation'] } } },
    });
    session = created.sessionId;
    await waitFor('the start page', () => run("return document.readyState === 'complete' && location.href"));
  });

  after(async () => {
    if (session) await wd('DELETE', '').catch(() => {});
  });

  it('opens window "main" at 1900 x 1400 and lets it shrink', async () => {
    assert.deepEqual(await run('return [window.innerWidth, window.innerHeight]'), [1900, 1400]);
    const rect = await wd('GET', '/window/rect');
    assert.equal(rect.width, 1900);
    assert.equal(rect.height, 1400);
    assert.equal(await wd('GET', '/title'), (await run('return document.title')));
    await wd('POST', '/window/rect', { width: 320, height: 240 });
    await waitFor('the smaller window', () => run('return window.innerWidth === 320 && window.innerHeight === 240'));
    await wd('POST', '/window/rect', { width: 1900, height: 1400 });
    await waitFor('the restored window', () => run('return window.innerWidth === 1900 && window.innerHeight === 1400'));
  });

  it('loads the page and everything it uses from the embedded store', async () => {
    assert.equal(await run('return location.href'), 'vireo://app/index.html');
    assert.equal(await run("return !!document.getElementById('boot-splash')"), true);
    const resources = await run(
      "return [...document.querySelectorAll('script[src], link[href], img[src]')].map((e) => e.src || e.href)",
    );
    assert.ok(resources.some((url) => url.endsWith('.js')), JSON.stringify(resources));
    for (const url of resources) assert.match(url, /^vireo:\/\/app\//);
    // The fallback: a path naming no stored file shows the main page.
    const fallback = await runAsync(
      "const done = arguments[0]; fetch('/no/such/page').then(async (r) => done([r.status, r.headers.get('content-type'), (await r.text()).includes('boot-splash')]), (e) => done(String(e)));",
    );
    assert.deepEqual(fallback, [200, 'text/html', true]);
    // The app's origin keeps storage like any secure origin.
    assert.equal(await run("localStorage.setItem('e2e:probe:v1', 'kept'); return localStorage.getItem('e2e:probe:v1')"), 'kept');
    assert.equal(await run('return window.isSecureContext && typeof indexedDB.open'), 'function');
  });

  it('offers the command bridge and refuses commands outside the capability set', async () => {
    assert.equal(await run('return typeof window.__VIREO_HOST__.invoke + typeof window.__VIREO_HOST__.channel'), 'functionfunction');
    const refused = await runAsync(
      "const done = arguments[0]; window.__VIREO_HOST__.invoke('plugin:fs|read_text_file', { path: '/etc/passwd' }).then((v) => done(['resolved', v]), (e) => done(['rejected', String(e && e.message)]));",
    );
    assert.equal(refused[0], 'rejected');
    assert.match(refused[1], /not allowed/);
    // The host keeps running: an allowed command with a callback channel still works.
    const registered = await runAsync(
      "const done = arguments[0]; const host = window.__VIREO_HOST__; const channel = host.channel(() => {}); host.invoke('plugin:app|register_listener', { event: 'back-button', handler: channel }).then((v) => done(['resolved', v, channel.id]), (e) => done(['rejected', String(e && e.message)]));",
    );
    assert.equal(registered[0], 'resolved');
    assert.equal(registered[1], registered[2]);
  });

  it('gives pages of other origins neither the bridge nor a way to forge calls', async () => {
    // The page's policy lets no inline script run in a frame either, so the probe is run
    // inside the sandboxed (opaque-origin) frame by the driver.
    await run(`
      const frame = document.createElement('iframe');
      frame.id = 'other-origin';
      frame.sandbox = 'allow-scripts';
      frame.srcdoc = '<p>another origin</p>';
      document.body.append(frame);`);
    await waitFor('the frame', () => run("const f = document.getElementById('other-origin'); return !!(f && f.contentDocument === null)"));
    await wd('POST', '/frame', { id: { [ELEMENT]: await element('#other-origin') } });
    const probe = await runAsync(`
      const done = arguments[0];
      const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.vireo;
      const report = (forged) => done({ bridge: typeof window.__VIREO_HOST__, forged });
      if (!handler) report('no handler');
      else handler.postMessage(JSON.stringify({ token: 'guess', command: 'plugin:opener|open_url', args: { url: 'https://example.test/forged' } }))
        .then(() => report('resolved'), () => report('rejected'));`);
    await wd('POST', '/frame/parent', {});
    await run("document.getElementById('other-origin').remove()");
    assert.equal(probe.bridge, 'undefined');
    assert.notEqual(probe.forged, 'resolved');
    assert.equal(opened().includes('https://example.test/forged'), false);
  });

  it('runs the page under the recorded security policy: injected inline script does not run', async () => {
    const blocked = await runAsync(`
      const done = arguments[0];
      document.addEventListener('securitypolicyviolation', (e) => done(e.effectiveDirective || e.violatedDirective), { once: true });
      const script = document.createElement('script');
      script.textContent = 'window.__injectedRan = true;';
      document.body.append(script);`);
    assert.match(blocked, /^script-src/);
    assert.equal(await run('return window.__injectedRan === undefined'), true);
  });

  describe('links', () => {
    before(async () => {
      await run(`
        window.__stayMarker = true;
        window.__clicks = [];
        window.addEventListener('click', (e) => {
          const a = e.target.closest && e.target.closest('a');
          window.__clicks.push({ id: a ? a.id : null, prevented: e.defaultPrevented, alt: e.altKey });
        });
        const box = document.createElement('div');
        box.style.cssText = 'position:fixed;left:40px;top:40px;z-index:2147483647;display:flex;flex-direction:column;gap:24px;padding:24px;background:#fff;font:24px sans-serif';
        for (const [id, href, target] of [
          ['blank-https', 'https://example.test/blank', '_blank'],
          ['blank-ftp', 'ftp://example.test/file', '_blank'],
          ['same-https', 'https://example.test/same', null],
          ['blank-sentinel', 'https://example.test/sentinel', '_blank'],
        ]) {
          const a = document.createElement('a');
          a.id = id;
          a.href = href;
          if (target) a.target = target;
          a.textContent = id;
          box.append(a);
        }
        document.body.append(box);`);
    });

    const lastClick = () => run('return window.__clicks[window.__clicks.length - 1]');
    const stayed = async () => {
      assert.equal(await run('return location.href'), 'vireo://app/index.html');
      assert.equal(await run('return window.__stayMarker === true'), true);
    };

    it('sends a left click on a target="_blank" https link to the system browser; the page stays', async () => {
      await wd('POST', `/element/${await element('#blank-https')}/click`, {});
      await waitFor('the opener', () => opened().includes('https://example.test/blank'));
      assert.deepEqual(await lastClick(), { id: 'blank-https', prevented: true, alt: false });
      await stayed();
    });

    it('leaves Alt-clicks and other schemes to the page', async () => {
      const link = { [ELEMENT]: await element('#blank-https') };
      await wd('POST', '/actions', {
        actions: [
          { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: '\uE00A' }, { type: 'pause' }, { type: 'pause' }, { type: 'pause' }, { type: 'keyUp', value: '\uE00A' }] },
          {
            type: 'pointer',
            id: 'mouse',
            parameters: { pointerType: 'mouse' },
            actions: [{ type: 'pause' }, { type: 'pointerMove', origin: link, x: 0, y: 0 }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }, { type: 'pause' }],
          },
        ],
      });
      await wd('DELETE', '/actions');
      assert.deepEqual(await lastClick(), { id: 'blank-https', prevented: false, alt: true });

      await wd('POST', `/element/${await element('#blank-ftp')}/click`, {});
      assert.deepEqual(await lastClick(), { id: 'blank-ftp', prevented: false, alt: false });

      // A later intercepted click proves the opener has had its turn.
      await wd('POST', `/element/${await element('#blank-sentinel')}/click`, {});
      await waitFor('the sentinel', () => opened().includes('https://example.test/sentinel'));
      assert.equal(opened().filter((u) => u === 'https://example.test/blank').length, 1);
      assert.equal(opened().some((u) => u.startsWith('ftp:')), false);
      await stayed();
    });

    it('does not follow a link away from the app inside the window', async () => {
      await wd('POST', `/element/${await element('#same-https')}/click`, {});
      await waitFor('the system browser', () => opened().includes('https://example.test/same'));
      assert.equal((await lastClick()).prevented, false);
      await stayed();
    });
  });

  it('renders the page in the real window (screenshot)', async () => {
    await run("const box = document.querySelector('div[style*=\"2147483647\"]'); if (box) box.remove();");
    const view = join(ARTIFACT_DIR, 'webview.png');
    writeFileSync(view, Buffer.from(await wd('GET', '/screenshot'), 'base64'));
    const screen = join(ARTIFACT_DIR, 'window.png');
    execFileSync('import', ['-window', 'root', screen]);
    const spread = Number(execFileSync('convert', [screen, '-crop', '1900x1400+0+0', '-format', '%[fx:standard_deviation]', 'info:']).toString());
    assert.ok(spread > 0.02, `the window looks blank (colour spread ${spread})`);
  });

  it('ends with status 0 when its window is closed', async () => {
    await wd('DELETE', '/window');
    const status = await waitFor('the host to exit', () => {
      try {
        return readFileSync(HOST_EXIT_FILE, 'utf8').trim();
      } catch {
        return null;
      }
    });
    assert.equal(status, '0');
  });
});
