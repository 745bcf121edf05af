// Online text matching per keystroke over 5,000 pilots: `npx vitest bench --run src/services/search`.
import { bench, describe } from 'vitest';
import type { OnlineControllerRecord, OnlinePilotRecord } from '../atc/types';
import { matchOnlineByLocation, matchOnlineByText } from './onlineSearchMapper';

const AIRPORTS = ['ZBAA', 'ZSPD', 'ZSSS', 'ZGGG', 'RJTT', 'KLAX', 'EGLL', 'VHHH', 'WSSS', 'OMDB'];
const AIRLINES = ['CCA', 'CES', 'CSN', 'JAL', 'ANA', 'UAL', 'BAW', 'CPA', 'SIA', 'UAE'];
let seed = 7;
const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
const pick = <T>(xs: readonly T[]) => xs[Math.floor(random() * xs.length)];

const pilots: OnlinePilotRecord[] = Array.from({ length: 5000 }, (_, i) => ({
  callsign: `${pick(AIRLINES)}${100 + i}`,
  cid: String(800000 + i),
  name: `Pilot ${i}`,
  latitude: -60 + random() * 120,
  longitude: -180 + random() * 360,
  altitude: Math.round(random() * 41000),
  groundspeed: Math.round(random() * 500),
  flight_plan: { departure: pick(AIRPORTS), arrival: pick(AIRPORTS), alternate: pick(AIRPORTS), aircraft: 'A320', route: `DCT ${pick(AIRPORTS)} W${i % 200} DCT` },
}));
const controllers: OnlineControllerRecord[] = Array.from({ length: 300 }, (_, i) => ({
  callsign: `${pick(AIRPORTS)}_${['APP', 'TWR', 'CTR', 'GND'][i % 4]}`,
  cid: String(900000 + i),
  facility: i % 5,
  frequency: `1${18 + (i % 20)}.${(i * 25) % 1000}`,
  latitude: -60 + random() * 120,
  longitude: -180 + random() * 360,
}));
const records = { pilots, controllers };

describe('online matching, 5,000 pilots and 300 controllers', () => {
  for (const query of ['C', 'CCA1', 'ZSPD', 'CCA ZSPD', 'NOMATCH']) {
    bench(`text "${query}"`, () => {
      matchOnlineByText(records, query);
    });
  }
  bench('location, 25 NM', () => {
    matchOnlineByLocation(records, { lat: 31.14, lon: 121.8 }, 25);
  });
});
