import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { tokenManager } from '../../services/api/auth/tokenManager';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope, type FakeHandler } from '../../services/api/testing/fakeTransport';
import { useSearchPanelStore } from '../../store/searchPanelStore';
import { createSearchPanelData } from './useSearchPanelData';

const airport = (ident: string) => ({ airports: [{ id: 1, airport_identifier: ident }] });

function useTransport(handler: FakeHandler) {
  const transport = createFakeTransport(handler);
  backendClient.defaults.adapter = transport.adapter;
  return transport.sent;
}

/** Replies held until the test releases them, in any order. */
function heldReplies() {
  const waiting = new Map<string, (reply: { status: number; body?: unknown }) => void>();
  const handler: FakeHandler = (request) =>
    new Promise((resolve) => waiting.set(String(request.params?.keyword ?? `${request.params?.lat},${request.params?.lon}`), resolve));
  return { handler, release: (key: string, reply: { status: number; body?: unknown }) => waiting.get(key)?.(reply) };
}

const state = () => useSearchPanelStore.getState();
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(async () => {
  vi.useFakeTimers();
  state().reset();
  await i18n.changeLanguage('en-US');
});
afterEach(() => vi.useRealTimers());

describe('typed search', () => {
  it('sends nothing for one character and clears the results', async () => {
    const sent = useTransport(() => ({ status: 200, body: envelope(0, 'ok', airport('ZBAA')) }));
    state().setResults([{ id: 'old' } as never]);
    createSearchPanelData().searchTextDebounced('Z');
    await vi.advanceTimersByTimeAsync(1000);
    expect(sent).toHaveLength(0);
    expect(state().results).toEqual([]);
    expect(state().loading).toBe(false);
  });

  it('sends one request 300 ms after the last keystroke', async () => {
    const sent = useTransport((r) => ({ status: 200, body: envelope(0, 'ok', airport(String(r.params?.keyword))) }));
    const ops = createSearchPanelData();
    ops.searchTextDebounced('ZB');
    await vi.advanceTimersByTimeAsync(299);
    expect(sent).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(sent.map((r) => r.params)).toEqual([{ keyword: 'ZB', type: 'all', page: '1', limit: '30' }]);

    ops.searchTextDebounced('ZB');
    await vi.advanceTimersByTimeAsync(100);
    ops.searchTextDebounced('ZBA');
    await vi.advanceTimersByTimeAsync(100);
    ops.searchTextDebounced(' ZBAA ');
    await vi.advanceTimersByTimeAsync(300);
    expect(sent.map((r) => r.params?.keyword)).toEqual(['ZB', 'ZBAA']);
    expect(state().results.map((i) => i.title)).toEqual(['ZBAA']);
    expect(state()).toMatchObject({ mode: 'text', loading: false, error: null });
  });

  it('drops a reply overtaken by newer typing', async () => {
    const held = heldReplies();
    useTransport(held.handler);
    const ops = createSearchPanelData();
    const first = ops.searchText('ZS');
    const second = ops.searchText('ZSPD');
    await flush();
    held.release('ZSPD', { status: 200, body: envelope(0, 'ok', airport('ZSPD')) });
    held.release('ZS', { status: 200, body: envelope(0, 'ok', airport('ZSSS')) });
    await Promise.all([first, second]);
    expect(state().results.map((i) => i.title)).toEqual(['ZSPD']);
  });

  it('clears the old results and shows the message when a search fails', async () => {
    useTransport(() => ({ status: 500, body: envelope(500, 'database unavailable') }));
    state().setResults([{ id: 'airport:1:ZBAA:0', title: 'ZBAA' } as never]);
    const ops = createSearchPanelData();
    ops.searchTextDebounced('ZSPD');
    await vi.advanceTimersByTimeAsync(300);
    await flush();
    expect(state().results).toEqual([]);
    expect(state().loading).toBe(false);
    expect(state().error).toEqual(expect.any(String));
    expect(state().error).not.toBe('');
  });

  it('treats a failed envelope as a failed search', async () => {
    useTransport(() => ({ status: 200, body: envelope(4001, 'keyword refused') }));
    await createSearchPanelData().searchText('ZSPD');
    expect(state()).toMatchObject({ results: [], loading: false, error: 'keyword refused' });
  });

  it('drops a reply that arrives after sign-out', async () => {
    const held = heldReplies();
    useTransport(held.handler);
    const pending = createSearchPanelData().searchText('ZSPD');
    await flush();
    tokenManager.sessionEpoch.invalidate();
    state().reset();
    held.release('ZSPD', { status: 200, body: envelope(0, 'ok', airport('ZSPD')) });
    await pending;
    expect(state().results).toEqual([]);
  });
});

describe('location search', () => {
  it('searches around the point with the given radius, in its own instance', async () => {
    const held = heldReplies();
    const sent = useTransport(held.handler);
    const typed = createSearchPanelData();
    const located = createSearchPanelData();
    const typing = typed.searchText('ZBAA');
    const nearby = located.searchByLocation({ lat: 31.1, lon: 121.8 }, 18.5);
    expect(state()).toMatchObject({ mode: 'coordinate', mapSearchCenter: { lat: 31.1, lon: 121.8 }, radiusNm: 18.5, loading: true });
    await flush();
    expect(sent.map((r) => r.url)).toEqual(['/search/text', '/map/search/by-location']);
    expect(sent[1].params).toEqual({ lat: 31.1, lon: 121.8, range: 18.5 });
    held.release('31.1,121.8', { status: 200, body: envelope(0, 'ok', airport('ZSPD')) });
    await nearby;
    expect(state().results.map((i) => i.title)).toEqual(['ZSPD']);
    held.release('ZBAA', { status: 200, body: envelope(0, 'ok', airport('ZBAA')) });
    await typing;
  });

  it('falls back to the stored radius', async () => {
    const sent = useTransport(() => ({ status: 200, body: envelope(0, 'ok', {}) }));
    state().setRadiusNm(40);
    await createSearchPanelData().searchByLocation({ lat: 1, lon: 2 });
    expect(sent[0].params?.range).toBe(40);
  });
});
