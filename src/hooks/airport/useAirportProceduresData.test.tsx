import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { resetAirportProceduresCache } from '../../services/airport/airportProceduresService';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../../services/api/testing/fakeTransport';
import { useAirportProceduresData } from './useAirportProceduresData';

let reply: (request: SentRequest) => FakeReply;
let sent: SentRequest[];
const set = (icao: string, runway: string) => ({ airport_icao: icao, runways: { [runway]: { sids: [] } } });

beforeEach(() => {
  resetAirportProceduresCache();
  reply = (request) => ({ status: 200, body: envelope(0, 'ok', set(request.url.split('/')[2], 'RW16L')) });
  const transport = createFakeTransport((request) => reply(request));
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
});

describe('useAirportProceduresData', () => {
  it('fetches once for all users of a code, serves the cache at once afterwards, and reload replaces it', async () => {
    const first = renderHook(() => useAirportProceduresData('zspd'));
    const second = renderHook(() => useAirportProceduresData('ZSPD'));
    expect(first.result.current.loading).toBe(true);
    await waitFor(() => expect(first.result.current.data?.runways).toHaveProperty('RW16L'));
    await waitFor(() => expect(second.result.current.data).toBe(first.result.current.data));
    expect(sent).toHaveLength(1);

    const later = renderHook(() => useAirportProceduresData('ZSPD'));
    expect(later.result.current).toMatchObject({ loading: false, error: null });
    expect(later.result.current.data?.runways).toHaveProperty('RW16L');

    reply = (request) => ({ status: 200, body: envelope(0, 'ok', set(request.url.split('/')[2], 'RW34R')) });
    await act(() => later.result.current.reload());
    expect(later.result.current.data?.runways).toHaveProperty('RW34R');
    expect(renderHook(() => useAirportProceduresData('ZSPD')).result.current.data?.runways).toHaveProperty('RW34R');
    expect(sent).toHaveLength(2);
  });

  it.each([
    ['the failure’s message', () => ({ status: 200, body: envelope(500, 'procedure store offline') }), 'procedure store offline'],
    ['a fixed text when the failure has none', () => ({ status: 200, body: envelope(500, '') }), 'Failed to load procedures'],
  ])('reports %s', async (_, failure, message) => {
    reply = failure;
    const { result } = renderHook(() => useAirportProceduresData('ZSSS'));
    await waitFor(() => expect(result.current.error).toBe(message));
    expect(result.current).toMatchObject({ data: null, loading: false });
  });

  it('does nothing for an empty code', () => {
    const { result } = renderHook(() => useAirportProceduresData('  '));
    expect(result.current).toMatchObject({ data: null, loading: false, error: null });
    expect(sent).toHaveLength(0);
  });
});
