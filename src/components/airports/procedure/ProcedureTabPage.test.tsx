import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { i18n } from '../../../i18n';
import { resetAirportProceduresCache } from '../../../services/airport/airportProceduresService';
import { backendClient } from '../../../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply, type SentRequest } from '../../../services/api/testing/fakeTransport';
import type { AirportRecord } from '../../../services/api/services/info';
import { runwayFixture } from '../../../services/airport/testing/procedureFixtures';
import { defaultAirportDetailEntry, useAirportPanelStore } from '../../../store/airportPanelStore';
import { useAirportProcedureOverlayStore } from '../../../store/airportProcedureOverlayStore';
import { PROCEDURE_GROUP_MODE_KEY, useAirportProcedureSettingsStore } from '../../../store/airportProcedureSettingsStore';
import { AirportProcedurePanelReopenChip } from './AirportProcedurePanelReopenChip';
import { ProcedureTabPage } from './ProcedureTabPage';

beforeAll(() => i18n.changeLanguage('en-US'));

type Handler = (request: SentRequest, signal: () => void) => FakeReply | Promise<FakeReply>;
let handler: Handler;
let sent: SentRequest[];
const held: { icao: string; resolve: (reply: FakeReply) => void }[] = [];

const airport = (icao: string) => ({ airport_identifier: icao, airport_name: icao }) as AirportRecord;
const ok = (icao: string) => ({ status: 200, body: envelope(0, 'ok', { airport_icao: icao, runways: { RW16L: runwayFixture(), RW34R: {} } }) });

beforeEach(() => {
  resetAirportProceduresCache();
  useAirportProcedureOverlayStore.getState().reset();
  useAirportProcedureSettingsStore.getState().setProcedureGroupMode('fix');
  useAirportPanelStore.setState({
    desktopOpen: true,
    page: 'detail',
    activeTab: 'procedure',
    detailCache: { ZSPD: defaultAirportDetailEntry(airport('ZSPD')), ZSSS: defaultAirportDetailEntry(airport('ZSSS')) },
  });
  held.length = 0;
  handler = (request) => ok(request.url.split('/')[2]);
  const transport = createFakeTransport((request) => handler(request, () => {}));
  sent = transport.sent;
  backendClient.defaults.adapter = transport.adapter;
});
afterEach(cleanup);

const entry = (icao: string) => useAirportPanelStore.getState().detailCache[icao];
const overlay = () => useAirportProcedureOverlayStore.getState();
const group = (title: string) => screen.getByRole('button', { name: new RegExp(`^${title}\\s*\\d+$`) }).closest('section') as HTMLElement;

describe('procedure tab', () => {
  it('lists a runway’s SIDs by fix, selects and clears a row, and shows its legs', async () => {
    render(<ProcedureTabPage icao="ZSPD" />);
    expect(screen.getByRole('status', { name: 'Loading procedures' })).toBeTruthy();
    await screen.findByText('JKL');
    expect(overlay()).toMatchObject({ active: true, airportIcao: 'ZSPD', runwayKey: 'RW16L', kind: 'SID' });
    expect((screen.getByRole('combobox', { name: 'Runway' }) as HTMLSelectElement).selectedOptions[0].textContent).toBe('RW 16L');
    const jkl = within(group('JKL'));
    expect(jkl.getAllByRole('button', { pressed: false }).map((b) => b.textContent)).toEqual(['JKL1ADeparture · SA701', 'JKL2ADeparture · SA801']);

    fireEvent.click(jkl.getByText('JKL2A'));
    expect(overlay().selectedProcedureId).toBe('SID:RW16L:JKL2A');
    fireEvent.click(jkl.getByText('JKL2A'));
    expect(overlay().selectedProcedureId).toBeNull();

    fireEvent.click(jkl.getAllByRole('button', { name: 'Track' })[1]);
    expect(screen.getByText('SA801 → SA802 → JKL')).toBeTruthy();
    fireEvent.click(within(group('ABC')).getByRole('button', { name: 'Track' }));
    // One leg list at a time.
    expect(screen.queryByText('SA801 → SA802 → JKL')).toBeNull();
    expect(screen.getByText('DER16L → SA501 → SA502 → ABC')).toBeTruthy();

    fireEvent.click(jkl.getByText('JKL1A'));
    fireEvent.click(screen.getByRole('button', { name: 'STAR' }));
    expect(overlay()).toMatchObject({ kind: 'STAR', selectedProcedureId: null });
    expect(screen.queryByText('DER16L → SA501 → SA502 → ABC')).toBeNull();
    expect(group('PQR')).toBeTruthy();
  });

  it('follows the grouping setting', async () => {
    useAirportProcedureSettingsStore.getState().setProcedureGroupMode('procedure');
    render(<ProcedureTabPage icao="ZSPD" />);
    const def = within(await screen.findByText('DEF1A').then(() => group('DEF1A')));
    expect(def.getAllByRole('button', { pressed: false }).map((b) => b.textContent)).toEqual(['DEFTransition · DEF', 'GHITransition · GHI']);
  });

  it('shows a failure with Retry, and Retry loads again', async () => {
    handler = () => ({ status: 200, body: envelope(500, 'procedure store offline') });
    render(<ProcedureTabPage icao="ZSPD" />);
    expect((await screen.findByRole('alert')).textContent).toBe('procedure store offline');
    handler = (request) => ok(request.url.split('/')[2]);
    fireEvent.click(screen.getByRole('button', { name: 'Retry' }));
    await screen.findByText('JKL');
    expect(sent).toHaveLength(2);
  });

  it('shows "no procedures" for a malformed reply', async () => {
    handler = () => ({ status: 200, body: envelope(0, 'ok', ['not', 'a', 'set']) });
    render(<ProcedureTabPage icao="ZSPD" />);
    await screen.findByText('No procedures for this runway');
    expect(screen.getByRole('combobox', { name: 'Runway' }).querySelectorAll('option:not([disabled])')).toHaveLength(0);
  });

  it('aborts the running load when the airport changes and shows only the new airport’s loading', async () => {
    handler = (request) => new Promise<FakeReply>((resolve) => held.push({ icao: request.url.split('/')[2], resolve }));
    const { rerender } = render(<ProcedureTabPage key="ZSSS" icao="ZSSS" />);
    await act(async () => {});
    expect(entry('ZSSS').sectionLoading.procedure).toBe(true);
    overlay().setKind('APP');
    rerender(<ProcedureTabPage key="ZSPD" icao="ZSPD" />);
    await act(async () => {});
    expect(entry('ZSSS')).toMatchObject({ proceduresLoaded: false, proceduresError: null, sectionLoading: { procedure: false } });
    expect(screen.getAllByRole('status')).toHaveLength(1);
    expect(overlay()).toMatchObject({ airportIcao: 'ZSPD', kind: 'SID' });
    await act(async () => held.find((h) => h.icao === 'ZSPD')!.resolve(ok('ZSPD')));
    await screen.findByText('JKL');
    expect(entry('ZSPD').proceduresLoaded).toBe(true);
  });

  it('keeps the overlay when the panel is closed on this tab, and resets it otherwise', async () => {
    const first = render(<ProcedureTabPage icao="ZSPD" />);
    await screen.findByText('JKL');
    overlay().setSelectedProcedureId('SID:RW16L:JKL1A');
    useAirportPanelStore.setState({ desktopOpen: false });
    first.unmount();
    expect(overlay()).toMatchObject({ active: true, selectedProcedureId: 'SID:RW16L:JKL1A' });

    const second = render(<ProcedureTabPage icao="ZSPD" />);
    await screen.findByText('JKL');
    // Reopened on the same airport: the selection is still there, and nothing is fetched again.
    expect(overlay().selectedProcedureId).toBe('SID:RW16L:JKL1A');
    expect(sent).toHaveLength(1);
    useAirportPanelStore.setState({ desktopOpen: true, activeTab: 'info' });
    second.unmount();
    expect(overlay()).toMatchObject({ active: false, airportIcao: null, selectedProcedureId: null });
  });
});

describe('procedure group mode setting', () => {
  it.each([
    ['procedure', 'procedure'],
    ['fix', 'fix'],
    ['foo', 'fix'],
    [undefined, 'fix'],
  ])('%j is stored and read as %s', (value, expected) => {
    useAirportProcedureSettingsStore.getState().setProcedureGroupMode(value);
    expect(useAirportProcedureSettingsStore.getState().procedureGroupMode).toBe(expected);
    expect(localStorage.getItem(PROCEDURE_GROUP_MODE_KEY)).toBe(expected);
  });
});

describe('procedures chip on phones', () => {
  it.each([
    ['the sheet was closed on the procedure tab', { mobileOpen: false, activeTab: 'procedure' }, true, true],
    ['the sheet is open', { mobileOpen: true, activeTab: 'procedure' }, true, false],
    ['the sheet was closed on another tab', { mobileOpen: false, activeTab: 'info' }, true, false],
    ['no procedures are drawn', { mobileOpen: false, activeTab: 'procedure' }, false, false],
  ] as const)('%s: shown %s', (_, panel, active, shown) => {
    useAirportPanelStore.setState({ desktopOpen: false, page: 'detail', ...panel });
    useAirportProcedureOverlayStore.setState({ active });
    render(<AirportProcedurePanelReopenChip />);
    const chip = screen.queryByRole('button', { name: 'Open the airport procedures' });
    expect(chip !== null).toBe(shown);
    if (!chip) return;
    expect(chip.textContent).toBe('Procedures');
    fireEvent.click(chip);
    expect(useAirportPanelStore.getState().mobileOpen).toBe(true);
    expect(screen.queryByRole('button', { name: 'Open the airport procedures' })).toBeNull();
  });
});
