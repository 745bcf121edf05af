import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../../services/api/testing/fakeTransport';
import { resetChartCaches } from '../../services/charts/chartAssetDownload';
import { chartItemOf } from '../../services/infoParse/chartsParse';
import { useChartRasterOverlayStore } from '../../store/chartRasterOverlayStore';
import { useChartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { openChartByItem } from './openChartByItem';
import { toggleChartRasterOverlay } from './toggleChartRasterOverlay';

const PLANVIEW = { latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: 121 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } };
const chartA = chartItemOf({ chart_id: 'A', name: 'ZSPD airport', type: 'APT', airport_icao: 'ZSPD', geo_collaborated: true })!;
const chartB = chartItemOf({ chart_id: 'B', name: 'ILS RWY 16L', type: 'APP', airport_icao: 'ZSPD' })!;

let held: Map<string, () => void>;
let sent: SentRequest[];

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  resetChartCaches();
  useChartViewerOverlayStore.getState().close();
  useChartRasterOverlayStore.getState().close();
  held = new Map();
  const transport = createFakeTransport((request): FakeReply | Promise<FakeReply> => {
    if (request.url.includes('/geo/')) return { status: 200, body: envelope(0, 'ok', { planview: PLANVIEW }) };
    const id = request.url.split('/').pop()!;
    const reply: FakeReply = { status: 200, body: envelope(0, 'ok', { url: `https://files.example/${id}`, type: id === 'B' ? 'application/pdf' : 'image/png', expire_in: 60 }) };
    if (id === 'MISSING') return { status: 404, body: envelope(404, 'Chart not found') };
    return new Promise((resolve) => held.set(id, () => resolve(reply)));
  });
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
  vi.stubGlobal('fetch', async () => new Response('bytes', { status: 200 }));
});
afterEach(() => vi.unstubAllGlobals());

const viewer = () => useChartViewerOverlayStore.getState();

describe('opening a chart', () => {
  it('shows the last chart asked for when an earlier one answers late', async () => {
    const first = openChartByItem(chartA);
    const second = openChartByItem(chartB);
    await vi.waitFor(() => expect(held.size).toBe(2));
    held.get('B')!();
    await second;
    held.get('A')!();
    await first;
    expect(viewer()).toMatchObject({ phase: 'ready', chartId: 'B', variant: 'pdf', title: 'ILS RWY 16L' });
  });

  it('stays closed when closed during the load', async () => {
    const opening = openChartByItem(chartA);
    await vi.waitFor(() => expect(held.size).toBe(1));
    viewer().close();
    held.get('A')!();
    await opening;
    expect(viewer().phase).toBe('closed');
  });

  it('shows the failure in the viewer', async () => {
    await openChartByItem(chartItemOf({ chart_id: 'MISSING', type: 'APT' })!);
    expect(viewer()).toMatchObject({ phase: 'error', error: 'Chart not found', source: null });
  });

  it('from the charts tab, fetches the georeference of georeferenced charts only', async () => {
    const opening = openChartByItem(chartA, { withGeoreference: true });
    await vi.waitFor(() => expect(held.size).toBe(1));
    held.get('A')!();
    await opening;
    expect(viewer().geoPlanview).toEqual(PLANVIEW);
    const other = openChartByItem(chartB, { withGeoreference: true });
    await vi.waitFor(() => expect(held.size).toBe(2));
    held.get('B')!();
    await other;
    expect(sent.filter((r) => r.url.includes('/geo/')).map((r) => r.url)).toEqual(['/charts/jeppesen/geo/ZSPD/coordinate/A']);
    expect(viewer().geoPlanview).toBeNull();
  });
});

describe('chart on the map', () => {
  it('toggles off for the same chart, replaces another, and closes the viewer', () => {
    useChartViewerOverlayStore.getState().beginOpen({ title: 'x', chartId: 'A', airportIcao: 'ZSPD', geoCollaborated: true });
    toggleChartRasterOverlay('A', 'zspd', 'ZSPD airport');
    expect(viewer().phase).toBe('closed');
    expect(useChartRasterOverlayStore.getState()).toMatchObject({ phase: 'loading', chartId: 'A', airportIcao: 'ZSPD' });
    toggleChartRasterOverlay('C', 'ZSPD', 'Other');
    expect(useChartRasterOverlayStore.getState()).toMatchObject({ phase: 'loading', chartId: 'C' });
    useChartRasterOverlayStore.getState().setOpacity(0.4);
    toggleChartRasterOverlay('C', 'ZSPD', 'Other');
    expect(useChartRasterOverlayStore.getState()).toMatchObject({ phase: 'closed', opacity: 0.4 });
  });
});
