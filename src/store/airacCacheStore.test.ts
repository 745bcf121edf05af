import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { backendClient } from '../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply } from '../services/api/testing/fakeTransport';
import { useAiracCacheStore } from './airacCacheStore';

const original = backendClient.defaults.adapter;
let reply: () => FakeReply | Promise<FakeReply>;
let transport: ReturnType<typeof createFakeTransport>;

beforeEach(() => {
  useAiracCacheStore.setState({ airacs: [], current: null, loading: false, error: null, fetched: false });
  transport = createFakeTransport(() => reply());
  backendClient.defaults.adapter = transport.adapter;
});
afterEach(() => {
  backendClient.defaults.adapter = original;
});

const cycles = [
  { pk_id: 1, airac_name: '2612', is_current_db_effective: false },
  { pk_id: 2, airac_name: '2613', is_current_db_effective: true },
];

describe('fetchAiracs', () => {
  it('stores the list and the flagged cycle once for concurrent callers', async () => {
    reply = () => ({ status: 200, body: envelope(0, 'success', { airacs: cycles }) });
    const { fetchAiracs } = useAiracCacheStore.getState();
    await Promise.all([fetchAiracs(), fetchAiracs()]);
    await useAiracCacheStore.getState().fetchAiracs();
    expect(transport.sent).toHaveLength(1);
    expect(useAiracCacheStore.getState()).toMatchObject({ fetched: true, loading: false, error: null, current: { airac_name: '2613' } });
  });

  it.each([
    ['a failing envelope code', { status: 200, body: envelope(5001, 'AIRAC table unavailable') }, 'AIRAC table unavailable'],
    ['an HTTP error', { status: 500, body: envelope(500, 'Internal service error') }, 'Internal service error'],
  ] as const)('keeps the message of %s and tries again next time', async (_, failure, message) => {
    reply = () => failure;
    await useAiracCacheStore.getState().fetchAiracs();
    expect(useAiracCacheStore.getState()).toMatchObject({ fetched: false, loading: false, airacs: [] });
    expect(useAiracCacheStore.getState().error).toContain(message);
    reply = () => ({ status: 200, body: envelope(0, 'success', { airacs: cycles }) });
    await useAiracCacheStore.getState().fetchAiracs();
    expect(useAiracCacheStore.getState()).toMatchObject({ fetched: true, error: null });
  });

  it('a reply without airacs is an empty list', async () => {
    reply = () => ({ status: 200, body: envelope(0, 'success', {}) });
    await useAiracCacheStore.getState().fetchAiracs();
    expect(useAiracCacheStore.getState()).toMatchObject({ fetched: true, airacs: [], current: null });
  });
});
