import { beforeEach, describe, expect, it, vi } from 'vitest';
import { backendClient } from '../api/core/http';
import { createFakeTransport, envelope, type FakeReply } from '../api/testing/fakeTransport';
import { fetchAirportProcedures, resetAirportProceduresCache } from './airportProceduresService';
import { normalizeAirportProcedures } from './normalizeAirportProcedures';

const runways = { RW16L: { sids: [] } };

describe('normalizeAirportProcedures', () => {
  it.each([
    ['an envelope with runways', envelope(0, 'ok', { airport_icao: 'ZSPD', runways }), { airport_icao: 'ZSPD', runways }],
    ['a bare object with runways', { airport_icao: 'ZSPD', runways }, { airport_icao: 'ZSPD', runways }],
    ['an envelope without data', envelope(0, 'ok', null), { airport_icao: 'ZSPD', runways: {} }],
    ['a list of legs', [{ procedure_identifier: 'X' }], { airport_icao: 'ZSPD', runways: {} }],
    ['runways as a list', { runways: [1, 2] }, { airport_icao: 'ZSPD', runways: {} }],
    ['text', 'oops', { airport_icao: 'ZSPD', runways: {} }],
  ])('%s', (_, reply, expected) => {
    expect(normalizeAirportProcedures(reply, 'ZSPD')).toEqual(expected);
  });

  it('reports a failed envelope as an error with its message', () => {
    expect(() => normalizeAirportProcedures(envelope(404, 'airport not found'), 'ZZZZ')).toThrow('airport not found');
  });
});

describe('fetchAirportProcedures', () => {
  let sent: { url: string; params: unknown }[];
  let release: (() => void)[];
  beforeEach(() => {
    resetAirportProceduresCache();
    release = [];
    const transport = createFakeTransport(
      (request) =>
        new Promise<FakeReply>((resolve) => {
          release.push(() => resolve({ status: 200, body: envelope(0, 'ok', { airport_icao: request.url.split('/')[2], runways }) }));
        }),
    );
    sent = transport.sent;
    backendClient.defaults.adapter = transport.adapter;
  });

  it('asks for all kinds with the code trimmed and upper-cased; an empty code asks nothing', async () => {
    const pending = fetchAirportProcedures(' zspd ');
    await expect(fetchAirportProcedures('  ')).resolves.toEqual({ airport_icao: '  ', runways: {} });
    await vi.waitFor(() => expect(release).toHaveLength(1));
    release[0]();
    expect((await pending).airport_icao).toBe('ZSPD');
    expect(sent.map((r) => [r.url, r.params])).toEqual([['/airport/ZSPD/procedures', { type: 'ALL' }]]);
  });

  it('shares one request among callers without a signal; a caller with a signal has its own', async () => {
    const a = fetchAirportProcedures('ZSPD');
    const b = fetchAirportProcedures('zspd');
    const own = fetchAirportProcedures('ZSPD', new AbortController().signal);
    await vi.waitFor(() => expect(release).toHaveLength(2));
    release.forEach((go) => go());
    expect(await a).toBe(await b);
    expect(await own).not.toBe(await a);
    expect(sent).toHaveLength(2);
  });
});
