import { describe, expect, it } from 'vitest';
import type { SearchItem } from '../search/searchItem';
import { formatFlightLevel, formatSessionTime, formatText, formatWithUnit, searchDetailGroups } from './searchInfoParse';

const item = (type: SearchItem['type'], raw: Record<string, unknown>): SearchItem => ({
  id: `${type}:1`,
  type,
  title: 'T',
  subtitle: '',
  description: '',
  colorClassName: '',
  coord: null,
  raw,
});

/** Field values of a detail view as "group/label=value". */
function flat(i: SearchItem, now?: number): string[] {
  return searchDetailGroups(i, now).flatMap((g) =>
    g.fields.map((f) => `${g.titleKey.split('.').pop()}/${f.label ?? f.labelKey?.split('.').pop()}=${f.value}`),
  );
}

describe('detail value formats', () => {
  const now = Date.parse('2026-12-15T12:00:00Z');
  it.each([
    ['2026-12-15T11:18:30Z', '41m'],
    ['2026-12-15T10:55:00Z', '1h5m'],
    ['2026-12-14T09:00:00Z', '27h0m'],
    ['2026-12-15T12:30:00Z', '0m'],
    ['yesterday', '--'],
    [undefined, '--'],
  ])('session time from %j is %s', (logon, expected) => {
    expect(formatSessionTime(logon, now)).toBe(expected);
  });

  it.each([
    [formatFlightLevel(35049), 'FL350'],
    [formatFlightLevel('12050'), 'FL121'],
    [formatFlightLevel(undefined), '--'],
    [formatWithUnit('114.70', ' MHz'), '114.7 MHz'],
    [formatWithUnit('abc', ' ft'), '--'],
    [formatWithUnit('', ' ft'), '--'],
    [formatText('  PUDONG  '), 'PUDONG'],
    [formatText('   '), '--'],
    [formatText(null), '--'],
  ])('%s = %s', (actual, expected) => {
    expect(actual).toBe(expected);
  });
});

describe('detail groups', () => {
  it('lays out an airport with fixed and localised labels', () => {
    expect(
      flat(item('airport', { airport_identifier: 'ZSPD', airport_name: 'PUDONG', airport_ref_latitude: 39.99999999, airport_ref_longitude: -0.5, elevation: 13, ifr_capability: 'Y', longest_runway_surface_code: 'H' })),
    ).toEqual([
      'airportInfo/ICAO=ZSPD',
      'airportInfo/IATA=--',
      'airportInfo/airportName=PUDONG',
      `locationCapability/latitude=40°00'00" N`,
      `locationCapability/longitude=0°30'00" W`,
      'locationCapability/elevation=13 ft',
      'locationCapability/capability=IFR Airport',
    ]);
  });

  it('gives an AIRMET/SIGMET its fall-back fields and "--" for a missing raw message', () => {
    const groups = searchDetailGroups(item('airsigmet', { airSigmetType: 'SIGMET', altitudeHi2: 34000, altitudeLo1: 12000, valid_to: '2026-12-15T18:00Z', rawSigmet: '   ' }));
    const fields = groups.flatMap((g) => g.fields);
    const value = (key: string) => fields.find((f) => f.labelKey === `search.detail.fields.${key}`)?.value;
    expect(value('topAltitude')).toBe('FL340');
    expect(value('bottomAltitude')).toBe('FL120');
    expect(value('validFrom')).toBe('--');
    expect(value('validTo')).toBe('2026-12-15T18:00Z');
    expect(fields.find((f) => f.block)).toMatchObject({ value: '--' });
  });

  it('shows a pilot flight plan only when there is one, and no NaN level', () => {
    const withoutPlan = flat(item('pilot', { callsign: 'CCA1', cid: 5 }));
    expect(withoutPlan.some((v) => v.startsWith('flightPlan/'))).toBe(false);
    expect(withoutPlan).toContain('flightStatus/altitude=--');
    expect(withoutPlan).toContain('pilotInfo/CID=5');
    expect(flat(item('pilot', { callsign: 'CCA1', flight_plan: { altitude: '35000' } }))).toContain('flightPlan/cruiseAltitude=35000 ft');
  });

  it('gives a controller a location group only with something in it', () => {
    expect(flat(item('controller', { callsign: 'ZSPD_APP', visual_range: 0 }))).toContain('controllerInfo/visualRange=--');
    expect(searchDetailGroups(item('controller', { callsign: 'ZSPD_APP' })).map((g) => g.titleKey)).toEqual(['search.detail.groups.controllerInfo']);
    const atis = searchDetailGroups(item('controller', { callsign: 'ZSPD_APP', text_atis: ['LINE 1', 'LINE 2'], latitude: 31, longitude: 121, visual_range: 150 }));
    expect(atis[1].fields.map((f) => f.value)).toEqual([`31°00'00" N`, `121°00'00" E`, 'LINE 1\nLINE 2']);
    expect(atis[0].fields.at(-1)?.value).toBe('150 NM');
  });
});
