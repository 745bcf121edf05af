import { useStore } from 'zustand';
import { useShallow } from 'zustand/react/shallow';
import type { PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import type { PrimaryPanelVisibilityState } from '../../store/primaryPanelStore';
import { getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';

export interface PanelVisibility extends PrimaryPanelVisibilityState {
  toggleMobileFullScreen: () => void;
}

/** One panel's flags and setters; opening through these does not close the others. */
export function usePanelVisibility(panelId: PrimaryPanelId): PanelVisibility {
  const store = getPrimaryPanelStore(panelId);
  const state = useStore(
    store,
    useShallow((s: PrimaryPanelVisibilityState) => ({
      desktopOpen: s.desktopOpen,
      mobileOpen: s.mobileOpen,
      mobileFullScreen: s.mobileFullScreen,
      setDesktopOpen: s.setDesktopOpen,
      setMobileOpen: s.setMobileOpen,
      setMobileFullScreen: s.setMobileFullScreen,
      resetPrimaryPanelVisibility: s.resetPrimaryPanelVisibility,
    })),
  );
  return { ...state, toggleMobileFullScreen: () => state.setMobileFullScreen(!store.getState().mobileFullScreen) };
}
