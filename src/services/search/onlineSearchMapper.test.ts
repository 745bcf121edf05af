import { describe, expect, it } from 'vitest';
import type { OnlineControllerRecord, OnlinePilotRecord } from '../atc/types';
import { controllerItem, matchOnlineByLocation, matchOnlineByText, pilotItem, searchDistanceNm } from './onlineSearchMapper';

const pilot = (callsign: string, extra: Partial<OnlinePilotRecord> = {}): OnlinePilotRecord => ({ callsign, cid: '1000', ...extra });

describe('online text matching', () => {
  const titles = (pilots: OnlinePilotRecord[], query: string, controllers: OnlineControllerRecord[] = []) =>
    matchOnlineByText({ pilots, controllers }, query).map((i) => i.title);

  it('needs every token to match and ranks equal, then prefix, then contains', () => {
    const pilots = [
      pilot('XCCA123', { flight_plan: { route: 'DCT ZSPD' } }), // contains + contains = 4
      pilot('CCA123', { flight_plan: { route: 'DCT ZSPD' } }), // equal + contains = 2
      pilot('CCA1234', { flight_plan: { departure: 'ZSPD' } }), // prefix + equal = 1
      pilot('CCA1235', { flight_plan: { departure: 'ZBAA' } }), // second token matches nothing
    ];
    expect(titles(pilots, 'cca123  zspd')).toEqual(['CCA1234', 'CCA123', 'XCCA123']);
  });

  it('orders equal scores by callsign and keeps 15', () => {
    const pilots = Array.from({ length: 20 }, (_, i) => pilot(`CES${String(20 - i).padStart(2, '0')}`, { flight_plan: { arrival: 'ZSSS' } }));
    const found = titles(pilots, 'ZSSS');
    expect(found).toHaveLength(15);
    expect(found[0]).toBe('CES01');
    expect(found[14]).toBe('CES15');
  });

  it('skips records without a callsign and non-text candidates, and an empty query finds nothing', () => {
    const pilots = [pilot('', { name: 'ZSPD FAN' }), { cid: 'ZSPD' } as OnlinePilotRecord, pilot('CSN1', { cid: 4242 as never })];
    expect(titles(pilots, 'ZSPD')).toEqual([]);
    expect(titles(pilots, '4242')).toEqual([]);
    expect(titles([pilot('CSN1')], '   ')).toEqual([]);
  });

  it('finds controllers by callsign prefix, frequency and facility', () => {
    const controllers: OnlineControllerRecord[] = [
      { callsign: 'ZSPD_APP', cid: '7', facility: 0, frequency: '119.750' },
      { callsign: 'ZSHA_CTR', cid: '8', facility: 1, frequency: '124.300' },
    ];
    expect(titles([], 'ZSPD', controllers)).toEqual(['ZSPD_APP']);
    expect(titles([], '124.3', controllers)).toEqual(['ZSHA_CTR']);
    expect(titles([], 'APP', controllers)).toEqual(['ZSPD_APP']);
  });
});

describe('online location matching', () => {
  const center = { lat: 31.14, lon: 121.8 };
  // about 1.0, 2.0, ... 20.0 NM north of the centre
  const ring = Array.from({ length: 20 }, (_, i) => pilot(`P${String(i + 1).padStart(2, '0')}`, { latitude: center.lat + (i + 1) / 60, longitude: center.lon }));

  it('keeps the 15 nearest within the radius, nearest first, with the distance shown', () => {
    const far = pilot('FAR', { latitude: center.lat + 30 / 60, longitude: center.lon });
    const noPosition = pilot('NOPOS');
    const items = matchOnlineByLocation({ pilots: [far, noPosition, ...ring.slice().reverse()], controllers: [] }, center, 25);
    expect(items.map((i) => i.title)).toEqual(ring.slice(0, 15).map((p) => p.callsign));
    expect(items[0].description.startsWith('1.0 NM')).toBe(true);
  });

  it.each([0, -5, Number.NaN, Number.POSITIVE_INFINITY])('finds nothing with radius %s', (radius) => {
    expect(matchOnlineByLocation({ pilots: ring, controllers: [] }, center, radius)).toEqual([]);
  });

  it('measures on a sphere of 6,371 km', () => {
    expect(searchDistanceNm({ lat: 0, lon: 0 }, { lat: 1, lon: 0 })).toBeCloseTo((6371000 * Math.PI) / 180 / 1852, 9);
  });
});

describe('online item texts', () => {
  it.each([
    [
      'full flight plan',
      pilot('CCA1501', { name: 'Li Lei', altitude: 35012, groundspeed: 451, flight_plan: { departure: 'ZBAA', arrival: 'ZSPD', aircraft: 'A333' } }),
      'ZBAA → ZSPD · A333',
      'FL350 · 451 kt · Li Lei · CID 1000',
    ],
    ['arrival only', pilot('CCA1', { flight_plan: { arrival: 'ZSPD' } }), '---- → ZSPD', 'CID 1000'],
    ['aircraft only', pilot('CCA2', { name: 'Han', flight_plan: { aircraft: 'B738' } }), 'B738', 'Han · CID 1000'],
    ['no altitude, no id', { callsign: 'CCA3', name: 'Mei', altitude: undefined }, 'Mei', 'Mei'],
  ])('%s', (_case, record, subtitle, description) => {
    const item = pilotItem(record as OnlinePilotRecord);
    expect(item.subtitle).toBe(subtitle);
    expect(item.description).toBe(description);
    expect(item.id).not.toContain('undefined');
  });

  it('names facilities and ratings, unknown codes as CTR and Observer', () => {
    expect(controllerItem({ callsign: 'ZSPD_TWR', cid: '9', facility: 3, frequency: '118.100', name: 'Wu', rating: 5 }, 3.14159)).toMatchObject({
      id: 'controller:9:ZSPD_TWR',
      subtitle: 'TWR · 118.100',
      description: '3.1 NM · Wu · Controller1',
    });
    expect(controllerItem({ callsign: 'X_CTR', facility: 42, rating: 99 })).toMatchObject({ subtitle: 'CTR', description: 'Observer', id: 'controller:unknown:X_CTR' });
  });
});
