import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../../i18n';
import { backendClient } from '../../../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../../../services/api/testing/fakeTransport';
import { resetChartCaches } from '../../../services/charts/chartAssetDownload';
import { resetPinboard } from '../../../services/charts/pinboard';
import { useChartViewerOverlayStore } from '../../../store/chartViewerOverlayStore';
import { ChartViewer } from '../../chartViewer/ChartViewer';
import { ChartsTabPage } from './ChartsTabPage';

const CHARTS = [
  { chart_id: 'ZSPD-APT-1', name: 'ZSPD AIRPORT DIAGRAM', type: 'APT', airport_icao: 'ZSPD', geo_collaborated: true },
  { chart_id: 'ZSPD-APP-2', name: 'ILS RWY 16L', type: 'APP', airport_icao: 'ZSPD' },
  { chart_id: 'ZSPD-APP-10', name: 'RNAV RWY 16L', type: 'APP', airport_icao: 'ZSPD' },
  { chart_id: 'ZSPD-APP-3', name: 'VOR RWY 35R', type: 'APP', airport_icao: 'ZSPD' },
  { chart_id: 'ZSPD-APP-4', name: 'APPROACH NOTES', type: 'APP', airport_icao: 'ZSPD' },
];

let replies: { list: FakeReply; pinboard: FakeReply };
let sent: SentRequest[];

beforeAll(() => i18n.changeLanguage('en-US'));
beforeEach(() => {
  resetChartCaches();
  resetPinboard();
  useChartViewerOverlayStore.getState().close();
  replies = {
    list: { status: 200, body: envelope(0, 'ok', { charts: CHARTS }) },
    pinboard: { status: 500, body: envelope(500, 'pinboard down') },
  };
  const transport = createFakeTransport((request): FakeReply => {
    if (request.url === '/user/pinboard') return request.method === 'POST' ? { status: 200, body: envelope(0, 'ok') } : replies.pinboard;
    if (request.url.startsWith('/charts/jeppesen/image/')) return { status: 200, body: envelope(0, 'ok', { url: '/files/x.pdf', type: 'application/pdf', expire_in: 60 }) };
    return replies.list;
  });
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
  vi.stubGlobal('fetch', async () => new Response('%PDF-1.4', { status: 200, headers: { 'content-type': 'application/pdf' } }));
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  // The page's object URLs; jsdom has none.
  URL.createObjectURL = vi.fn(() => 'blob:chart');
  URL.revokeObjectURL = vi.fn();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('charts tab', () => {
  it('lists the charts although the pinboard failed, grouped by runway with General last', async () => {
    render(<ChartsTabPage icao="ZSPD" />);
    expect(await screen.findByText('ZSPD AIRPORT DIAGRAM')).toBeTruthy();
    expect(screen.getByText('Airport Charts')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'APP' }));
    const titles = [...document.querySelectorAll('.ts-airport-group-title')].map((n) => n.textContent);
    expect(titles).toEqual(['RW16L', 'RW35R', 'General']);
    const rw16 = document.querySelectorAll('.ts-airport-group')[0];
    expect([...rw16.querySelectorAll('[data-chart-id]')].map((n) => n.getAttribute('data-chart-id'))).toEqual(['ZSPD-APP-2', 'ZSPD-APP-10']);

    fireEvent.change(screen.getByRole('searchbox', { name: 'Search charts' }), { target: { value: 'vor' } });
    await vi.waitFor(() => expect(document.querySelectorAll('[data-chart-id]')).toHaveLength(1));
    fireEvent.click(screen.getByRole('button', { name: 'REF' }));
    expect(screen.getByText('No charts in this category')).toBeTruthy();
  });

  it('shows a failed list with a retry that loads it again', async () => {
    replies.list = { status: 502, body: envelope(502, 'chart provider unreachable') };
    render(<ChartsTabPage icao="ZSPD" />);
    expect((await screen.findByRole('alert')).textContent).toBe('chart provider unreachable');
    replies.list = { status: 200, body: envelope(0, 'ok', CHARTS) };
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('ZSPD AIRPORT DIAGRAM')).toBeTruthy();
  });

  it('pins at once, and marks the open chart; a PDF chart has a header and Escape closes it', async () => {
    replies.pinboard = { status: 200, body: envelope(0, 'ok', { pinboard: [] }) };
    render(
      <>
        <ChartsTabPage icao="ZSPD" />
        <ChartViewer />
      </>,
    );
    const row = (await screen.findByText('ZSPD AIRPORT DIAGRAM')).closest('li')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Pin chart' }));
    expect(within(row).getByRole('button', { name: 'Unpin chart' }).getAttribute('aria-pressed')).toBe('true');
    await vi.waitFor(() => expect(sent.some((r) => r.method === 'POST')).toBe(true));

    fireEvent.click(screen.getByRole('button', { name: 'APP' }));
    fireEvent.click(screen.getByText('ILS RWY 16L'));
    const dialog = await screen.findByRole('dialog', { name: 'ILS RWY 16L' });
    await vi.waitFor(() => expect(dialog.getAttribute('data-variant')).toBe('pdf'));
    expect(screen.getByText('ILS RWY 16L', { selector: '.ts-chart-row-name' }).closest('li')!.className).toContain('is-active');
    expect(within(dialog).getByRole('button', { name: 'Close chart' })).toBeTruthy();
    expect(await within(dialog).findByTitle('PDF Viewer')).toBeTruthy();
    act(() => {
      fireEvent.keyDown(window, { key: 'Escape' });
    });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
