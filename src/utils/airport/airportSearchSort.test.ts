import { beforeAll, describe, expect, it } from 'vitest';
import { i18n } from '../../i18n';
import type { AirportRecord } from '../../services/api/services/info';
import { rankAirport, sortAirportsByQuery } from './airportSearchSort';

const airport = (airport_identifier: string, extra: Partial<AirportRecord> = {}): AirportRecord => ({
  airport_identifier,
  icao_code: extra.icao_code ?? '',
  airport_name: extra.airport_name ?? `${airport_identifier} Intl`,
  iata_ata_designator: extra.iata_ata_designator ?? '',
  ...extra,
});

beforeAll(() => i18n.changeLanguage('en-US'));

describe('airport ranking', () => {
  it.each([
    ['ZBAA', airport('ZBAA'), 'exact-ident', 0],
    ['zbaa ', airport('ZBAA'), 'exact-ident', 0],
    ['ZBAA', airport('XXXX', { icao_code: 'ZBAA' }), 'exact-ident', 0],
    ['ZBA', airport('ZBAAX'), 'prefix-ident', 5],
    ['BAA', airport('ZBAA'), 'substring-ident', 1],
    ['PEK', airport('ZBAA', { iata_ata_designator: 'PEK' }), 'iata', 0],
    ['PE', airport('ZBAA', { iata_ata_designator: 'PEK' }), 'iata', 1],
    ['EK', airport('ZBAA', { iata_ata_designator: 'PEK' }), 'iata', 3],
    ['PVG', airport('ZSPD', { airport_identifier_3letter: 'PVG' }), 'iata', 0],
    ['CAPITAL', airport('ZBAA', { airport_name: 'Beijing Capital' }), 'name', 8],
    ['QQQ', airport('ZBAA'), 'other', 0],
    ['', airport('ZBAA'), 'other', 0],
  ])('%j against %j is %s with sub-rank %d', (query, record, tier, subRank) => {
    const q = query.trim().toUpperCase();
    expect(rankAirport(record, q)).toMatchObject({ tier, subRank });
  });

  it('orders by tier, then sub-rank, then identifier, on a copy', () => {
    const list = [
      airport('ZBAAX'),
      airport('KPEK', { airport_name: 'Pekin Municipal' }),
      airport('ZBAD', { airport_name: 'Beijing Daxing' }),
      airport('ZBAA', { iata_ata_designator: 'PEK' }),
    ];
    expect(sortAirportsByQuery(list, 'ZBAA').map((a) => a.airport_identifier)).toEqual(['ZBAA', 'ZBAAX', 'KPEK', 'ZBAD']);
    expect(sortAirportsByQuery(list, 'PEK').map((a) => a.airport_identifier).slice(0, 2)).toEqual(['KPEK', 'ZBAA']);
    expect(list[0].airport_identifier).toBe('ZBAAX');
  });

  it('puts the airport whose IATA code is the query before one whose name contains it', () => {
    const list = [airport('ZZZZ', { airport_name: 'Pekoe Field' }), airport('ZBAA', { iata_ata_designator: 'PEK' })];
    expect(sortAirportsByQuery(list, 'pek').map((a) => a.airport_identifier)).toEqual(['ZBAA', 'ZZZZ']);
  });

  it('breaks ties of equal tier and sub-rank by identifier', () => {
    const list = [airport('ZSSS', { airport_name: 'Shanghai Hongqiao' }), airport('ZSPD', { airport_name: 'Shanghai Pudong' })];
    expect(sortAirportsByQuery(list, 'SHANGHAI').map((a) => a.airport_identifier)).toEqual(['ZSPD', 'ZSSS']);
  });
});
