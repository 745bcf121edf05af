import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AirportRecord } from '../../services/api/services/info';
import { createEpochCache } from '../cache/createEpochCache';
import { createAirportSearch, createSearchSequencer } from './airportSearchRequest';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('search sequencer', () => {
  it('lets only the newest delay elapse and tracks the latest request', async () => {
    const sequencer = createSearchSequencer();
    const first = sequencer.schedule(300);
    const second = sequencer.schedule(300);
    await vi.advanceTimersByTimeAsync(300);
    await expect(first).resolves.toBe('cancelled');
    await expect(second).resolves.toBe('elapsed');

    const n = sequencer.next();
    expect(sequencer.isLatest(n)).toBe(true);
    const third = sequencer.schedule(300);
    expect(sequencer.isLatest(n)).toBe(false);
    sequencer.invalidate();
    await expect(third).resolves.toBe('cancelled');
  });
});

/** A store of one search box and a backend whose replies the test releases. */
function harness() {
  const state = { query: '', searching: false, results: [] as AirportRecord[], keyword: '', error: null as string | null };
  const calls: Array<{ keyword: string; resolve: (a: AirportRecord[]) => void; reject: (e: Error) => void }> = [];
  const epoch = createEpochCache();
  const search = createAirportSearch(
    {
      getQuery: () => state.query,
      setSearching: (s) => (state.searching = s),
      setResults: (results, keyword) => Object.assign(state, { results, keyword, error: null }),
      setFailed: (error) => Object.assign(state, { results: [], keyword: '', error }),
      sessionEpoch: epoch,
    },
    (keyword) => new Promise((resolve, reject) => calls.push({ keyword, resolve, reject })),
  );
  const type = (text: string) => {
    state.query = text;
    return search(text);
  };
  return { state, calls, type, epoch };
}

const rec = (id: string): AirportRecord => ({ airport_identifier: id, airport_name: id });

describe('airport-only search', () => {
  it('clears the results of a text under three characters without a request', async () => {
    const h = harness();
    Object.assign(h.state, { results: [rec('ZBAA')], keyword: 'ZBAA' });
    await h.type('ZB');
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.calls).toHaveLength(0);
    expect(h.state).toMatchObject({ results: [], keyword: '', searching: false });
  });

  it('sends only the last text typed within 300 ms and ranks the reply', async () => {
    const h = harness();
    const runs = [h.type('ZSP'), h.type('ZSPD ')];
    await vi.advanceTimersByTimeAsync(299);
    expect(h.calls).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.calls.map((c) => c.keyword)).toEqual(['ZSPD']);
    expect(h.state.searching).toBe(true);
    h.calls[0].resolve([rec('ZSPDX'), rec('ZSPD')]);
    await Promise.all(runs);
    expect(h.state.results.map((a) => a.airport_identifier)).toEqual(['ZSPD', 'ZSPDX']);
    expect(h.state).toMatchObject({ keyword: 'ZSPD', searching: false });
  });

  it('drops a reply overtaken by a newer request', async () => {
    const h = harness();
    const first = h.type('ZBA');
    await vi.advanceTimersByTimeAsync(300);
    const second = h.type('ZBAA');
    await vi.advanceTimersByTimeAsync(300);
    h.calls[0].resolve([rec('ZBAD')]);
    await first;
    expect(h.state.results).toEqual([]);
    expect(h.state.searching).toBe(true);
    h.calls[1].resolve([rec('ZBAA')]);
    await second;
    expect(h.state).toMatchObject({ keyword: 'ZBAA', searching: false });
  });

  it('drops a reply when the box no longer shows its text', async () => {
    const h = harness();
    const run = h.type('ZBAA');
    await vi.advanceTimersByTimeAsync(300);
    h.state.query = 'ZB';
    h.calls[0].resolve([rec('ZBAA')]);
    await run;
    expect(h.state.results).toEqual([]);
  });

  it('drops a reply that arrives after a sign-out', async () => {
    const h = harness();
    const run = h.type('ZBAA');
    await vi.advanceTimersByTimeAsync(300);
    h.epoch.invalidate();
    h.state.searching = false;
    h.calls[0].resolve([rec('ZBAA')]);
    await run;
    expect(h.state).toMatchObject({ results: [], searching: false });
  });

  it('clears stale results and keeps the error of a failed search, without rejecting', async () => {
    const h = harness();
    Object.assign(h.state, { results: [rec('ZBAA')], keyword: 'ZBAA' });
    const run = h.type('ZSPD');
    await vi.advanceTimersByTimeAsync(300);
    h.calls[0].reject(new Error('Server error, please try again later'));
    await expect(run).resolves.toBeUndefined();
    expect(h.state).toMatchObject({ results: [], keyword: '', searching: false, error: 'Server error, please try again later' });
  });
});
