import { useStore } from 'zustand';
import type { PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import type { PrimaryPanelVisibilityState } from '../../store/primaryPanelStore';
import { distinctPrimaryPanelStores } from '../../store/primaryPanelStoreRegistry';
import * as coordinator from './primaryPanelCoordinator';

const flagKey = (s: PrimaryPanelVisibilityState) =>
  (s.desktopOpen ? 1 : 0) | (s.mobileOpen ? 2 : 0) | (s.mobileFullScreen ? 4 : 0);

export interface PrimaryPanelCoordinator {
  closeAllPanels: () => void;
  openPanel: (panelId: PrimaryPanelId, isTabletUp: boolean) => void;
  openNav: (navId: string, isTabletUp: boolean) => void;
  isPanelOpen: (panelId: PrimaryPanelId) => boolean;
  isNavOpen: (navId: string) => boolean;
  hasDesktopPanelOpen: boolean;
  hasMobilePanelOpen: boolean;
  hasMobileNonFullScreenPanelOpen: boolean;
  hasMobileFullScreenPanelOpen: boolean;
}

/** The coordinator, re-rendering its caller whenever a panel's visibility changes. */
export function usePrimaryPanelCoordinator(): PrimaryPanelCoordinator {
  // The store list is fixed for the life of the page, so the hook order is stable.
  for (const store of distinctPrimaryPanelStores) {
    useStore(store, flagKey);
  }
  return {
    closeAllPanels: coordinator.closeAllPanels,
    openPanel: coordinator.openPanel,
    openNav: coordinator.openNav,
    isPanelOpen: coordinator.isPanelOpen,
    isNavOpen: coordinator.isNavOpen,
    hasDesktopPanelOpen: coordinator.hasDesktopPanelOpen(),
    hasMobilePanelOpen: coordinator.hasMobilePanelOpen(),
    hasMobileNonFullScreenPanelOpen: coordinator.hasMobileNonFullScreenPanelOpen(),
    hasMobileFullScreenPanelOpen: coordinator.hasMobileFullScreenPanelOpen(),
  };
}
