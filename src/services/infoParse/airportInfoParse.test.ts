import { beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import type { RunwayRecord } from '../api/services/airport';
import { airportInfoGroups, groupRunwayEnds, physicalRunwayKey, runwayCardView, runwaySummary } from './airportInfoParse';

const end = (runway_identifier: string, extra: Partial<RunwayRecord> = {}): RunwayRecord => ({ runway_identifier, ...extra });

beforeAll(() => i18n.changeLanguage('en-US'));

describe('physical runway grouping', () => {
  it.each([
    ['RW01', 'RW01 / RW19'],
    ['RW19', 'RW01 / RW19'],
    ['RW36L', 'RW18R / RW36L'],
    ['rw18r', 'RW18R / RW36L'],
    ['RWY09C', 'RW09C / RW27C'],
    ['9', 'RW09 / RW27'],
    ['RW18', 'RW18 / RW36'],
    ['RW37', 'single-RW37'],
    ['RW00', 'single-RW00'],
    ['H1', 'single-H1'],
    ['RW09X', 'single-RW09X'],
  ])('%s belongs to %s', (identifier, key) => {
    expect(physicalRunwayKey(identifier)).toBe(key);
  });

  it('pairs ends two by two in input order; an end without a partner shows no pair', () => {
    const groups = groupRunwayEnds([end('RW01'), end('RW01L'), end('RW19')]);
    expect(groups.map((g) => g.key)).toEqual(['RW01 / RW19', 'RW01L / RW19R']);
    expect(groups[0].cards.map((p) => p.map((r) => r.runway_identifier))).toEqual([['RW01', 'RW19']]);
    expect(groups[1].members).toHaveLength(1);
  });

  it('gives helipads and ends without a reciprocal a card of their own, titled by the end', () => {
    const helipad = end('H1', { runway_length: 98, runway_width: 98, landing_threshold_elevation: 30 });
    const groups = groupRunwayEnds([end('RW01', { llz_identifier: 'IAB' }), helipad, end('RW01L'), end('RW19'), end('RW01', { runway_length: 3000 })]);
    expect(groups.map((g) => [g.key, g.title, g.cards.map((c) => c.map((r) => r.runway_identifier))])).toEqual([
      ['RW01 / RW19', 'RW01 / RW19', [['RW01', 'RW19'], ['RW01']]],
      ['single-H1', 'H1', [['H1']]],
      ['RW01L / RW19R', 'RW01L', [['RW01L']]],
    ]);
    expect(runwayCardView(groups[1].cards[0])).toEqual({
      ends: [{ identifier: 'H1', bearing: '--' }],
      lengthMetres: 30,
      widthMetres: 30,
      thresholdElevationMetres: 9,
      approachAid: null,
    });
  });

  it('summarises pairs, ends and the longest runway in metres', () => {
    expect(runwaySummary([end('RW01', { runway_length: 12467 }), end('RW19', { runway_length: 10000 }), end('RW05')])).toEqual({
      pairs: 2,
      runways: 3,
      longestMetres: 3800,
    });
    expect(runwaySummary([end('RW01')]).longestMetres).toBeNull();
  });

  it('shows the first end dimensions in metres and either end approach aid', () => {
    const view = runwayCardView([
      end('RW16L', { runway_magnetic_bearing: 163.6, runway_length: 11483, runway_width: 197, landing_threshold_elevation: 10 }),
      end('RW34R', { runway_magnetic_bearing: 343.6, llz_identifier: 'IPD' }),
    ]);
    expect(view).toEqual({
      ends: [
        { identifier: 'RW16L', bearing: '164°' },
        { identifier: 'RW34R', bearing: '344°' },
      ],
      lengthMetres: 3500,
      widthMetres: 60,
      thresholdElevationMetres: 3,
      approachAid: 'IPD',
    });
    const bare = runwayCardView([end('RW01'), end('RW19')]);
    expect(bare).toMatchObject({ lengthMetres: null, widthMetres: null, thresholdElevationMetres: null, approachAid: null });
  });
});

describe('info groups', () => {
  it('shows "--" for missing and zero operating values and degrees-minutes-seconds for the position', () => {
    const groups = airportInfoGroups({
      airport_identifier: 'ZSPD',
      airport_name: 'Shanghai Pudong',
      iata_ata_designator: '',
      airport_ref_latitude: 31.1434,
      airport_ref_longitude: 121.8052,
      elevation: 13,
      transition_altitude: 3000,
      transition_level: 0,
      speed_limit: 250,
    });
    const values = Object.fromEntries(groups.flatMap((g) => g.fields.map((f) => [f.labelKey.split('.').pop(), f.value])));
    expect(values).toEqual({
      icao: 'ZSPD',
      airportName: 'Shanghai Pudong',
      iata: '--',
      refLatitude: `31°08'36" N`,
      refLongitude: `121°48'19" E`,
      elevation: '13 ft',
      transitionAltitude: '3000 ft',
      transitionLevel: '--',
      speedLimit: '250 kt',
      speedLimitAltitude: '--',
    });
  });
});
