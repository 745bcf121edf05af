import { afterEach, describe, expect, it } from 'vitest';
import { getPrimaryPanelRegistration, getPrimaryNavItems, primaryPanelRegistry } from '../../configs/ui/primaryPanelRegistry';
import { subscribeAppEvent, dispatchAppEvent } from '../../services/events/appCustomEvents';
import { distinctPrimaryPanelStores, getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';
import {
  carryOpenPanelsAcrossBreakpoint,
  closeAllPanels,
  hasDesktopPanelOpen,
  hasMobileFullScreenPanelOpen,
  hasMobileNonFullScreenPanelOpen,
  isNavOpen,
  isPanelOpen,
  openNav,
  openPanel,
} from './primaryPanelCoordinator';
import { overlayLeftInsetPx } from './useLeftContentLayout';

const openIds = () => primaryPanelRegistry.filter(({ panelId }) => isPanelOpen(panelId)).map(({ panelId }) => panelId);

afterEach(() => {
  for (const store of distinctPrimaryPanelStores) store.getState().resetPrimaryPanelVisibility();
});

describe('panel registry', () => {
  it('refuses an unknown panel id by name', () => {
    expect(() => getPrimaryPanelRegistration('weather')).toThrow('Missing primary panel registration for panelId: weather');
  });

  it('lists the navigation items of each device class in display order', () => {
    const ids = (device: 'desktop' | 'mobile') => getPrimaryNavItems(device, (key) => key).map((item) => item.id);
    expect(ids('desktop')).toEqual(['airports', 'search', 'dispatch', 'airport-ops', 'traffic', 'profile']);
    expect(ids('mobile')).toEqual(['airports', 'dispatch', 'airport-ops', 'traffic', 'profile']);
  });
});

describe('panel coordinator', () => {
  it('opening a panel closes the one that was open, on either screen class', () => {
    openPanel('airports', true);
    openPanel('dispatch', true);
    expect(openIds()).toEqual(['dispatch']);
    expect(getPrimaryPanelStore('dispatch').getState()).toMatchObject({ desktopOpen: true, mobileOpen: false });

    getPrimaryPanelStore('dispatch').setState({ mobileFullScreen: true });
    openPanel('personal', false);
    expect(openIds()).toEqual(['personal']);
    expect(getPrimaryPanelStore('dispatch').getState().mobileFullScreen).toBe(false);
    expect(getPrimaryPanelStore('personal').getState()).toMatchObject({ desktopOpen: false, mobileOpen: true });
  });

  it('opens by navigation id and ignores unknown ones', () => {
    openNav('profile', true);
    expect(openIds()).toEqual(['personal']);
    expect(isNavOpen('profile')).toBe(true);
    openNav('nowhere', true);
    expect(openIds()).toEqual(['personal']);
    expect(isNavOpen('nowhere')).toBe(false);
  });

  it('traffic and ownship share one store', () => {
    openPanel('traffic', true);
    expect(isPanelOpen('ownship')).toBe(true);
    closeAllPanels();
    expect(openIds()).toEqual([]);
  });

  it('reports which kind of panel is open', () => {
    openPanel('dispatch', false);
    expect([hasDesktopPanelOpen(), hasMobileNonFullScreenPanelOpen(), hasMobileFullScreenPanelOpen()]).toEqual([false, true, false]);
    getPrimaryPanelStore('dispatch').getState().setMobileFullScreen(true);
    expect([hasDesktopPanelOpen(), hasMobileNonFullScreenPanelOpen(), hasMobileFullScreenPanelOpen()]).toEqual([false, false, true]);
  });

  it('carries an open panel across the breakpoint both ways', () => {
    openPanel('airport-ops', true);
    carryOpenPanelsAcrossBreakpoint(false);
    expect(getPrimaryPanelStore('airport-ops').getState()).toMatchObject({ desktopOpen: false, mobileOpen: true });
    carryOpenPanelsAcrossBreakpoint(true);
    expect(getPrimaryPanelStore('airport-ops').getState()).toMatchObject({ desktopOpen: true, mobileOpen: false });
    expect(openIds()).toEqual(['airport-ops']);
  });

  it.each([
    { tablet: true, desktopPanel: true, expected: 408 },
    { tablet: true, desktopPanel: false, expected: 48 },
    { tablet: false, desktopPanel: true, expected: 0 },
    { tablet: false, desktopPanel: false, expected: 0 },
  ])('overlay inset on tablet=$tablet with a desktop panel=$desktopPanel is $expected', ({ tablet, desktopPanel, expected }) => {
    expect(overlayLeftInsetPx(tablet, desktopPanel)).toBe(expected);
  });
});

describe('app events', () => {
  it('delivers the detail to subscribers until they unsubscribe', () => {
    const seen: unknown[] = [];
    const stop = subscribeAppEvent('ts-map-context-search', (detail) => seen.push(detail));
    dispatchAppEvent('ts-map-context-search', { lat: 31.14, lon: 121.8, radiusNm: 25 });
    stop();
    dispatchAppEvent('ts-map-context-search', { lat: 0, lon: 0, radiusNm: 1 });
    expect(seen).toEqual([{ lat: 31.14, lon: 121.8, radiusNm: 25 }]);
  });
});
