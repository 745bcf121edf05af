import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { circle } from '@turf/turf';
import { setRawSectors } from '../../hooks/atc/atcDataCache';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { onlineTrafficClient } from '../api/core/http';
import { createFakeTransport } from '../api/testing/fakeTransport';
import { applyOnlineData, fetchOnlineData, refreshOnlineData } from './onlineDataSync';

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

  describe('a refresh hands the stores new data only when there is some', () => {
    const shanghai = { icao: 'ZSHA_CTR', name: 'Shanghai', geojson: { features: [{ geometry: circle([121.3, 31.2], 200, { units: 'nauticalmiles' }).geometry }] } };
    const reply = (updated: string, lat: number) => ({
      updated,
      flights: [{ callsign: 'CES1', latitude: lat, longitude: 121.3 }],
      controllers: [{ callsign: 'ZSHA_CTR', facility: 1 }],
    });
    const state = () => ({ pilots: useEnrouteMapStore.getState().pilots, sectors: useAtcStore.getState().sectors });

    it.each([
      // [second reply, pilots replaced, sectors replaced]
      ['the same step again', reply('2026-12-16T06:00:00Z', 31.2), false, false],
      ['a new step, the pilot still inside the sector', reply('2026-12-16T06:00:05Z', 31.3), true, false],
      ['a new step, the pilot gone out of the sector', reply('2026-12-16T06:00:05Z', 45), true, true],
    ] as const)('%s', (_, second, pilotsReplaced, sectorsReplaced) => {
      setRawSectors([shanghai]);
      applyOnlineData(reply('2026-12-16T06:00:00Z', 31.2));
      const before = state();
      expect(before.sectors.map((s) => s.aircraftCount)).toEqual([1]);
      applyOnlineData(second);
      const after = state();
      expect(after.pilots !== before.pilots).toBe(pilotsReplaced);
      expect(after.sectors !== before.sectors).toBe(sectorsReplaced);
      expect(after.pilots.map((p) => p.latitude)).toEqual([second.flights[0].latitude]);
      expect(after.sectors.map((s) => s.aircraftCount)).toEqual([second.flights[0].latitude === 45 ? 0 : 1]);
    });

    it('the same list is applied again after the stores were cleared', () => {
      setRawSectors([shanghai]);
      applyOnlineData(reply('2026-12-16T06:00:00Z', 31.2));
      useEnrouteMapStore.getState().resetSessionState();
      useAtcStore.getState().resetAtc();
      applyOnlineData(reply('2026-12-16T06:00:00Z', 31.2));
      expect(state().pilots).toHaveLength(1);
      expect(state().sectors.map((s) => s.aircraftCount)).toEqual([1]);
    });

    it('new sector outlines replace the sectors even when the counts read the same', () => {
      setRawSectors([shanghai]);
      applyOnlineData(reply('2026-12-16T06:00:00Z', 31.2));
      const before = state().sectors;
      setRawSectors([{ ...shanghai }]);
      applyOnlineData(reply('2026-12-16T06:00:05Z', 31.2));
      expect(state().sectors).not.toBe(before);
    });
  });
});
