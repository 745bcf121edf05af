import { beforeEach, describe, expect, it } from 'vitest';
import { backendClient, onlineTrafficClient } from '../core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../testing/fakeTransport';
import * as airport from './airport';
import * as charts from './charts';
import * as dispatch from './dispatch';
import * as info from './info';
import { jeppesenAdmin } from './jeppesenAdmin';
import * as ownship from './ownship';
import * as search from './search';
import * as user from './user';
import * as weather from './weather';

let reply: FakeReply;
let sent: SentRequest[];

beforeEach(() => {
  reply = { status: 200, body: envelope(0, 'ok', null) };
  const transport = createFakeTransport(() => reply);
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
  onlineTrafficClient.defaults.adapter = transport.adapter;
});

interface EndpointCase {
  name: string;
  call: () => Promise<unknown>;
  method: 'GET' | 'POST';
  url: string;
  params?: Record<string, unknown>;
  body?: unknown;
}

const endpoints: EndpointCase[] = [
  { name: 'getInfoAirportByIcao', call: () => info.getInfoAirportByIcao('ZSPD'), method: 'GET', url: '/info/airport/icao/ZSPD' },
  { name: 'getInfoAirac', call: () => info.getInfoAirac(), method: 'GET', url: '/info/airac' },
  { name: 'airportProcedures', call: () => airport.airportProcedures('ZSSS'), method: 'GET', url: '/airport/ZSSS/procedures', params: { type: 'ALL' } },
  { name: 'airportRunways', call: () => airport.airportRunways('ZBAA'), method: 'GET', url: '/airport/ZBAA/runways' },
  { name: 'airportFrequencies', call: () => airport.airportFrequencies('ZBAA'), method: 'GET', url: '/airport/ZBAA/frequencies' },
  { name: 'searchText', call: () => search.searchText({ keyword: 'ZSPD', type: 'airport', limit: '20' }), method: 'GET', url: '/search/text', params: { keyword: 'ZSPD', type: 'airport', page: '1', limit: '20' } },
  { name: 'mapSearchByLocation', call: () => search.mapSearchByLocation({ lat: 31.14, lon: 121.8, range: 25 }), method: 'GET', url: '/map/search/by-location', params: { lat: 31.14, lon: 121.8, range: 25 } },
  { name: 'mapMaplibre', call: () => search.mapMaplibre(), method: 'GET', url: '/map/maplibre' },
  { name: 'jeppesenChartsByAirport', call: () => charts.jeppesenChartsByAirport('ZSPD'), method: 'GET', url: '/charts/jeppesen/ZSPD' },
  { name: 'jeppesenChartsImage', call: () => charts.jeppesenChartsImage('c-101'), method: 'GET', url: '/charts/jeppesen/image/c-101' },
  { name: 'jeppesenChartsGeo', call: () => charts.jeppesenChartsGeo('ZSPD', 77), method: 'GET', url: '/charts/jeppesen/geo/ZSPD/coordinate/77' },
  { name: 'dispatchFlightList (all)', call: () => dispatch.dispatchFlightList({ limit: 50 }), method: 'GET', url: '/dispatch/flight/list', params: { limit: 50, offset: 0 } },
  { name: 'dispatchFlightList (active)', call: () => dispatch.dispatchFlightList({ status: 'active', limit: 1 }), method: 'GET', url: '/dispatch/flight/list', params: { status: 'active', limit: 1, offset: 0 } },
  { name: 'dispatchFlightDetail', call: () => dispatch.dispatchFlightDetail(12), method: 'GET', url: '/dispatch/flight/detail', params: { flight_id: 12 } },
  { name: 'dispatchFlightSave', call: () => dispatch.dispatchFlightSave({ ofp_id: 5, flight_number: 'ZV123', callsign: 'ZVA123', flight_type: 'scheduled', departure_time: '2026-10-25T08:00:00Z', notes: '' }), method: 'POST', url: '/dispatch/flight/save', body: { ofp_id: 5, flight_number: 'ZV123', callsign: 'ZVA123', flight_type: 'scheduled', departure_time: '2026-10-25T08:00:00Z', notes: '' } },
  { name: 'updateFlight', call: () => dispatch.updateFlight({ flight_id: 12, ofp_id: 5, flight_number: 'ZV123', departure_time: '2026-10-25T09:00:00Z', notes: 'n' }), method: 'POST', url: '/dispatch/flight/update', body: { flight_id: 12, ofp_id: 5, flight_number: 'ZV123', departure_time: '2026-10-25T09:00:00Z', notes: 'n' } },
  { name: 'deleteFlight', call: () => dispatch.deleteFlight(12), method: 'POST', url: '/dispatch/flight/delete', body: { flight_id: 12 } },
  { name: 'dispatchFlightStatus', call: () => dispatch.dispatchFlightStatus(12, 'active'), method: 'POST', url: '/dispatch/flight/status', body: { flight_id: 12, status: 'active' } },
  { name: 'dispatchOfpCalculate', call: () => dispatch.dispatchOfpCalculate({ departure: 'ZSPD' }), method: 'POST', url: '/dispatch/ofp/calculate', body: { departure: 'ZSPD' } },
  { name: 'dispatchOfpUpdateProcedures', call: () => dispatch.dispatchOfpUpdateProcedures(12, { SID: 'SID:17L:PIK1A' }), method: 'POST', url: '/dispatch/flight/update-procedures', body: { flight_id: 12, procedures: { SID: 'SID:17L:PIK1A' } } },
  { name: 'dispatchSimbriefImportByUserId', call: () => dispatch.dispatchSimbriefImportByUserId('123456'), method: 'POST', url: '/dispatch/simbrief/import-by-userid', body: { simbrief_user_id: '123456' } },
  { name: 'dispatchRoutePlan', call: () => dispatch.dispatchRoutePlan({ departure_airport: 'ZSPD', destination_airport: 'ZBAA', aircraft_type: 'A320', maxRoutes: 3 }), method: 'POST', url: '/dispatch/route/plan', body: { departure_airport: 'ZSPD', destination_airport: 'ZBAA', aircraft_type: 'A320', constraints: { max_routes: 3 } } },
  { name: 'dispatchRouteParse', call: () => dispatch.dispatchRouteParse('PIKAS G330 PIMOL'), method: 'POST', url: '/dispatch/route/parse', body: { route_string: 'PIKAS G330 PIMOL' } },
  { name: 'createTemplate (no description)', call: () => dispatch.createTemplate(12, 'Morning shuttle', ''), method: 'POST', url: '/dispatch/flight/template/create', body: { flight_id: 12, name: 'Morning shuttle' } },
  { name: 'getTemplateList', call: () => dispatch.getTemplateList(), method: 'GET', url: '/dispatch/flight/template/list' },
  { name: 'getTemplateDetail', call: () => dispatch.getTemplateDetail(3), method: 'GET', url: '/dispatch/flight/template/detail', params: { template_id: 3 } },
  { name: 'updateTemplate', call: () => dispatch.updateTemplate(3, 'Shuttle', 'daily'), method: 'POST', url: '/dispatch/flight/template/update', body: { template_id: 3, name: 'Shuttle', description: 'daily' } },
  { name: 'deleteTemplate', call: () => dispatch.deleteTemplate(3), method: 'POST', url: '/dispatch/flight/template/delete', body: { template_id: 3 } },
  { name: 'userHistory', call: () => user.userHistory(), method: 'GET', url: '/user/history' },
  { name: 'userHistoryAdd', call: () => user.userHistoryAdd(991), method: 'POST', url: '/user/history/add', body: { item_type: 'airport', item_id: 991 } },
  { name: 'userHistoryDelete', call: () => user.userHistoryDelete([1, 2]), method: 'POST', url: '/user/history/delete', body: { history_ids: [1, 2] } },
  { name: 'userPinboardGet', call: () => user.userPinboardGet(), method: 'GET', url: '/user/pinboard' },
  { name: 'userPinboardPost', call: () => user.userPinboardPost('add', 'c-1'), method: 'POST', url: '/user/pinboard', body: { action: 'add', chart_id: 'c-1' } },
  { name: 'weatherMetar', call: () => weather.weatherMetar('ZSPD'), method: 'GET', url: '/weather/metar', params: { ids: 'ZSPD' } },
  { name: 'weatherTaf', call: () => weather.weatherTaf('ZSPD'), method: 'GET', url: '/weather/taf', params: { ids: 'ZSPD' } },
  { name: 'weatherAirsegmet', call: () => weather.weatherAirsegmet(), method: 'GET', url: '/weather/airsegmet' },
  { name: 'admin: cache status', call: () => jeppesenAdmin.airportCacheStatus('ZSPD'), method: 'GET', url: '/charts/jeppesen/cache/airports/ZSPD' },
  { name: 'admin: create effective token', call: () => jeppesenAdmin.createToken({ value: 'x' }, true), method: 'POST', url: '/charts/jeppesen/cache/tokens?effective=true', body: { value: 'x' } },
];

describe('endpoint catalogue', () => {
  it.each(endpoints)('$name sends $method $url', async ({ call, method, url, params, body }) => {
    await expect(call()).resolves.toEqual(envelope(0, 'ok', null));
    expect(sent).toHaveLength(1);
    expect(sent[0].method).toBe(method);
    expect(sent[0].url).toBe(url);
    if (params) expect(sent[0].params).toEqual(params);
    if (body !== undefined) expect(sent[0].body).toEqual(body);
    expect(sent[0].headers.has('x-beta-api-key')).toBe(true);
  });

  it.each([
    ['a slash', () => info.getInfoAirportByIcao('../admin'), '/info/airport/icao/..%2Fadmin'],
    ['a query', () => charts.jeppesenChartsImage('1?delete=all'), '/charts/jeppesen/image/1%3Fdelete%3Dall'],
    ['a fragment and space', () => airport.airportRunways('ZS PD#x'), '/airport/ZS%20PD%23x/runways'],
  ])('percent-encodes a path identifier holding %s', async (_, call, url) => {
    await call();
    expect(sent[0].url).toBe(url);
  });

  it('refuses a path identifier that would address another resource', async () => {
    await expect(info.getInfoAirportByIcao('..')).rejects.toThrow(/invalid path identifier/);
    await expect(charts.jeppesenChartsImage('.')).rejects.toThrow(/invalid path identifier/);
    expect(sent).toHaveLength(0);
  });
});

describe('reply shapes', () => {
  it('renames a legacy active_procedure member of the flight detail', async () => {
    reply = { status: 200, body: envelope(0, 'ok', { flight_id: 12, active_procedure: { SID: 'x' } }) };
    const result = await dispatch.dispatchFlightDetail(12);
    expect(result.data).toEqual({ flight_id: 12, active_procedures: { SID: 'x' } });
    expect(result.data).not.toHaveProperty('active_procedure');
  });

  it('leaves a current flight detail and a failed envelope as they are', async () => {
    reply = { status: 200, body: envelope(0, 'ok', { flight_id: 12, active_procedures: null }) };
    expect((await dispatch.dispatchFlightDetail(12)).data).toEqual({ flight_id: 12, active_procedures: null });
    reply = { status: 200, body: envelope(404, 'no such flight', null) };
    expect(await dispatch.dispatchFlightDetail(12)).toEqual(envelope(404, 'no such flight', null));
  });

  it('reads the same chart list from each of the three reply shapes', () => {
    const a = { chart_id: 'a', type: 'APT' };
    const b = { chart_id: 'b', type: 'SID' };
    expect(charts.chartListFromData([a, b])).toEqual([a, b]);
    expect(charts.chartListFromData({ charts: [a, b] })).toEqual([a, b]);
    expect(charts.chartListFromData({ APT: [a], SID: [b], note: 'x' })).toEqual([a, b]);
    expect(charts.chartListFromData(null)).toEqual([]);
  });

  it.each([
    ['missing', { pilots: 3 }, { pilots: 3, flights: [] }],
    ['not an array', { flights: 'none', atc: [] }, { flights: [], atc: [] }],
    ['present', { flights: [{ callsign: 'ZVA1' }] }, { flights: [{ callsign: 'ZVA1' }] }],
  ])('online list with flights %s', async (_, body, expected) => {
    reply = { status: 200, body };
    await expect(ownship.getOnlineList()).resolves.toEqual(expected);
    expect(sent[0].url).toBe('/Map/GetOnlineList');
    expect(sent[0].headers.has('x-beta-api-key')).toBe(false);
    expect(sent[0].headers.has('Authorization')).toBe(false);
  });

  it('asks the online-traffic service for one client by encoded id', async () => {
    reply = { status: 200, body: { callsign: 'CES 501', track: [] } };
    await expect(ownship.getSingleClient('CES 501')).resolves.toEqual({ callsign: 'CES 501', track: [] });
    expect(sent[0].url).toBe('/Map/GetSingleClient/CES%20501');
  });
});
