import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { backendClient } from '../api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../api/testing/fakeTransport';
import { chartItemOf } from '../infoParse/chartsParse';
import { currentPinboard, getPinboard, parsePinboard, resetPinboard, setChartPinned, subscribePinboard } from './pinboard';

/** A server pinboard that accepts the action names listed in `accepts`. */
let server: { pins: string[]; accepts: Set<string>; failGet: boolean; failCode: boolean };
let sent: SentRequest[];
let gate: Promise<void> | null;

function handle(request: SentRequest): FakeReply | Promise<FakeReply> {
  if (request.method === 'GET') {
    if (server.failGet) return { status: 503, body: envelope(503, 'pinboard unavailable') };
    return { status: 200, body: envelope(0, 'ok', { pinboard: server.pins.map((id, i) => ({ pin_id: i + 1, created_at: 't', data: { chart_id: id, name: id, airport_icao: 'ZSPD', type: 'APT' } })) }) };
  }
  const { action, chart_id: id } = request.body as { action: string; chart_id: string };
  const answer = (): FakeReply => {
    if (!server.accepts.has(action)) return server.failCode ? { status: 200, body: envelope(4001, `no ${action}`) } : { status: 400, body: envelope(400, `no ${action}`) };
    if (action === 'add' || action === 'pin') server.pins = server.pins.includes(id) ? server.pins : [...server.pins, id];
    else server.pins = server.pins.filter((p) => p !== id);
    return { status: 200, body: envelope(0, 'ok') };
  };
  return gate ? gate.then(answer) : answer();
}

const ids = () => currentPinboard()?.map((p) => p.chart_id) ?? null;
const posts = () => sent.filter((r) => r.method === 'POST').map((r) => (r.body as { action: string }).action);

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  resetPinboard();
  server = { pins: [], accepts: new Set(['add', 'remove', 'pin', 'unpin']), failGet: false, failCode: false };
  gate = null;
  const transport = createFakeTransport(handle);
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
  vi.spyOn(console, 'warn').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('pinboard reply', () => {
  it('reads pins with and without their chart record', () => {
    const pins = parsePinboard([
      { pin_id: 5, created_at: '2026-12-01', data: { chart_id: 7, name: 'ILS RWY 16L', airport_icao: 'zspd', type: 'app', geo_collaborated: false } },
      { pin_id: 6, chart_id: 'BARE', created_at: '2026-12-02', data: null },
      { pin_id: 7, created_at: 'x', data: { name: 'no id' } },
      'junk',
    ]);
    expect(pins).toEqual([
      expect.objectContaining({ chart_id: '7', name: 'ILS RWY 16L', airport_icao: 'ZSPD', category: 'APP', pinId: '5', pinnedAt: '2026-12-01' }),
      expect.objectContaining({ chart_id: 'BARE', name: 'BARE', airport_icao: '', category: 'REF', pinId: '6', created_at: '2026-12-02' }),
    ]);
  });
});

describe('pin and unpin', () => {
  it('lists a chart pinned twice quickly once, after two requests', async () => {
    await getPinboard();
    const chart = chartItemOf({ chart_id: 'ZSPD-APT', name: 'ZSPD airport', type: 'APT', airport_icao: 'ZSPD' })!;
    const seen: string[][] = [];
    subscribePinboard((pins) => seen.push(pins.map((p) => p.chart_id)));
    await Promise.all([setChartPinned('ZSPD-APT', true, chart), setChartPinned('ZSPD-APT', true, chart)]);
    expect(posts()).toEqual(['add', 'add']);
    expect(ids()).toEqual(['ZSPD-APT']);
    expect(seen[0]).toEqual(['ZSPD-APT']);
    expect(seen.every((list) => list.length === 1)).toBe(true);
  });

  it.each([
    ['an HTTP error', false],
    ['a failing envelope code', true],
  ])('tries the second action name after %s', async (_label, failCode) => {
    server.accepts = new Set(['pin', 'unpin']);
    server.failCode = failCode;
    await getPinboard();
    await setChartPinned('A', true);
    expect(posts()).toEqual(['add', 'pin']);
    expect(ids()).toEqual(['A']);
    await setChartPinned('A', false);
    expect(posts()).toEqual(['add', 'pin', 'remove', 'unpin']);
    expect(ids()).toEqual([]);
  });

  it('undoes only its own change when both names are refused, and fails with the second error', async () => {
    server.pins = ['KEEP'];
    await getPinboard();
    let release: () => void = () => {};
    gate = new Promise<void>((resolve) => (release = resolve));
    server.accepts = new Set(['add']);
    server.failCode = true;
    const failing = setChartPinned('KEEP', false);
    const other = setChartPinned('B', true);
    expect(ids()).toEqual(['B']);
    // No reload may paper over a rollback that undoes too much.
    server.failGet = true;
    release();
    await expect(failing).rejects.toThrow('no unpin');
    await other;
    expect(new Set(ids())).toEqual(new Set(['KEEP', 'B']));
    expect(server.pins).toEqual(['KEEP', 'B']);
  });

  it('keeps the list when the reload after an accepted change fails', async () => {
    await getPinboard();
    server.failGet = true;
    await setChartPinned('A', true);
    expect(posts()).toEqual(['add']);
    expect(ids()).toEqual(['A']);
  });

  it('a reply that arrives after sign-out does not fill the next pilot’s list', async () => {
    let release: () => void = () => {};
    gate = new Promise<void>((resolve) => (release = resolve));
    const getGate = gate;
    backendClient.defaults.adapter = createFakeTransport((r) => (r.method === 'GET' ? getGate.then(() => handle({ ...r })) : handle(r))).adapter;
    gate = null;
    server.pins = ['OLD'];
    const late = getPinboard();
    resetPinboard();
    release();
    await late;
    expect(currentPinboard()).toBeNull();
  });
});
