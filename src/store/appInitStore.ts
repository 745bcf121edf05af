import { create } from 'zustand';
import { isBootPlaybackDue } from '../boot/playbackDue';
import { appInitPlaybackConfig } from '../configs/app/appInitPlaybackConfig';
import { appVersionConfig } from '../configs/app/appVersionConfig';
import { writeStorage } from '../utils/dom/safeStorage';

export type RenderMode = 'playback' | 'login' | 'app';

export interface AppInitState {
  renderMode: RenderMode;
  setRenderMode: (mode: RenderMode) => void;
  /** The boot playback has played: remember this version and go to sign-in. */
  completePlayback: () => void;
  /** Sign-in succeeded (or a valid session was found): show the application. */
  completeLogin: () => void;
}

export function initialRenderMode(): RenderMode {
  return isBootPlaybackDue() ? 'playback' : 'login';
}

export const useAppInitStore = create<AppInitState>()((set) => ({
  renderMode: initialRenderMode(),
  setRenderMode: (renderMode) => set({ renderMode }),
  completePlayback: () => {
    writeStorage(appInitPlaybackConfig.storageKey, appVersionConfig.version);
    set({ renderMode: 'login' });
  },
  completeLogin: () => set({ renderMode: 'app' }),
}));
