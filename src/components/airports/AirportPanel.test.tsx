import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope } from '../../services/api/testing/fakeTransport';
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
