import { beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import { formatFrequencyMhz, frequencyLabel, groupFrequencies } from './frequencyParse';

const t = (key: string) => i18n.t(key);

beforeAll(() => i18n.changeLanguage('en-US'));

describe('frequency format', () => {
  it.each([
    [121.7, '121.70'],
    [118.1, '118.10'],
    [121.725, '121.725'],
    [121.7251, '121.725'],
    [121, '121.00'],
    ['122.8', '122.80'],
    [Number.NaN, '--'],
    [undefined, '--'],
    ['abc', '--'],
  ])('%s shows %s', (value, shown) => {
    expect(formatFrequencyMhz(value)).toBe(shown);
  });
});

describe('frequency grouping', () => {
  it('keeps CLR and DEL apart, both titled Clearance Delivery, in their own orders', () => {
    const groups = groupFrequencies(
      [
        { communication_type: 'DEL', communication_frequency: 121.9 },
        { communication_type: 'clr ', communication_frequency: 121.8 },
      ],
      t,
    );
    expect(groups.map((g) => [g.code, g.title, g.order])).toEqual([
      ['CLR', 'Clearance Delivery', 9],
      ['DEL', 'Clearance Delivery', 10],
    ]);
  });

  it('orders known types, other codes and the uncategorised last', () => {
    const groups = groupFrequencies(
      [
        { communication_type: '' },
        { communication_type: 'FSS' },
        { communication_type: 'TWR' },
        { communication_type: 'ATIS' },
        { communication_type: 'RADAR' },
        { communication_type: 'TWR' },
        { communication_type: 'AFIS' },
      ],
      t,
    );
    expect(groups.map((g) => [g.title, g.order, g.items.length])).toEqual([
      ['Automatic Terminal Information Service', 0, 1],
      ['Tower', 5, 2],
      ['AFIS', 900, 1],
      ['FSS', 900, 1],
      ['Radar', 900, 1],
      ['Uncategorized', 999, 1],
    ]);
  });

  it('labels a row by callsign, else its type, else "--"', () => {
    expect([
      frequencyLabel({ callsign: ' Pudong Tower ', communication_type: 'TWR' }),
      frequencyLabel({ callsign: null, communication_type: 'TWR' }),
      frequencyLabel({}),
    ]).toEqual(['Pudong Tower', 'TWR', '--']);
  });
});
