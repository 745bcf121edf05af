import { describe, expect, it } from 'vitest';
import { circle, destination } from '@turf/turf';
import { buildAtcTimeline } from './flightAtcMatchService';
import { appliesAtAltitude, assumedAltitudeAt } from './flightPhaseService';
import { buildAtcSectors } from './sectorService';
import type { RawSectorRow } from './types';

const ring = (icao: string, lon: number, lat: number, radiusNm: number): RawSectorRow => ({
  icao,
  name: icao,
  geojson: { features: [{ geometry: circle([lon, lat], radiusNm, { units: 'nauticalmiles', steps: 48 }).geometry }] },
});
const ZSPD: [number, number] = [121.805, 31.1434];
const ZBAA: [number, number] = [116.585, 40.0801];
const nmEast = (from: [number, number], nm: number) => destination(from, nm, 90, { units: 'nauticalmiles' }).geometry.coordinates as [number, number];

describe('flight phase rules', () => {
  it.each([
    ['CTR', 19700, true], ['CTR', 19699, false], ['APP', 19699, true], ['APP', 19700, false],
    ['TWR', 0, true], ['FSS', 35000, true], ['CTR', null, true], ['APP', null, false],
  ] as const)('%s at %s ft applies: %s', (type, altitude, applies) => expect(appliesAtAltitude(type, altitude)).toBe(applies));

  it.each([
    [29.9, 0], [30.1, 20700],
  ])('a point %s NM from the departure is assumed at %s ft', (nm, altitude) => {
    expect(assumedAltitudeAt(nmEast(ZSPD, nm), ZSPD, ZBAA)).toBe(altitude);
  });
});

describe('buildAtcTimeline', () => {
  const rows = [ring('ZSPD_APP', ...ZSPD, 30), ring('ZSHA_CTR', 121.3, 31.5, 250), ring('ZBPE_CTR', 116.6, 39.5, 250)];
  const route: [number, number][] = [ZSPD, [120, 34], [117, 38.5], ZBAA];
  const base = (pilots: Record<string, unknown>[], controllers: Record<string, unknown>[]) => ({
    callsign: 'CES5101',
    route,
    departureIcao: 'ZSPD',
    destinationIcao: 'ZBAA',
    departure: ZSPD,
    destination: ZBAA,
    sectors: buildAtcSectors(rows, controllers, pilots),
    pilots,
  });
  const controllers = [{ callsign: 'ZSPD_APP', facility: 0 }, { callsign: 'ZSHA_CTR', facility: 1 }, { callsign: 'ZBPE_CTR', facility: 1 }];

  it('an approach controller alone at the departure gives one override entry for ground', () => {
    const timeline = buildAtcTimeline(base([], [{ callsign: 'ZSPD_APP', facility: 0 }]));
    expect(timeline.entries.map((e) => [e.id, e.sector.id, e.phase, e.viaOverride])).toEqual([['ZSPD_GND_override', 'ZSPD_APP', 'departure', true]]);
    expect(timeline.entries[0].status).toBe('upcoming');
    expect(timeline.aircraftPosition).toBeNull();
  });

  it.each([
    ['on the ground at Pudong', { latitude: ZSPD[1], longitude: ZSPD[0], altitude: 13 }, 'ZSPD_APP', ['current', 'upcoming', 'upcoming']],
    ['at FL350 over the departure approach outline', { latitude: ZSPD[1], longitude: ZSPD[0] + 0.1, altitude: 35000 }, 'ZSHA_CTR', ['completed', 'current', 'upcoming']],
    ['at FL350 over Beijing', { latitude: 39.6, longitude: 116.6, altitude: 35000 }, 'ZBPE_CTR', ['completed', 'completed', 'current']],
    ['outside every sector', { latitude: 0, longitude: 60, altitude: 35000 }, null, ['upcoming', 'upcoming', 'upcoming']],
  ])('an aircraft %s', (_, position, current, statuses) => {
    const timeline = buildAtcTimeline(base([{ callsign: 'CES5101', ...position }], controllers));
    expect(timeline.entries.map((e) => e.sector.id)).toEqual(['ZSPD_APP', 'ZSHA_CTR', 'ZBPE_CTR']);
    expect(timeline.currentSectorId).toBe(current);
    expect(timeline.entries.map((e) => e.status)).toEqual(statuses);
  });

  it('without the flight among the pilots every entry is upcoming', () => {
    const timeline = buildAtcTimeline(base([{ callsign: 'OTHER1', latitude: ZSPD[1], longitude: ZSPD[0] }], controllers));
    expect(timeline.entries.every((e) => e.status === 'upcoming')).toBe(true);
    expect(timeline.aircraftPosition).toBeNull();
  });
});
