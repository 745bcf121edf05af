import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useBootSplashStore } from '../../store/bootSplashStore';
import { startBootSplashController } from './useBootSplashController';

const initial = useBootSplashStore.getState();

function setup(playbackDue: boolean) {
  const texts: string[] = [];
  const dismiss = vi.fn(async () => useBootSplashStore.setState({ dismissed: true }));
  useBootSplashStore.setState({ ...initial, dismiss }, true);
  const stop = startBootSplashController({ store: useBootSplashStore, playbackDue: () => playbackDue, setText: (t) => texts.push(t) });
  return { texts, dismiss, stop };
}

describe('boot splash controller', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('fades the splash after 10 s when the map never reports, and ignores a late map boot', async () => {
    const { texts, dismiss } = setup(true);
    await vi.advanceTimersByTimeAsync(9999);
    expect(dismiss).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(dismiss).toHaveBeenCalledWith({ instant: false });
    useBootSplashStore.getState().markMapBootFinished();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(dismiss).toHaveBeenCalledTimes(1);
    expect(useBootSplashStore.getState().playbackHandoffActive).toBe(false);
    expect(texts).toEqual(['Initializing workspace...']);
  });

  it('hands over to the playback and dismisses instantly once the overlay mounted', async () => {
    const { texts, dismiss } = setup(true);
    useBootSplashStore.getState().markMapBootFinished();
    await vi.advanceTimersByTimeAsync(320);
    expect(useBootSplashStore.getState().playbackHandoffActive).toBe(true);
    await vi.advanceTimersByTimeAsync(3000 + 600);
    expect(texts).toEqual(['Initializing workspace...', 'Ready', 'Installing software update...', 'Rebooting']);
    expect(dismiss).not.toHaveBeenCalled();
    useBootSplashStore.getState().notifyPlaybackOverlayMounted();
    await vi.advanceTimersByTimeAsync(0);
    expect(dismiss).toHaveBeenCalledWith({ instant: true });
    // the 10 s fallback was cancelled by the map boot
    await vi.advanceTimersByTimeAsync(20_000);
    expect(dismiss).toHaveBeenCalledTimes(1);
  });

  it('stops waiting for the overlay after 2 s', async () => {
    const { dismiss } = setup(true);
    useBootSplashStore.getState().markMapBootFinished();
    await vi.advanceTimersByTimeAsync(320 + 3000 + 600 + 1999);
    expect(dismiss).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(dismiss).toHaveBeenCalledWith({ instant: true });
  });

  it('does nothing more once unmounted', async () => {
    const { dismiss, stop } = setup(false);
    useBootSplashStore.getState().markMapBootFinished();
    stop();
    await vi.advanceTimersByTimeAsync(20_000);
    expect(dismiss).not.toHaveBeenCalled();
  });
});
