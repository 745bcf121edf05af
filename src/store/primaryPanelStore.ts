import type { StoreApi } from 'zustand';

/** The visibility flags every primary panel's store carries. */
export interface PrimaryPanelVisibility {
  desktopOpen: boolean;
  mobileOpen: boolean;
  mobileFullScreen: boolean;
}

export interface PrimaryPanelVisibilityState extends PrimaryPanelVisibility {
  setDesktopOpen: (open: boolean) => void;
  setMobileOpen: (open: boolean) => void;
  setMobileFullScreen: (fullScreen: boolean) => void;
  resetPrimaryPanelVisibility: () => void;
}

export type PrimaryPanelStoreApi = StoreApi<PrimaryPanelVisibilityState>;

/** The visibility slice, to spread into a panel store's initialiser. */
export function createPrimaryPanelVisibility(
  set: (partial: Partial<PrimaryPanelVisibility>) => void,
  initial: Partial<PrimaryPanelVisibility> = {},
): PrimaryPanelVisibilityState {
  const start: PrimaryPanelVisibility = {
    desktopOpen: false,
    mobileOpen: false,
    mobileFullScreen: false,
    ...initial,
  };
  return {
    ...start,
    setDesktopOpen: (desktopOpen) => set({ desktopOpen }),
    setMobileOpen: (mobileOpen) => set({ mobileOpen }),
    setMobileFullScreen: (mobileFullScreen) => set({ mobileFullScreen }),
    resetPrimaryPanelVisibility: () => set({ ...start }),
  };
}
