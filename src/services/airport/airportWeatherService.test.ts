import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionLogout } from '../api/auth/sessionLogout';
import { backendClient } from '../api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../api/testing/fakeTransport';
import {
  WEATHER_REFRESH_MS,
  getWeatherSnapshot,
  loadWeather,
  refreshWeather,
  resetWeatherCache,
  subscribeWeather,
} from './airportWeatherService';

type Product = 'metar' | 'taf';
const METAR = { icaoId: 'ZSPD', wdir: 340, wspd: 18, rawOb: 'METAR ZSPD 160300Z 34018KT 9999 FEW030 12/04 Q1021' };
const TAF = { icaoId: 'ZSPD', rawTAF: 'TAF ZSPD 160000Z 1600/1706 34018KT 9999', fcsts: [{ timeFrom: 1, timeTo: 2 }] };
const ok = (data: unknown): FakeReply => ({ status: 200, body: envelope(0, 'ok', [data]) });
const failed = (message: string): FakeReply => ({ status: 500, body: envelope(500, message, null) });

let sent: SentRequest[];
/** Replies waiting to be released, in the order the requests left. */
let held: Array<{ product: Product; release: (reply: FakeReply) => void }>;
let answer: Record<Product, FakeReply | 'hold'>;

const productOf = (request: SentRequest): Product => (request.url === '/weather/metar' ? 'metar' : 'taf');
const count = (product: Product) => sent.filter((r) => productOf(r) === product).length;
async function release(product: Product, reply: FakeReply) {
  const index = held.findIndex((h) => h.product === product);
  held.splice(index, 1)[0].release(reply);
  await vi.waitFor(() => undefined);
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
  resetWeatherCache();
  held = [];
  answer = { metar: ok(METAR), taf: ok(TAF) };
  const transport = createFakeTransport((request) => {
    const product = productOf(request);
    const reply = answer[product];
    if (reply !== 'hold') return reply;
    return new Promise<FakeReply>((resolve) => held.push({ product, release: resolve }));
  });
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
});
afterEach(() => vi.useRealTimers());

describe('weather cache', () => {
  it('serves two views of one airport with one METAR and one TAF request', async () => {
    const first = vi.fn();
    const second = vi.fn();
    subscribeWeather('zspd', first);
    subscribeWeather(' ZSPD ', second);
    await loadWeather('ZSPD');
    expect([count('metar'), count('taf')]).toEqual([1, 1]);
    expect(sent[0].params).toEqual({ ids: 'ZSPD' });
    const snapshot = getWeatherSnapshot('ZSPD');
    expect(snapshot).toMatchObject({ metar: METAR, taf: TAF, loading: false, error: null });
    expect(getWeatherSnapshot('zspd')).toBe(snapshot);
    expect(first).toHaveBeenCalled();
    expect(second).toHaveBeenCalled();
  });

  it('shares the products still in flight with a forced refresh', async () => {
    answer = { metar: 'hold', taf: 'hold' };
    const plain = loadWeather('ZSPD');
    expect(getWeatherSnapshot('ZSPD').loading).toBe(true);
    await vi.waitFor(() => expect(held).toHaveLength(2));
    const forced = refreshWeather('ZSPD');
    await vi.waitFor(() => undefined);
    expect([count('metar'), count('taf')]).toEqual([1, 1]);
    await release('metar', ok(METAR));
    await release('taf', ok(TAF));
    expect((await plain).metar).toEqual(METAR);
    expect((await forced).taf).toEqual(TAF);
    expect(getWeatherSnapshot('ZSPD').loading).toBe(false);
    expect([count('metar'), count('taf')]).toEqual([1, 1]);
  });

  it('keeps the earlier TAF when the TAF fails, and asks for it again on the next plain load', async () => {
    await loadWeather('ZSPD');
    const firstUpdate = getWeatherSnapshot('ZSPD').updatedAt as number;
    vi.advanceTimersByTime(10 * 60_000);
    answer.taf = failed('TAF service down');
    const newer = { ...METAR, wspd: 22 };
    answer.metar = ok(newer);
    await refreshWeather('ZSPD');
    expect(getWeatherSnapshot('ZSPD')).toMatchObject({ metar: newer, taf: TAF, error: 'TAF service down' });
    expect(getWeatherSnapshot('ZSPD').updatedAt).toBeGreaterThan(firstUpdate);

    // Six minutes on, the METAR is fresh but the TAF is 16 minutes old: a plain load does not ride on the METAR's time.
    vi.advanceTimersByTime(6 * 60_000);
    answer.taf = ok(TAF);
    await loadWeather('ZSPD');
    expect([count('metar'), count('taf')]).toEqual([3, 3]);
    expect(getWeatherSnapshot('ZSPD').error).toBeNull();

    // Both fresh now: nothing is asked until 15 minutes have passed.
    await loadWeather('ZSPD');
    expect(count('metar')).toBe(3);
    vi.advanceTimersByTime(WEATHER_REFRESH_MS);
    await loadWeather('ZSPD');
    expect(count('metar')).toBe(4);
  });

  it('keeps the whole entry and records the METAR failure when both fail', async () => {
    await loadWeather('ZSPD');
    const before = getWeatherSnapshot('ZSPD');
    answer = { metar: failed('METAR service down'), taf: failed('TAF service down') };
    await refreshWeather('ZSPD');
    expect(getWeatherSnapshot('ZSPD')).toMatchObject({ metar: METAR, taf: TAF, updatedAt: before.updatedAt, error: 'METAR service down' });
  });

  it('refreshes every 15 minutes while watched and stops when the last view leaves', async () => {
    const leaveFirst = subscribeWeather('ZSPD', () => undefined);
    const leaveSecond = subscribeWeather('ZSPD', () => undefined);
    await vi.waitFor(() => expect(getWeatherSnapshot('ZSPD').loading).toBe(false));
    await vi.advanceTimersByTimeAsync(WEATHER_REFRESH_MS);
    await vi.waitFor(() => expect(count('metar')).toBe(2));
    leaveFirst();
    leaveFirst();
    await vi.advanceTimersByTimeAsync(WEATHER_REFRESH_MS);
    await vi.waitFor(() => expect(count('metar')).toBe(3));
    leaveSecond();
    await vi.advanceTimersByTimeAsync(3 * WEATHER_REFRESH_MS);
    expect(count('metar')).toBe(3);
    expect(getWeatherSnapshot('ZSPD').metar).toEqual(METAR);
  });

  it('drops a reply that arrives after sign-out, and an old view leaving does not stop a new one', async () => {
    answer = { metar: 'hold', taf: 'hold' };
    const oldView = vi.fn();
    const leaveOld = subscribeWeather('ZSPD', oldView);
    const pending = loadWeather('ZSPD');
    await vi.waitFor(() => expect(held).toHaveLength(2));
    sessionLogout();
    await release('metar', ok(METAR));
    await release('taf', ok(TAF));
    await pending;
    expect(getWeatherSnapshot('ZSPD')).toMatchObject({ metar: null, taf: null, updatedAt: null, loading: false });
    expect(oldView).toHaveBeenCalledTimes(1);

    answer = { metar: ok(METAR), taf: ok(TAF) };
    const newView = vi.fn();
    subscribeWeather('ZSPD', newView);
    leaveOld();
    await vi.waitFor(() => expect(getWeatherSnapshot('ZSPD').metar).toEqual(METAR));
    const before = count('metar');
    await vi.advanceTimersByTimeAsync(WEATHER_REFRESH_MS);
    await vi.waitFor(() => expect(count('metar')).toBe(before + 1));
  });

  it('answers an empty code with an empty snapshot and no request', async () => {
    expect(await loadWeather('  ')).toEqual({ metar: null, taf: null, updatedAt: null, loading: false, error: null });
    expect(sent).toHaveLength(0);
  });
});
