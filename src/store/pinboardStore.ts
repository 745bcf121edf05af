import { create } from 'zustand';

/**
 * What the navigation needs of the pinboard: the pinned chart ids (null until
 * the pinboard is first read) and whether its overlay is shown.
 */
export interface PinboardState {
  pinnedChartIds: readonly string[] | null;
  overlayOpen: boolean;
  setPinnedChartIds: (ids: readonly string[]) => void;
  showOverlay: () => void;
  closeOverlay: () => void;
}

export const usePinboardStore = create<PinboardState>()((set) => ({
  pinnedChartIds: null,
  overlayOpen: false,
  setPinnedChartIds: (pinnedChartIds) => set({ pinnedChartIds }),
  showOverlay: () => set({ overlayOpen: true }),
  closeOverlay: () => set({ overlayOpen: false }),
}));
