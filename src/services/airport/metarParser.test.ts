import { describe, expect, it } from 'vitest';
import { pickStationRecord, readMetarWind } from './metarParser';

describe('choosing the station record', () => {
  const zspd = { icaoId: 'ZSPD' };
  const zsss = { icaoId: ' zsss ' };
  it.each([
    ['the matching station in a list', [zspd, zsss], 'ZSSS', zsss],
    ['a single record', zspd, 'ZSSS', zspd],
    ['the first record when none matches', [zspd, zsss], 'KJFK', zspd],
    ['null for an empty list', [], 'ZSPD', null],
    ['null for no data', null, 'ZSPD', null],
  ])('takes %s', (_, reply, icao, expected) => {
    expect(pickStationRecord(reply as never, icao)).toBe(expected);
  });
});

describe('reading the METAR wind', () => {
  it.each([
    [{ wdir: 340, wspd: 18 }, { direction: 340, speed: 18 }],
    [{ wdir: '270', wspd: '12' }, { direction: 270, speed: 12 }],
    [{ wdir: 'VRB', wspd: 3 }, { direction: null, speed: 3 }],
    [{ wdir: 'vrb', wspd: 3 }, { direction: null, speed: 3 }],
    [{ wdir: 'north', wspd: 'calm' }, { direction: null, speed: null }],
    [{ wdir: Number.NaN, wspd: Number.POSITIVE_INFINITY }, { direction: null, speed: null }],
    [{}, { direction: null, speed: null }],
  ])('%j gives %j', (metar, wind) => {
    expect(readMetarWind(metar)).toEqual(wind);
  });
});
