#!/usr/bin/env node
// Start-up timings inside the desktop host (WebKitGTK) under Xvfb, driven through
// WebKitWebDriver: navigation to the splash's first paint and to its removal,
// median of N runs (automation sessions keep no storage, so each run is a first
// start with the playback hand-off). Run it inside a display, e.g.:
//   xvfb-run -a node scripts/measure-boot-host.mjs build/release/host/vireo [runs]
import { spawn } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';

const binary = process.argv[2] ?? 'build/release/host/vireo';
const runs = Number(process.argv[3] ?? 5);
const port = 4455;
const base = `http://127.0.0.1:${port}`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function call(method, path, body) {
  const res = await fetch(base + path, { method, headers: { 'content-type': 'application/json' }, body: body ? JSON.stringify(body) : undefined });
  const json = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
  return json.value;
}

const driver = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
try {
  for (let i = 0; i < 50; i++) {
    try {
      await call('GET', '/status');
      break;
    } catch {
      await sleep(100);
    }
  }
  const samples = [];
  for (let i = 0; i < runs; i++) {
    const session = await call('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation'] } } },
    });
    const id = session.sessionId;
    let t = null;
    for (let k = 0; k < 200 && !t; k++) {
      await sleep(100);
      t = await call('POST', `/session/${id}/execute/sync`, {
        script: `const removed = performance.getEntriesByName('ts-boot-splash-removed')[0];
          if (!removed) return null;
          const paint = performance.getEntriesByType('paint').find((p) => p.name === 'first-contentful-paint');
          return { firstPaint: paint ? paint.startTime : null, removed: removed.startTime, url: location.href,
            playback: document.querySelector('[data-testid="boot-playback"]') !== null };`,
        args: [],
      }).catch(() => null);
    }
    await call('DELETE', `/session/${id}`).catch(() => {});
    console.error(`run ${i + 1}:`, JSON.stringify(t));
    if (!t) throw new Error('the splash was never removed');
    samples.push(t);
  }
  for (const playback of [false, true]) {
    const group = samples.filter((s) => s.playback === playback);
    if (!group.length) continue;
    const fp = group.map((s) => s.firstPaint).filter((v) => v !== null);
    console.log(
      `desktop host, ${playback ? 'first start (playback hand-off)' : 'known version'}: splash first paint ` +
        `${fp.length ? median(fp).toFixed(0) + ' ms' : 'not reported by the engine'}, splash removed ${median(group.map((s) => s.removed)).toFixed(0)} ms ` +
        `(median of ${group.length}; ${group[0].url})`,
    );
  }
} finally {
  driver.kill();
}
