import { useEffect } from 'react';
import { setAppSplashText } from '../../boot/appSplash';
import { bootSplashMessages } from '../../boot/bootSplashMessages';
import { isBootPlaybackDue } from '../../boot/playbackDue';
import { useBootSplashStore } from '../../store/bootSplashStore';

export const SPLASH_FALLBACK_MS = 10_000;
export const READY_HOLD_MS = 320;
export const INSTALLING_HOLD_MS = 3000;
export const REBOOTING_HOLD_MS = 600;
export const OVERLAY_MOUNT_WAIT_MS = 2000;

export interface BootSplashControllerDeps {
  store: typeof useBootSplashStore;
  playbackDue: () => boolean;
  setText: (text: string) => void;
}

const defaultDeps: BootSplashControllerDeps = { store: useBootSplashStore, playbackDue: isBootPlaybackDue, setText: setAppSplashText };

/**
 * Leads the splash from start-up to its dismissal: on map boot (or after the
 * fallback) it fades away, or, when the boot playback is due, hands over to
 * the playback page underneath and vanishes instantly. Returns a cancel.
 */
export function startBootSplashController(deps: BootSplashControllerDeps = defaultDeps): () => void {
  const { store, playbackDue, setText } = deps;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  let cancelled = false;
  let finished = false;
  let started = false;

  const later = (ms: number, fn: () => void) => {
    const id = setTimeout(() => {
      timers.delete(id);
      fn();
    }, ms);
    timers.add(id);
    return id;
  };
  const wait = (ms: number) => new Promise<void>((resolve) => later(ms, resolve));
  const settledOrStopped = () => cancelled || finished;

  const dismissOnce = (instant: boolean) => {
    if (settledOrStopped()) return;
    finished = true;
    clearTimeout(fallback);
    void store.getState().dismiss({ instant });
  };

  const waitForOverlay = () =>
    new Promise<void>((resolve) => {
      if (store.getState().playbackOverlayMounted) return resolve();
      const stop = () => {
        unsubscribe();
        clearTimeout(timer);
        timers.delete(timer);
        resolve();
      };
      const unsubscribe = store.subscribe((s) => s.playbackOverlayMounted && stop());
      const timer = later(OVERLAY_MOUNT_WAIT_MS, stop);
    });

  const onMapBootFinished = async () => {
    if (started || settledOrStopped()) return;
    started = true;
    clearTimeout(fallback);
    setText(bootSplashMessages.ready);
    await wait(READY_HOLD_MS);
    if (settledOrStopped()) return;
    if (!playbackDue()) return dismissOnce(false);
    store.getState().markPlaybackHandoffActive();
    setText(bootSplashMessages.installingUpdate);
    await wait(INSTALLING_HOLD_MS);
    if (settledOrStopped()) return;
    setText(bootSplashMessages.rebooting);
    await wait(REBOOTING_HOLD_MS);
    if (settledOrStopped()) return;
    await waitForOverlay();
    dismissOnce(true);
  };

  setText(bootSplashMessages.initializingWorkspace);
  const fallback = later(SPLASH_FALLBACK_MS, () => dismissOnce(false));
  const unsubscribe = store.subscribe((s) => {
    if (s.mapBootFinished) void onMapBootFinished();
    if (s.dismissed) finished = true;
  });
  if (store.getState().mapBootFinished) void onMapBootFinished();

  return () => {
    cancelled = true;
    unsubscribe();
    timers.forEach(clearTimeout);
    timers.clear();
  };
}

export function useBootSplashController(): void {
  useEffect(() => startBootSplashController(), []);
}
