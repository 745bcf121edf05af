import { describe, expect, it } from 'vitest';
import { circle } from '@turf/turf';
import { buildAtcSectors, loadLevelForCount } from './sectorService';
import { controllerType, facilityName, parseSectorIdentifier, ratingName, type RawSectorRow } from './types';

const row = (icao: string, lon: number, lat: number, radiusNm: number): RawSectorRow => ({
  icao,
  name: icao,
  geojson: { type: 'FeatureCollection', features: [{ geometry: circle([lon, lat], radiusNm, { units: 'nauticalmiles', steps: 36 }).geometry }] },
});
const pilotAt = (lon: number, lat: number, callsign = 'P') => ({ callsign, longitude: lon, latitude: lat });

describe('identifiers, facilities and ratings', () => {
  it.each([
    ['ZSSS_CTR', 'ZSSS', 'CTR'],
    ['ZSSS', 'ZSSS', 'CTR'],
    ['AB_CD', 'AB_CD', 'CTR'],
    ['ZSPD_N_APP', 'ZSPD_N', 'APP'],
    ['ZSPD_DEP', 'ZSPD_DEP', 'CTR'],
    ['zspd_twr', 'zspd', 'TWR'],
  ])('parses %s as %s %s', (id, icao, type) => {
    expect(parseSectorIdentifier(id)).toEqual({ icao, type });
  });

  it.each([
    [{ callsign: 'ZSPD_DEP', facility: 0 }, 'ZSPD', 'APP'],
    [{ callsign: 'ZSPD_DEL', facility: 2 }, 'ZSPD', 'GND'],
    [{ callsign: 'ZSPD_N_APP', facility: 0 }, 'ZSPD', 'APP'],
    [{ callsign: 'ZBAA_TWR', facility: 3 }, 'ZBAA', 'TWR'],
    [{ callsign: 'ZBAA_OBS', facility: 3 }, 'ZBAA', 'TWR'],
    [{ callsign: 'ZBAA_OBS', facility: 7 }, 'ZBAA', 'CTR'],
  ])('controller %o is %s %s', (controller, icao, type) => {
    expect(controllerType(controller)).toEqual({ icao, type });
  });

  it.each([
    [0, 'APP'], [1, 'CTR'], [2, 'GND'], [3, 'TWR'], [4, 'FSS'], [7, 'CTR'], ['x', 'CTR'],
  ])('facility %s reads as %s', (code, name) => expect(facilityName(code)).toBe(name));

  it.each([
    [0, 'Ban'], [1, 'Observer'], [5, 'Controller1'], [12, 'Administrator'], [99, 'Observer'], [-1, 'Observer'], [2.5, 'Observer'],
  ])('rating %s is %s', (code, name) => expect(ratingName(code)).toBe(name));

  it.each([
    [0, 'idle'], [1, 'low'], [3, 'low'], [4, 'medium'], [8, 'medium'], [9, 'high'], [15, 'high'], [16, 'critical'],
  ])('%i aircraft are %s', (count, level) => expect(loadLevelForCount(count)).toBe(level));
});

describe('buildAtcSectors', () => {
  const ctr = row('ZSSS_CTR', 121.3, 31.2, 200);
  const centre = { callsign: 'ZSSS_CTR', facility: 1 };

  it('draws a published outline only while its controller is online', () => {
    expect(buildAtcSectors([ctr], [centre], []).map((e) => [e.sector.id, e.sector.source, e.sector.facility])).toEqual([
      ['ZSSS_CTR', 'navdata', 'CTR'],
    ]);
    expect(buildAtcSectors([ctr], [], [])).toEqual([]);
  });

  it('gives towers their visual range, or 5 NM when it is 0', () => {
    const radius = (visual_range: number) => {
      const [entry] = buildAtcSectors([], [{ callsign: 'ZSPD_TWR', facility: 3, latitude: 31, longitude: 121, visual_range }], []);
      const ring = (entry.sector.polygon as GeoJSON.Polygon).coordinates[0];
      expect(ring).toHaveLength(37);
      return Math.round((ring[0][1] - 31) * 60 * 10) / 10;
    };
    expect(radius(0)).toBe(5);
    expect(radius(10)).toBe(10);
  });

  it('counts a pilot for the most local manned sector, and unmanned outlines swallow nobody', () => {
    const tower = { callsign: 'ZSSS_TWR', facility: 3, latitude: 31.2, longitude: 121.3, visual_range: 0 };
    const unmannedApp = row('ZSSS_APP', 121.3, 31.2, 30);
    const pilots = [pilotAt(121.3, 31.21), pilotAt(121.3, 31.5), pilotAt(121.3, 32.5), pilotAt(0, 0)];
    const entries = buildAtcSectors([ctr, unmannedApp], [centre, tower], pilots);
    const count = Object.fromEntries(entries.map((e) => [e.sector.id, [e.aircraftCount, e.loadLevel]]));
    expect(count).toEqual({ ZSSS_CTR: [2, 'low'], ZSSS_TWR: [1, 'low'] });
  });

  it('16 aircraft in a sector are critical', () => {
    const pilots = Array.from({ length: 16 }, (_, i) => pilotAt(121.3, 31 + i * 0.01));
    expect(buildAtcSectors([ctr], [centre], pilots)[0]).toMatchObject({ aircraftCount: 16, loadLevel: 'critical' });
  });

  it('keeps the published outline when a generated circle has the same id', () => {
    const towerOutline = row('ZSSS_TWR', 121.3, 31.2, 8);
    const entries = buildAtcSectors([towerOutline], [{ callsign: 'ZSSS_TWR', facility: 3, latitude: 31.2, longitude: 121.3 }], []);
    expect(entries.map((e) => [e.sector.id, e.sector.source])).toEqual([['ZSSS_TWR', 'navdata']]);
  });

  it('skips rows without an outline and treats broken geometry as containing nothing', () => {
    const broken: RawSectorRow = { icao: 'ZZZZ_CTR', geojson: { features: [{ geometry: { type: 'Polygon', coordinates: [[[0, 0]]] } }] } };
    const entries = buildAtcSectors([{ icao: 'X_CTR', geojson: null }, broken], [{ callsign: 'ZZZZ_CTR' }, { callsign: 'X_CTR' }], [pilotAt(0.001, 0.001)]);
    expect(entries.map((e) => [e.sector.id, e.aircraftCount])).toEqual([['ZZZZ_CTR', 0]]);
  });
});
