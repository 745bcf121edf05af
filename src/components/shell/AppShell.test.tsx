import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { i18n } from '../../i18n';
import { sessionLogout } from '../../services/api/auth/sessionLogout';
import { backendClient } from '../../services/api/core/http';
import { createFakeTransport, envelope, type FakeReply } from '../../services/api/testing/fakeTransport';
import { dispatchAppEvent } from '../../services/events/appCustomEvents';
import { getPinboard, pinnedChartIds, resetPinboard, setChartPinned } from '../../services/charts/pinboard';
import { usePinboardOverlayStore } from '../../store/pinboardOverlayStore';
import { distinctPrimaryPanelStores, getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import { FloatingPanelProvider } from '../common/sheet/FloatingPanelProvider';
import { AppShell } from './AppShell';

/** A window whose width can be changed, with live (min-width) media queries. */
function fakeViewport(initialWidth: number) {
  let width = initialWidth;
  const lists = new Set<{ query: string; listeners: Set<() => void> }>();
  const matches = (query: string) => {
    const min = /min-width:\s*(\d+)px/.exec(query);
    return min ? width >= Number(min[1]) : false;
  };
  vi.stubGlobal('matchMedia', (query: string) => {
    const entry = { query, listeners: new Set<() => void>() };
    lists.add(entry);
    return {
      get matches() {
        return matches(query);
      },
      media: query,
      addEventListener: (_: string, listener: () => void) => entry.listeners.add(listener),
      removeEventListener: (_: string, listener: () => void) => entry.listeners.delete(listener),
    };
  });
  return {
    resize(next: number) {
      width = next;
      act(() => lists.forEach((entry) => entry.listeners.forEach((listener) => listener())));
    },
  };
}

const flags = (panelId: Parameters<typeof getPrimaryPanelStore>[0]) => {
  const { desktopOpen, mobileOpen, mobileFullScreen } = getPrimaryPanelStore(panelId).getState();
  return { desktopOpen, mobileOpen, mobileFullScreen };
};

let pinboardReply: FakeReply;

beforeAll(async () => {
  await i18n.changeLanguage('en-US');
});
const originalAdapter = backendClient.defaults.adapter;

beforeEach(() => {
  document.body.innerHTML = '';
  pinboardReply = { status: 200, body: envelope(0, 'ok', { pinboard: [] }) };
  backendClient.defaults.adapter = createFakeTransport((request) => {
    if (request.url !== '/user/pinboard') return { status: 404, body: envelope(404, 'not found') };
    return request.method === 'POST' ? { status: 200, body: envelope(0, 'ok') } : pinboardReply;
  }).adapter;
});

afterEach(() => {
  cleanup();
  backendClient.defaults.adapter = originalAdapter;
  resetPinboard();
  usePinboardOverlayStore.getState().resetView();
  vi.unstubAllGlobals();
  for (const store of distinctPrimaryPanelStores) store.getState().resetPrimaryPanelVisibility();
  document.getElementById('ts-portal-root')?.remove();
});

describe('app shell on a tablet-up screen', () => {
  it('opens one sidebar at a time and closes everything on a second click', () => {
    fakeViewport(1280);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    const rail = screen.getByRole('navigation', { name: 'Main navigation' });
    const item = (id: string) => rail.querySelector<HTMLButtonElement>(`[data-nav-id="${id}"]`)!;

    fireEvent.click(item('airports'));
    fireEvent.click(item('dispatch'));
    expect(flags('airports').desktopOpen).toBe(false);
    expect(flags('dispatch').desktopOpen).toBe(true);
    expect(item('dispatch').getAttribute('aria-pressed')).toBe('true');
    expect(document.querySelector('aside[data-nav-id="dispatch"]')!.className).toContain('is-open');
    expect(screen.getAllByText('This panel is not available in this version yet.').length).toBeGreaterThan(0);

    fireEvent.click(item('dispatch'));
    expect(flags('dispatch').desktopOpen).toBe(false);
    expect(rail.querySelector('[aria-pressed="true"]')).toBeNull();
  });

  it('a map context search closes the airports panel and opens search', () => {
    fakeViewport(1280);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    fireEvent.click(document.querySelector('[data-nav-id="airports"]')!);
    act(() => dispatchAppEvent('ts-map-context-search', { lat: 31.15, lon: 121.8, radiusNm: 20 }));
    expect(flags('airports').desktopOpen).toBe(false);
    expect(flags('search').desktopOpen).toBe(true);
  });

  it('carries the open panel to a sheet when the window narrows, and back', async () => {
    const viewport = fakeViewport(1280);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    fireEvent.click(document.querySelector('[data-nav-id="airport-ops"]')!);
    viewport.resize(767);
    expect(flags('airport-ops')).toEqual({ desktopOpen: false, mobileOpen: true, mobileFullScreen: false });
    expect(screen.queryByRole('navigation', { name: 'Main navigation' })).toBeNull();
    expect(screen.getByRole('navigation', { name: 'Navigation', hidden: true })).toBeTruthy();
    expect(document.querySelector('#airportOpsMobilePanel')?.className).toContain('is-open');

    viewport.resize(768);
    await act(async () => {});
    expect(flags('airport-ops')).toEqual({ desktopOpen: true, mobileOpen: false, mobileFullScreen: false });
    expect(screen.queryByRole('navigation', { name: 'Navigation' })).toBeNull();
  });
});

describe('pinboard button', () => {
  it('follows the pinboard: read once at mount, gone when the last pin goes', async () => {
    pinboardReply = {
      status: 200,
      body: envelope(0, 'ok', {
        pinboard: [
          { pin_id: 7, created_at: '2026-12-01T08:00:00Z', data: { chart_id: 'ZSPD-APT-1', name: 'ZSPD airport chart' } },
          { pin_id: 8, created_at: '2026-12-01T08:01:00Z', data: null },
        ],
      }),
    };
    fakeViewport(1280);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    const pinboard = await screen.findByRole('button', { name: 'Pinboard' });
    expect(pinnedChartIds()).toEqual(new Set(['ZSPD-APT-1']));
    fireEvent.click(pinboard);
    expect(usePinboardOverlayStore.getState().open).toBe(true);

    pinboardReply = { status: 200, body: envelope(0, 'ok', { pinboard: [] }) };
    await act(() => setChartPinned('ZSPD-APT-1', false));
    expect(screen.queryByRole('button', { name: 'Pinboard' })).toBeNull();
    pinboardReply = { status: 200, body: envelope(0, 'ok', { pinboard: [{ pin_id: 9, created_at: 'x', data: { chart_id: 'ZBAA-SID-2' } }] }) };
    await act(() => setChartPinned('ZBAA-SID-2', true));
    expect(screen.getByRole('button', { name: 'Pinboard' })).toBeTruthy();
  });

  it('a failed read offers no button and is tried again at the next mount', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    pinboardReply = { status: 500, body: envelope(500, 'boom') };
    fakeViewport(1280);
    const first = render(<AppShell />, { wrapper: FloatingPanelProvider });
    await act(async () => {
      await getPinboard().catch(() => {});
    });
    expect(screen.queryByRole('button', { name: 'Pinboard' })).toBeNull();
    first.unmount();

    pinboardReply = { status: 200, body: envelope(0, 'ok', { pinboard: [{ pin_id: 1, created_at: 'x', data: { chart_id: 42 } }] }) };
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    expect(await screen.findByRole('button', { name: 'Pinboard' })).toBeTruthy();
  });
});

describe('sign-out', () => {
  it('closes the panels and forgets the pins; a late reply for the previous pilot is dropped', async () => {
    let answer: (reply: FakeReply) => void = () => {};
    backendClient.defaults.adapter = createFakeTransport(() => new Promise<FakeReply>((resolve) => (answer = resolve))).adapter;
    fakeViewport(1280);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    fireEvent.click(document.querySelector('[data-nav-id="airports"]')!);
    await act(async () => {});

    act(() => sessionLogout());
    expect(flags('airports')).toEqual({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
    answer({ status: 200, body: envelope(0, 'ok', { pinboard: [{ pin_id: 1, created_at: 'x', data: { chart_id: 'OLD-PILOT' } }] }) });
    await act(async () => {});
    expect(pinnedChartIds()).toBeNull();
    expect(screen.queryByRole('button', { name: 'Pinboard' })).toBeNull();
  });
});

describe('app shell on a phone', () => {
  it('opens a panel as a sheet that the backdrop closes', async () => {
    fakeViewport(390);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    const dock = screen.getByRole('navigation', { name: 'Navigation' });
    expect(dock.querySelector('[data-nav-id="search"]')).toBeNull();
    fireEvent.click(dock.querySelector('[data-nav-id="dispatch"]')!);
    expect(flags('dispatch').mobileOpen).toBe(true);
    expect(document.querySelector('.ts-dock')!.className).toContain('is-hidden');

    fireEvent.click(screen.getByRole('button', { name: 'Close panel' }));
    await act(async () => {});
    expect(flags('dispatch')).toEqual({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
    expect(document.querySelector('.ts-dock')!.className).not.toContain('is-hidden');
  });

  it('in full screen the dock hides on scrolling down, shows on scrolling up, and closes all', async () => {
    fakeViewport(390);
    render(<AppShell />, { wrapper: FloatingPanelProvider });
    fireEvent.click(document.querySelector('.ts-dock [data-nav-id="profile"]')!);
    fireEvent.click(screen.getByRole('button', { name: 'Full screen' }));
    expect(flags('personal').mobileFullScreen).toBe(true);
    const dock = () => document.querySelector('.ts-dock')!.className;
    expect(dock()).not.toContain('is-hidden');

    act(() => dispatchAppEvent('ts-floatingpanel-scroll-direction', { panelId: 'personalMobilePanel', direction: 'down' }));
    expect(dock()).toContain('is-hidden');
    act(() => dispatchAppEvent('ts-floatingpanel-scroll-direction', { panelId: 'someOtherSheet', direction: 'up' }));
    expect(dock()).toContain('is-hidden');
    act(() => dispatchAppEvent('ts-floatingpanel-scroll-direction', { panelId: 'personalMobilePanel', direction: 'up' }));
    expect(dock()).not.toContain('is-hidden');

    fireEvent.click(screen.getAllByRole('button', { name: 'Close panel' }).find((b) => b.closest('.ts-dock'))!);
    expect(flags('personal')).toEqual({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
  });

  it('marks the root while the dock is mounted', () => {
    fakeViewport(390);
    const seen = vi.fn();
    window.addEventListener('ts-mobile-nav-state-change', seen);
    const { unmount } = render(<AppShell />, { wrapper: FloatingPanelProvider });
    expect(document.documentElement.getAttribute('data-ts-mobile-nav-collapsed')).toBe('false');
    unmount();
    expect(document.documentElement.hasAttribute('data-ts-mobile-nav-collapsed')).toBe(false);
    expect(seen).toHaveBeenCalledTimes(2);
    window.removeEventListener('ts-mobile-nav-state-change', seen);
  });
});
