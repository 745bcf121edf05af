import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { backendClient } from '../api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../api/testing/fakeTransport';
import { chartFileCache, getChartFile, resetChartCaches } from './chartAssetDownload';
import { getChartAssetUrl, loadAirportCharts } from './chartCatalogue';

let handler: (request: SentRequest) => FakeReply | Promise<FakeReply>;
let sent: SentRequest[];
const fileRequests: string[] = [];
let fileStatus = 200;

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  resetChartCaches();
  const transport = createFakeTransport((request) => handler(request));
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
  fileRequests.length = 0;
  fileStatus = 200;
  vi.stubGlobal('fetch', async (url: string, init?: RequestInit) => {
    expect(init?.credentials).toBe('omit');
    fileRequests.push(url);
    return new Response('chart bytes', { status: fileStatus, headers: { 'content-type': 'image/png' } });
  });
});
afterEach(() => vi.unstubAllGlobals());

const imageReply = (data: unknown, code = 0): FakeReply => ({ status: 200, body: envelope(code, code ? 'denied by provider' : 'ok', data) });

describe('chart file addresses', () => {
  it.each([
    ['application/pdf', 'pdf'],
    ['image/png', 'image'],
    ['text/plain', 'auto'],
    [undefined, 'auto'],
  ])('type %s is shown as %s', async (type, variant) => {
    handler = () => imageReply({ url: 'https://files.example/c', type, expire_in: 60 });
    expect((await getChartAssetUrl('C1')).variant).toBe(variant);
  });

  it('keeps an address with expire_in 0 for one second, then asks again', async () => {
    let now = 1_000_000;
    handler = () => imageReply({ url: `https://files.example/c?n=${sent.length}`, type: 'image/png', expire_in: 0 });
    const first = await getChartAssetUrl('C1', () => now);
    now += 999;
    expect(await getChartAssetUrl('C1', () => now)).toBe(first);
    now += 1;
    expect((await getChartAssetUrl('C1', () => now)).url).not.toBe(first.url);
    expect(sent).toHaveLength(2);
  });

  it.each([
    ['a failing envelope', imageReply(null, 5001), 'denied by provider'],
    ['an empty address', imageReply({ url: ' ', type: 'image/png' }), 'Chart URL is empty'],
  ])('fails on %s and keeps nothing', async (_label, reply, message) => {
    handler = () => reply;
    await expect(getChartAssetUrl('C1')).rejects.toThrow(message);
    handler = () => imageReply({ url: 'https://files.example/c', type: 'image/png', expire_in: 60 });
    await expect(getChartAssetUrl('C1')).resolves.toMatchObject({ url: 'https://files.example/c' });
  });

  it('places the chart id in the path encoded', async () => {
    handler = () => imageReply({ url: 'https://files.example/c', type: 'image/png', expire_in: 60 });
    await getChartAssetUrl('a/../b?x');
    expect(sent[0].url).toBe('/charts/jeppesen/image/a%2F..%2Fb%3Fx');
  });
});

describe('chart lists', () => {
  it('shares one request, caches the list and does not cache a failure', async () => {
    handler = () => ({ status: 500, body: envelope(500, 'provider down') });
    await expect(loadAirportCharts('zspd')).rejects.toThrow('provider down');
    handler = () => ({ status: 200, body: envelope(0, 'ok', [{ chart_id: 'ZSPD-APT', type: 'APT' }]) });
    const [a, b] = await Promise.all([loadAirportCharts('ZSPD'), loadAirportCharts(' zspd ')]);
    expect(a).toBe(b);
    expect(a[0]).toMatchObject({ chart_id: 'ZSPD-APT', airport_icao: 'ZSPD', category: 'APT' });
    await loadAirportCharts('ZSPD');
    expect(sent.map((r) => r.url)).toEqual(['/charts/jeppesen/ZSPD', '/charts/jeppesen/ZSPD']);
  });

  it('drops a reply that arrives after sign-out', async () => {
    let answer: (reply: FakeReply) => void = () => {};
    handler = () => new Promise<FakeReply>((resolve) => (answer = resolve));
    const late = loadAirportCharts('ZSPD');
    await vi.waitFor(() => expect(sent).toHaveLength(1));
    resetChartCaches();
    answer({ status: 200, body: envelope(0, 'ok', [{ chart_id: 'OLD', type: 'APT' }]) });
    await late;
    handler = () => ({ status: 200, body: envelope(0, 'ok', [{ chart_id: 'NEW', type: 'APT' }]) });
    expect((await loadAirportCharts('ZSPD')).map((c) => c.chart_id)).toEqual(['NEW']);
  });
});

describe('chart files', () => {
  beforeEach(() => {
    handler = () => imageReply({ url: 'https://files.example/signed?sig=1', type: 'image/png', expire_in: 300 });
  });

  it('downloads once through the address, then serves the cache', async () => {
    const [a, b] = await Promise.all([getChartFile('zspd', 'C1'), getChartFile('ZSPD', 'C1')]);
    expect(a).toBe(b);
    expect(await getChartFile('ZSPD', 'C1')).toBe(a);
    expect(a.variant).toBe('image');
    expect(fileRequests).toEqual(['https://files.example/signed?sig=1']);
    expect(chartFileCache.keys()).toEqual(['ZSPD:C1']);
  });

  it('fails a download that is not 2xx and keeps nothing', async () => {
    fileStatus = 403;
    await expect(getChartFile('ZSPD', 'C1')).rejects.toThrow('Chart download failed');
    expect(chartFileCache.size).toBe(0);
  });
});
