import { describe, expect, it } from 'vitest';
import { mapSearchResults } from './searchMapper';

const reply = {
  waypoints: [{ id: 7, waypoint_identifier: 'ELNEX', waypoint_type: 'W', icao_code: 'ZS', waypoint_latitude: 31.2, waypoint_longitude: 121.3 }],
  airways: [
    {
      id: 3,
      seqno: 40,
      route_identifier: 'B208',
      waypoint_identifier: 'ELNEX',
      route_type: 'O',
      flightlevel: 'H',
      direction_restriction: 'F',
      waypoint_latitude: '31.2',
      waypoint_longitude: '121.3',
    },
  ],
  ndbs: [{ ndb_identifier: 'PK', ndb_name: 'PUDONG', ndb_frequency: 345, navaid_class: 'HW', ndb_latitude: 31.1, ndb_longitude: 121.8 }],
  vors: [{ id: 12, vor_identifier: 'PDN', vor_name: 'PUDONG', vor_frequency: 114.7, navaid_class: 'VDHW', vor_latitude: 31.15, vor_longitude: 121.8 }],
  airports: [
    {
      id: 1,
      airport_identifier: 'ZSPD',
      airport_name: 'SHANGHAI PUDONG',
      iata_ata_designator: 'PVG',
      ifr_capability: 'Y',
      longest_runway_surface_code: 'H',
      airport_ref_latitude: 31.1434,
      airport_ref_longitude: 121.805,
    },
    { id: 2, airport_identifier: 'ZSSS', airport_name: 'HONGQIAO', ifr_capability: 'N', longest_runway_surface_code: 'S' },
  ],
  total: 6,
};

describe('database results as search items', () => {
  const items = mapSearchResults(reply);

  it('lists airports, VORs, NDBs, airway points, then waypoints, with ids per type', () => {
    expect(items.map((i) => i.id)).toEqual([
      'airport:1:ZSPD:0',
      'airport:2:ZSSS:1',
      'vor:12:PDN:0',
      'ndb:unknown:PK:0',
      'airway:3:40:0',
      'waypoint:7:ELNEX:0',
    ]);
  });

  it('writes the lines of each type', () => {
    expect(items.map((i) => [i.title, i.subtitle, i.description])).toEqual([
      ['ZSPD', 'SHANGHAI PUDONG', 'IFR Airport · PVG'],
      ['ZSSS', 'HONGQIAO', 'Soft Field Airport · N/A'],
      ['PDN', 'PUDONG', '114.7MHz · VOR/DME'],
      ['PK', 'PUDONG', '345kHz · NDB (High Power)'],
      ['B208', 'ELNEX', 'Oceanic Route · High Level · Forward Only'],
      ['ELNEX', 'Waypoint', 'RNAV Waypoint · ZS'],
    ]);
  });

  it('reads coordinates from numbers or numeric text, null when missing', () => {
    expect(items[0].coord).toEqual({ lat: 31.1434, lon: 121.805 });
    expect(items[1].coord).toBeNull();
    expect(items[4].coord).toEqual({ lat: 31.2, lon: 121.3 });
    expect(items[0].raw).toBe(reply.airports[0]);
    expect(items[0].colorClassName).toBe('text-sky-700 dark:text-sky-300');
  });

  it('leaves out the identifier part when the record has none', () => {
    expect(mapSearchResults({ waypoints: [{ id: 9 }] })[0].id).toBe('waypoint:9:0');
    expect(mapSearchResults(null)).toEqual([]);
  });
});
