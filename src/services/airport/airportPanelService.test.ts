import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAirportPanelStore } from '../../store/airportPanelStore';
import { tokenManager } from '../api/auth/tokenManager';
import { backendClient } from '../api/core/http';
import { createFakeTransport, envelope, type FakeHandler, type SentRequest } from '../api/testing/fakeTransport';
import type { HistoryEntry } from '../api/services/user';
import { loadAirportDetail, loadHistory, resolveAirportHistory } from './airportPanelService';

const ZSPD = { id: 101, airport_identifier: 'ZSPD', icao_code: 'ZS', airport_name: 'Shanghai Pudong' };
let sent: SentRequest[];

function serve(handler: FakeHandler) {
  const transport = createFakeTransport(handler);
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
}

beforeEach(() => {
  useAirportPanelStore.getState().resetSearchPanel();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => vi.restoreAllMocks());

describe('loading an airport detail', () => {
  const detailRequests = () => sent.filter((r) => r.url.startsWith('/airport/')).map((r) => r.url);

  it('asks for runways and frequencies only until both lists hold data', async () => {
    let frequencies: unknown[] = [];
    serve((request) =>
      request.url.endsWith('/runways')
        ? { status: 200, body: envelope(0, 'ok', [{ runway_identifier: 'RW17L' }, { runway_identifier: 'RW35R' }]) }
        : { status: 200, body: envelope(0, 'ok', frequencies) },
    );
    await loadAirportDetail(ZSPD);
    expect(detailRequests()).toEqual(['/airport/ZSPD/runways', '/airport/ZSPD/frequencies']);

    // The frequencies came back empty, so only they are asked again.
    frequencies = [{ communication_type: 'TWR', communication_frequency: 118.1 }];
    await loadAirportDetail(ZSPD);
    expect(detailRequests()).toEqual(['/airport/ZSPD/runways', '/airport/ZSPD/frequencies', '/airport/ZSPD/frequencies']);

    await loadAirportDetail(ZSPD);
    expect(detailRequests()).toHaveLength(3);
    const entry = useAirportPanelStore.getState().detailCache.ZSPD;
    expect(entry.runways).toHaveLength(2);
    expect(entry.frequencies).toHaveLength(1);
    expect(entry.sectionLoading).toEqual({ runway: false, frequency: false, procedure: false, weather: false });
    expect(useAirportPanelStore.getState().loadingDetail).toBe(false);
  });

  it('shows loading flags while the lists load and clears them on failure, keeping the lists empty', async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    serve(async (request) => {
      await gate;
      return request.url.endsWith('/runways') ? { status: 500, body: envelope(500, 'boom') } : 'no-response';
    });
    const load = loadAirportDetail(ZSPD);
    const during = useAirportPanelStore.getState();
    expect(during.loadingDetail).toBe(true);
    expect(during.detailCache.ZSPD.sectionLoading).toMatchObject({ runway: true, frequency: true });
    expect(during.detailCache.ZSPD.procedures).toEqual({ airport_icao: 'ZSPD', runways: {} });
    release();
    await load;
    const after = useAirportPanelStore.getState();
    expect(after.detailCache.ZSPD).toMatchObject({ runways: [], frequencies: [], sectionLoading: { runway: false, frequency: false } });
    expect(after.loadingDetail).toBe(false);
  });

  it('does nothing without an identifier and drops replies after a sign-out', async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    serve(async () => {
      await gate;
      return { status: 200, body: envelope(0, 'ok', [{ runway_identifier: 'RW17L' }]) };
    });
    await loadAirportDetail({ airport_identifier: ' ' });
    expect(sent).toHaveLength(0);

    const load = loadAirportDetail(ZSPD);
    tokenManager.clear();
    useAirportPanelStore.getState().resetSearchPanel();
    release();
    await load;
    expect(useAirportPanelStore.getState().detailCache).toEqual({});
  });
});

describe('history resolution', () => {
  const ZBAA = { id: 7, airport_identifier: 'ZBAA', icao_code: 'ZB', airport_name: 'Beijing Capital' };

  it('keeps complete entries, looks up bare airport entries by id and drops the rest', async () => {
    const entries: HistoryEntry[] = [
      { history_id: 1, item_type: 'airport', item_id: 101, data: ZSPD },
      { history_id: 2, item_type: 'navaid', item_id: 5, data: ZBAA },
      { history_id: 3, item_type: 'AIRPORT', item_id: 7 },
      { history_id: 4, item_type: 'airport', item_id: 999 },
      { history_id: 5, item_type: 'airport', item_id: 55, data: { id: 55, airport_identifier: 'CAJ4', icao_code: '', airport_name: 'Anahim Lake' } },
      { history_id: 6, item_type: 'airport', item_id: 56, data: { id: 56, airport_identifier: '', icao_code: '', airport_name: 'Nameless' } },
      { history_id: 1, item_type: 'airport', item_id: 7, data: ZBAA },
    ];
    const lookup = vi.fn(async (id: string | number) => (id === 7 ? [{ ...ZSPD, id: 8 }, ZBAA] : [ZSPD]));
    const history = await resolveAirportHistory(entries, lookup);
    expect(lookup).toHaveBeenCalledTimes(2);
    // Entry 4 finds only another airport and is dropped; an airport without a region code keeps its
    // entry, a record without any code does not; the second entry 1 replaces the first in place.
    expect(history.map((h) => [h.historyId, h.airport.airport_identifier])).toEqual([
      [1, 'ZBAA'],
      [5, 'CAJ4'],
      [3, 'ZBAA'],
    ]);
  });

  it('keeps the shown history when the load fails, and ignores a reply after a sign-out', async () => {
    const shown = [{ historyId: 9, airport: ZSPD }];
    useAirportPanelStore.setState({ history: shown });
    serve(() => ({ status: 500, body: envelope(500, 'down') }));
    await loadHistory();
    expect(useAirportPanelStore.getState()).toMatchObject({ history: shown, loadingHistory: false });

    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    serve(async () => {
      await gate;
      return { status: 200, body: envelope(0, 'ok', { history: [{ history_id: 1, item_type: 'airport', item_id: 101, data: ZSPD }] }) };
    });
    const load = loadHistory();
    tokenManager.clear();
    useAirportPanelStore.getState().resetSearchPanel();
    release();
    await load;
    expect(useAirportPanelStore.getState().history).toEqual([]);
  });
});
