import { create } from 'zustand';
import { dismissAppSplash, type DismissSplashOptions } from '../boot/appSplash';

export interface BootSplashState {
  dismissed: boolean;
  mapBootFinished: boolean;
  playbackHandoffActive: boolean;
  playbackOverlayMounted: boolean;
  /** Called by the map host once its boot attempt ends, successful or not. */
  markMapBootFinished: () => void;
  markPlaybackHandoffActive: () => void;
  notifyPlaybackOverlayMounted: () => void;
  /** Removes the static splash once; later calls do nothing. */
  dismiss: (options?: DismissSplashOptions) => Promise<void>;
}

export const useBootSplashStore = create<BootSplashState>()((set, get) => ({
  dismissed: false,
  mapBootFinished: false,
  playbackHandoffActive: false,
  playbackOverlayMounted: false,
  markMapBootFinished: () => set({ mapBootFinished: true }),
  markPlaybackHandoffActive: () => set({ playbackHandoffActive: true, playbackOverlayMounted: false }),
  notifyPlaybackOverlayMounted: () => set({ playbackOverlayMounted: true }),
  dismiss: async (options) => {
    if (get().dismissed) return;
    await dismissAppSplash(options);
    if (get().dismissed) return;
    set({ dismissed: true, playbackHandoffActive: false, playbackOverlayMounted: false });
  },
}));
