// @vitest-environment node
import { beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import type { ChartItem } from '../../types/charts';
import { chartCategoryOf, chartItemsFromData, filterCharts, groupCharts, runwayGroupKey } from './chartsParse';

beforeAll(() => i18n.changeLanguage('en-US'));

function chart(chart_id: string, name: string, type = 'APP'): ChartItem {
  return chartItemsFromData([{ chart_id, name, type, airport_icao: 'ZSPD' }])[0];
}

describe('chart records', () => {
  it.each([
    ['apt', 'APT'],
    [' star ', 'STAR'],
    ['APP', 'APP'],
    ['TAXI', 'REF'],
    [undefined, 'REF'],
  ])('type %j is category %s', (type, category) => {
    expect(chartCategoryOf(type)).toBe(category);
  });

  it.each([
    ['a list', [{ chart_id: 'A', type: 'SID' }, 'junk', null, { chart_id: 'B' }]],
    ['an object with charts', { charts: [{ chart_id: 'A', type: 'SID' }, 7, { chart_id: 'B' }] }],
    ['an object of lists', { SID: [{ chart_id: 'A', type: 'SID' }], other: [{ chart_id: 'B' }], note: 'x' }],
  ])('reads %s and drops entries that are no records', (_label, data) => {
    expect(chartItemsFromData(data as never).map((c) => [c.chart_id, c.category])).toEqual([
      ['A', 'SID'],
      ['B', 'REF'],
    ]);
  });
});

describe('runway groups', () => {
  it.each([
    ['ILS RWY 09L/27R', 'RW09L/27R'],
    ['VOR RWY 9', 'RW09'],
    ['RNAV (GNSS) RW16L-16R', 'RW16L/16R'],
    ['SID RWY 16L/16R PIKAS 1D', 'RW16L/16R'],
    ['ils rwy 35c', 'RW35C'],
    ['AIRPORT', null],
    ['RWY 123 NOTES', null],
  ])('%s → %s', (name, key) => {
    expect(runwayGroupKey(name)).toBe(key);
  });

  it('groups by runway in locale order with General last, charts by id with numbers in order', () => {
    const groups = groupCharts([
      chart('ZSPD-10', 'VOR RWY 9'),
      chart('ZSPD-2', 'ILS RWY 09L/27R'),
      chart('ZSPD-1', 'NOTES'),
      chart('ZSPD-9', 'ILS RWY 9'),
    ]);
    expect(groups.map((g) => [g.key, g.charts.map((c) => c.chart_id)])).toEqual([
      ['RW09', ['ZSPD-9', 'ZSPD-10']],
      ['RW09L/27R', ['ZSPD-2']],
      ['general', ['ZSPD-1']],
    ]);
  });

  it('puts a list of airport charts in one group whatever their names', () => {
    const groups = groupCharts([chart('B', 'APT RWY 16', 'APT'), chart('A', 'PARKING', 'APT')]);
    expect(groups).toHaveLength(1);
    expect(groups[0]).toMatchObject({ key: 'apt-all', kind: 'apt-all' });
    expect(groups[0].charts.map((c) => c.chart_id)).toEqual(['A', 'B']);
  });

  it('filters on name, type and id, ignoring case and blanks around the query', () => {
    const charts = [chart('ZSPD-APP-1', 'ILS RWY 16L'), chart('ZSPD-REF-2', 'Airport information', 'REF')];
    expect(filterCharts(charts, '  ils ').map((c) => c.chart_id)).toEqual(['ZSPD-APP-1']);
    expect(filterCharts(charts, 'ref').map((c) => c.chart_id)).toEqual(['ZSPD-REF-2']);
    expect(filterCharts(charts, ' ')).toHaveLength(2);
  });
});
