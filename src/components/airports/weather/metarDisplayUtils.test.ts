import { describe, expect, it } from 'vitest';
import { formatWeatherTime, formatWindDirection, hasWeatherContent, tafPeriodLine, tafPeriodTag } from './metarDisplayUtils';

describe('weather display values', () => {
  it.each([
    [1_700_000_000, '2023-11-14 22:13 UTC'],
    [1_700_000_000_000, '2023-11-14 22:13 UTC'],
    ['1700000000', '2023-11-14 22:13 UTC'],
    [undefined, '—'],
    [Number.NaN, '—'],
    [1e20, '—'],
  ])('time %j reads %j', (time, shown) => {
    expect(formatWeatherTime(time)).toBe(shown);
  });

  it.each([
    [339.6, '340°'],
    ['270', '270°'],
    ['VRB', 'VRB'],
    [null, '—'],
    ['', '—'],
  ])('wind direction %j reads %j', (wdir, shown) => {
    expect(formatWindDirection(wdir)).toBe(shown);
  });
});

describe('forecast periods', () => {
  it.each([
    [{ wxString: 'TEMPO TSRA' }, 'TEMPO'],
    [{ wxString: 'TSRA', fcstChange: 'TEMPO' }, 'TEMPO'],
    [{ wxString: 'SHRA', fcstChange: 'PROB30' }, 'PROB'],
    [{ fcstChange: 'PROB30 TEMPO' }, 'TEMPO'],
    [{ fcstChange: 'FM' }, 'FM'],
    [{ fcstChange: 'becmg' }, 'BECMG'],
    [{ wxString: 'RA' }, null],
    [{}, null],
  ])('%j is tagged %j', (period, label) => {
    expect(tafPeriodTag(period)?.label ?? null).toBe(label);
  });

  it.each([
    [{ wdir: 340, wspd: 18, visib: '9999', wxString: 'TSRA' }, '340° / 18 kt · ≥10 km · TSRA'],
    [{ wdir: 'VRB', wspd: '3', visib: 'P6SM' }, 'VRB / 3 kt · >9.7 km'],
    [{}, '— / — · —'],
  ])('%j reads %j', (period, line) => {
    expect(tafPeriodLine(period)).toBe(line);
  });
});

describe('whether there is weather to show', () => {
  it.each([
    ['nothing', null, null, false],
    ['an empty METAR and a TAF without periods', { icaoId: 'ZSPD', name: 'Pudong' }, { fcsts: [] }, false],
    ['a METAR with raw text only', { rawOb: 'METAR ZSPD NIL' }, null, true],
    ['a TAF with a period', null, { fcsts: [{}] }, true],
  ])('%s: %s', (_, metar, taf, shown) => {
    expect(hasWeatherContent(metar, taf)).toBe(shown);
  });
});
