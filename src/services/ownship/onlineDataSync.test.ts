import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { circle } from '@turf/turf';
import { setRawSectors } from '../../hooks/atc/atcDataCache';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { onlineTrafficClient } from '../api/core/http';
import { createFakeTransport } from '../api/testing/fakeTransport';
import { fetchOnlineData, refreshOnlineData } from './onlineDataSync';

const original = onlineTrafficClient.defaults.adapter;
let release: (() => void) | null;
let transport: ReturnType<typeof createFakeTransport>;
const list = {
  flights: [{ callsign: 'CES1', latitude: 31.2, longitude: 121.3 }, { callsign: 'CCA2', latitude: 50, longitude: 10 }],
  controllers: [{ callsign: 'ZSHA_CTR', facility: 1 }],
};

beforeEach(() => {
  release = null;
  transport = createFakeTransport(() => new Promise((resolve) => (release = () => resolve({ status: 200, body: list }))));
  onlineTrafficClient.defaults.adapter = transport.adapter;
  useEnrouteMapStore.getState().setPilots([]);
  useAtcStore.getState().resetAtc();
});
afterEach(() => {
  onlineTrafficClient.defaults.adapter = original;
  setRawSectors([]);
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('online data', () => {
  it('shares one request between callers, and a manual refresh survives the poller giving up', async () => {
    const poller = new AbortController();
    const polled = fetchOnlineData(poller.signal);
    const manual = refreshOnlineData();
    await settle();
    expect(transport.sent).toHaveLength(1);
    poller.abort();
    await expect(polled).rejects.toMatchObject({ name: 'AbortError' });
    release?.();
    await manual;
    expect(useEnrouteMapStore.getState().pilots.map((p) => p.callsign)).toEqual(['CES1', 'CCA2']);
  });

  it('the request is cancelled once every caller gave up', async () => {
    const a = new AbortController(), b = new AbortController();
    const first = fetchOnlineData(a.signal), second = fetchOnlineData(b.signal);
    a.abort();
    b.abort();
    await Promise.allSettled([first, second]);
    const third = fetchOnlineData();
    await settle();
    expect(transport.sent).toHaveLength(2); // a new request, not the cancelled one
    release?.();
    await third;
  });

  it('applies pilots to the enroute store, controllers to the ATC store and recounts sectors', async () => {
    setRawSectors([{ icao: 'ZSHA_CTR', name: 'Shanghai', geojson: { features: [{ geometry: circle([121.3, 31.2], 200, { units: 'nauticalmiles' }).geometry }] } }]);
    const done = refreshOnlineData();
    await settle();
    release?.();
    await done;
    expect(useAtcStore.getState().controllers).toEqual(list.controllers);
    expect(useAtcStore.getState().sectors.map((s) => [s.sector.id, s.aircraftCount, s.loadLevel])).toEqual([['ZSHA_CTR', 1, 'low']]);
  });
});
