import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope, type FakeHandler } from '../../services/api/testing/fakeTransport';
import { dispatchAppEvent, subscribeAppEvent } from '../../services/events/appCustomEvents';
import type { SearchItem } from '../../services/search/searchItem';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useAtcStore } from '../../store/atcStore';
import { useSearchPanelStore } from '../../store/searchPanelStore';
import { SearchPanelEvents } from './SearchPanelEvents';
import { SearchPanelRoot } from './SearchPanelRoot';

function useTransport(handler: FakeHandler) {
  const transport = createFakeTransport(handler);
  backendClient.defaults.adapter = transport.adapter;
  return transport.sent;
}

const state = () => useSearchPanelStore.getState();
const zspd = { airports: [{ id: 1, airport_identifier: 'ZSPD', airport_name: 'SHANGHAI PUDONG', ifr_capability: 'Y', longest_runway_surface_code: 'H', airport_ref_latitude: 31.14, airport_ref_longitude: 121.8 }] };

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});
beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  state().reset();
  useEnrouteMapStore.getState().setPilots([]);
  useAtcStore.getState().resetAtc();
  useEnrouteMapStore.getState().setTrafficEnabled(true);
  useSearchPanelStore.setState({ desktopOpen: true });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('search panel', () => {
  it('lists typed results and opens the first one with Enter', async () => {
    useTransport(() => ({ status: 200, body: envelope(0, 'ok', zspd) }));
    render(<SearchPanelRoot />);
    const input = screen.getByRole('searchbox');
    fireEvent.change(input, { target: { value: 'ZSPD' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText('SHANGHAI PUDONG')).toBeTruthy();
    fireEvent.keyDown(input, { key: 'Enter' });
    expect(state().selectedResult?.title).toBe('ZSPD');
    expect(screen.getByText('Airport')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'View airport' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Back to search/ }));
    expect(state().selectedResult).toBeNull();
  });

  it('replaces the results with the error line when a search fails', async () => {
    useTransport(() => ({ status: 500, body: envelope(500, 'database unavailable') }));
    state().setResults([{ id: 'a', type: 'airport', title: 'ZBAA', subtitle: 'CAPITAL', description: '', colorClassName: '', coord: null, raw: {} }]);
    render(<SearchPanelRoot />);
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'ZSPD' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('alert').textContent).toMatch(/^Search failed: .+/);
    expect(screen.queryByText('CAPITAL')).toBeNull();
  });

  it.each([
    ['online, traffic off', 'online', false, 'text', 'Position receive off'],
    ['online, typed', 'online', true, 'text', 'Try a callsign, name, airport or ATC frequency'],
    ['online, around a point', 'online', true, 'coordinate', 'No online pilots or controllers in this range'],
    ['a database tab', 'vor', true, 'text', 'Try ICAO, IATA, airport name, or waypoint'],
  ] as const)('explains an empty list: %s', (_case, tab, traffic, mode, text) => {
    useEnrouteMapStore.getState().setTrafficEnabled(traffic);
    useSearchPanelStore.setState({ activeTab: tab, mode, mapSearchCenter: mode === 'coordinate' ? { lat: 1, lon: 2 } : null });
    render(<SearchPanelRoot />);
    expect(screen.getByText(text)).toBeTruthy();
  });

  it('lists online hits first on All and hides database hits on Online', () => {
    useEnrouteMapStore.getState().setPilots([{ callsign: 'CES5001', cid: '1', flight_plan: { departure: 'ZSPD', arrival: 'ZBAA' } }]);
    useSearchPanelStore.setState({ query: 'ZSPD', results: [{ id: 'airport:1:ZSPD:0', type: 'airport', title: 'ZSPD', subtitle: '', description: '', colorClassName: '', coord: null, raw: {} }] });
    render(<SearchPanelRoot />);
    const titles = () => [...document.querySelectorAll('.ts-search-row-title')].map((e) => e.textContent);
    expect(titles()).toEqual(['CES5001', 'ZSPD']);
    fireEvent.click(screen.getByRole('tab', { name: 'Online' }));
    expect(titles()).toEqual(['CES5001']);
    const popups: unknown[] = [];
    const stop = subscribeAppEvent('ts-open-pilot-popup', (d) => popups.push(d));
    fireEvent.click(screen.getByText('CES5001'));
    stop();
    expect(popups).toEqual([{ callsign: 'CES5001' }]);
  });

  it('shows an AIRMET/SIGMET without raw text with "--" and a disabled copy button', () => {
    const item: SearchItem = { id: 'airsigmet:1', type: 'airsigmet', title: 'SIGMET 3', subtitle: '', description: '', colorClassName: 'text-red-700 dark:text-red-300', coord: null, raw: { airSigmetType: 'SIGMET' } };
    render(
      <>
        <SearchPanelEvents />
        <SearchPanelRoot />
      </>,
    );
    act(() => dispatchAppEvent('ts-map-open-search-item', { ...item, colorClassName: '' }));
    expect(screen.getByText('告警详情')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'SIGMET 3' }).className).toContain('text-red-700');
    const copy = screen.getByRole('button', { name: 'Copy' }) as HTMLButtonElement;
    expect(copy.disabled).toBe(true);
    expect(copy.closest('dd')?.querySelector('pre')?.textContent).toBe('--');
  });

  it('copies raw text and says so for 1400 ms', async () => {
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    useSearchPanelStore.setState({ selectedResult: { id: 's', type: 'airsigmet', title: 'S', subtitle: '', description: '', colorClassName: '', coord: null, raw: { rawAirSigmet: 'SIGMET TEXT' } } });
    render(<SearchPanelRoot />);
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Copy' })));
    expect(writeText).toHaveBeenCalledWith('SIGMET TEXT');
    expect(screen.getByRole('button', { name: 'Copied' })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1400));
    expect(screen.getByRole('button', { name: 'Copy' })).toBeTruthy();
    vi.unstubAllGlobals();
  });

  it('hands a controller to the ATC view and closes', () => {
    const sectors: unknown[] = [];
    const stop = subscribeAppEvent('ts-atc-sector-click', (d) => sectors.push(d));
    useSearchPanelStore.setState({ selectedResult: { id: 'c', type: 'controller', title: 'ZSPD_APP', subtitle: '', description: '', colorClassName: '', coord: null, raw: { callsign: 'ZSPD_APP' } } });
    render(<SearchPanelRoot />);
    fireEvent.click(screen.getByRole('button', { name: 'View ATC' }));
    stop();
    expect(sectors).toEqual([{ sectorId: 'ZSPD_APP' }]);
    expect(state().desktopOpen).toBe(false);
  });
});

describe('search panel events', () => {
  it('searches around a map point, ends it on a map click, and forgets it on close', async () => {
    const sent = useTransport(() => ({ status: 200, body: envelope(0, 'ok', zspd) }));
    useSearchPanelStore.setState({ selectedResult: { id: 'x' } as never });
    render(<SearchPanelEvents />);
    act(() => dispatchAppEvent('ts-map-context-search', { lat: 31.1, lon: 121.8, radiusNm: 12.5 }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(sent[0].params).toEqual({ lat: 31.1, lon: 121.8, range: 12.5 });
    expect(state()).toMatchObject({ mode: 'coordinate', selectedResult: null, radiusNm: 12.5 });
    expect(state().results).toHaveLength(1);

    act(() => dispatchAppEvent('ts-map-context-search-dismiss'));
    expect(state().desktopOpen).toBe(false);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(state()).toMatchObject({ mapSearchCenter: null, results: [], selectedResult: null });
  });

  it('leaves a typed search alone on a map click', () => {
    render(<SearchPanelEvents />);
    act(() => dispatchAppEvent('ts-map-context-search-dismiss'));
    expect(state().desktopOpen).toBe(true);
  });
});
