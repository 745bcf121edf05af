import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope, type FakeHandler, type SentRequest } from '../../services/api/testing/fakeTransport';
import { useAirportPanelStore } from '../../store/airportPanelStore';
import { AirportDetailView } from './AirportDetailView';
import { AirportSearchView } from './AirportSearchView';

const ZBAA = { id: 7, airport_identifier: 'ZBAA', icao_code: 'ZB', airport_name: 'Beijing Capital', iata_ata_designator: 'PEK', ifr_capability: 'Y' };

beforeEach(async () => {
  await i18n.changeLanguage('en-US');
  useAirportPanelStore.getState().resetSearchPanel();
  backendClient.defaults.adapter = createFakeTransport(() => ({ status: 200, body: envelope(0, 'ok', []) })).adapter;
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('airport search page', () => {
  it.each([
    ['results of the previous text', 'ZSPD', 'ZBAA', false],
    ['results of this text', ' ZBAA ', 'ZBAA', true],
  ])('Enter with %s (box %j, results for %j)', (_, query, keyword, opens) => {
    useAirportPanelStore.setState({ query, searchResults: [ZBAA], searchResultsKeyword: keyword });
    render(<AirportSearchView />);
    fireEvent.keyDown(screen.getByRole('searchbox'), { key: 'Enter' });
    const state = useAirportPanelStore.getState();
    expect(state.page).toBe(opens ? 'detail' : 'search');
    expect(state.selectedAirport).toBe(opens ? ZBAA : null);
  });

  it('shows a failed search instead of older results', () => {
    useAirportPanelStore.setState({ query: 'ZSPD', searchResults: [], searchResultsKeyword: '', searchError: 'No response from the server' });
    render(<AirportSearchView />);
    expect(screen.getByRole('alert').textContent).toBe('No response from the server');
    expect(screen.queryByText('ZBAA')).toBeNull();
  });
});

describe('airport history', () => {
  const ZSPD = { id: 101, airport_identifier: 'ZSPD', icao_code: 'ZS', airport_name: 'Shanghai Pudong', iata_ata_designator: 'PVG' };
  let sent: SentRequest[];
  let remaining: number[];

  function serveHistory() {
    remaining = [1, 2];
    const handler: FakeHandler = (request) => {
      if (request.url === '/user/history/delete') {
        const ids = (request.body as { history_ids: number[] }).history_ids;
        remaining = remaining.filter((id) => !ids.includes(id));
        return { status: 200, body: envelope(0, 'ok', null) };
      }
      const airports: Record<number, object> = { 1: ZBAA, 2: ZSPD };
      const history = remaining.map((id) => ({ history_id: id, item_type: 'airport', item_id: id, data: airports[id] }));
      return { status: 200, body: envelope(0, 'ok', { history }) };
    };
    const transport = createFakeTransport(handler);
    sent = transport.sent;
    backendClient.defaults.adapter = transport.adapter;
  }

  async function renderWithHistory() {
    serveHistory();
    const { loadHistory } = await import('../../services/airport/airportPanelService');
    await loadHistory();
    render(<AirportSearchView />);
    return screen.getByRole('list', { name: 'History' });
  }

  it('deletes the ticked entries in manage mode and reloads the list', async () => {
    const list = await renderWithHistory();
    expect(within(list).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'ZBAABeijing Capital · PEK',
      'ZSPDShanghai Pudong · PVG',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Manage' }));
    fireEvent.click(screen.getByRole('button', { name: 'Select all' }));
    expect(screen.getByRole('button', { name: 'Deselect all' })).toBeTruthy();
    fireEvent.click(screen.getAllByRole('checkbox')[0]);
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.getAllByRole('checkbox')).toHaveLength(1));
    expect(sent.find((r) => r.url === '/user/history/delete')?.body).toEqual({ history_ids: [2] });
    expect(useAirportPanelStore.getState().selectedHistoryIds).toEqual([]);
  });

  it('offers view and delete in a context menu that Escape and an outside press close', async () => {
    // the context menu is a desktop feature
    vi.stubGlobal('matchMedia', (query: string) => ({ matches: true, media: query, addEventListener: () => {}, removeEventListener: () => {} }));
    const list = await renderWithHistory();
    const row = within(list).getAllByRole('button')[1];
    fireEvent.contextMenu(row);
    expect(screen.getByRole('menu')).toBeTruthy();
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.contextMenu(row);
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.contextMenu(row);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Delete record' }));
    await waitFor(() => expect(within(screen.getByRole('list', { name: 'History' })).getAllByRole('button')).toHaveLength(1));
    expect(sent.find((r) => r.url === '/user/history/delete')?.body).toEqual({ history_ids: [2] });
  });
});

describe('airport detail tabs', () => {
  it('hides ATIS until the arrow keys reach it, and wraps with Home and End', () => {
    useAirportPanelStore.setState({ selectedAirport: ZBAA, page: 'detail', activeTab: 'frequency' });
    render(<AirportDetailView />);
    const tabNames = () => screen.getAllByRole('tab').map((tab) => tab.textContent);
    expect(tabNames()).toEqual(['Info', 'RWY', 'Charts', 'WX', 'Proc', 'Freq', 'Recap']);

    const bar = screen.getByRole('tablist');
    fireEvent.keyDown(bar, { key: 'ArrowRight' });
    expect(useAirportPanelStore.getState().activeTab).toBe('atis');
    expect(tabNames()).toContain('ATIS');
    fireEvent.keyDown(bar, { key: 'ArrowRight' });
    fireEvent.keyDown(bar, { key: 'ArrowRight' });
    expect(useAirportPanelStore.getState().activeTab).toBe('info');
    fireEvent.keyDown(bar, { key: 'ArrowLeft' });
    expect(useAirportPanelStore.getState().activeTab).toBe('report');
    fireEvent.keyDown(bar, { key: 'Home' });
    expect(useAirportPanelStore.getState().activeTab).toBe('info');
    fireEvent.keyDown(bar, { key: 'End' });
    expect(useAirportPanelStore.getState().activeTab).toBe('report');
    expect(tabNames()).not.toContain('ATIS');
  });

  it('keeps the charts tab mounted but hidden once visited', () => {
    useAirportPanelStore.setState({ selectedAirport: ZBAA, page: 'detail', activeTab: 'charts' });
    const { container } = render(<AirportDetailView />);
    fireEvent.click(screen.getByRole('tab', { name: 'Info' }));
    const charts = container.querySelector('#ts-airport-tabpanel-charts') as HTMLElement;
    expect(charts).not.toBeNull();
    expect(charts.hidden).toBe(true);
    expect(screen.getByText('Airport overview')).toBeTruthy();
  });
});
