import {
  findRegistrationByNavId,
  primaryPanelRegistry,
  type PrimaryPanelId,
} from '../../configs/ui/primaryPanelRegistry';
import type { PrimaryPanelVisibility } from '../../store/primaryPanelStore';
import { distinctPrimaryPanelStores, getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';

/** Opening and closing primary panels so that at most one is open. */

export function closeAllPanels(): void {
  for (const store of distinctPrimaryPanelStores) {
    store.setState({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
  }
}

export function openPanel(panelId: PrimaryPanelId, isTabletUp: boolean): void {
  closeAllPanels();
  getPrimaryPanelStore(panelId).setState({ desktopOpen: isTabletUp, mobileOpen: !isTabletUp });
}

export function openNav(navId: string, isTabletUp: boolean): void {
  const registration = findRegistrationByNavId(navId);
  if (registration) openPanel(registration.panelId, isTabletUp);
}

const flags = (panelId: PrimaryPanelId): PrimaryPanelVisibility => getPrimaryPanelStore(panelId).getState();

export function isPanelOpen(panelId: PrimaryPanelId): boolean {
  const { desktopOpen, mobileOpen } = flags(panelId);
  return desktopOpen || mobileOpen;
}

export function isNavOpen(navId: string): boolean {
  const registration = findRegistrationByNavId(navId);
  return registration ? isPanelOpen(registration.panelId) : false;
}

const anyStore = (test: (state: PrimaryPanelVisibility) => boolean) =>
  distinctPrimaryPanelStores.some((store) => test(store.getState()));

export const hasDesktopPanelOpen = () => anyStore((s) => s.desktopOpen);
export const hasMobilePanelOpen = () => anyStore((s) => s.mobileOpen);
export const hasMobileNonFullScreenPanelOpen = () => anyStore((s) => s.mobileOpen && !s.mobileFullScreen);
export const hasMobileFullScreenPanelOpen = () => anyStore((s) => s.mobileOpen && s.mobileFullScreen);

/** The first registered panel shown as a full-screen sheet, if any. */
export function findMobileFullScreenPanel(): PrimaryPanelId | null {
  const found = primaryPanelRegistry.find(({ panelId }) => {
    const { mobileOpen, mobileFullScreen } = flags(panelId);
    return mobileOpen && mobileFullScreen;
  });
  return found?.panelId ?? null;
}

/**
 * Moves an open panel to the layout of the new screen class, so that a
 * panel opened as a sidebar shows as a sheet after the window narrows, and
 * the reverse.
 */
export function carryOpenPanelsAcrossBreakpoint(isTabletUp: boolean): void {
  for (const store of distinctPrimaryPanelStores) {
    const { desktopOpen, mobileOpen } = store.getState();
    if (isTabletUp && mobileOpen) store.setState({ desktopOpen: true, mobileOpen: false });
    else if (!isTabletUp && desktopOpen) store.setState({ desktopOpen: false, mobileOpen: true });
  }
}
