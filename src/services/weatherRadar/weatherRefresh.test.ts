import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useWeatherRadarPlayback } from '../../hooks/weatherRadar/useWeatherRadarPlayback';
import { useWeatherRadarStore } from '../../hooks/weatherRadar/useWeatherRadarStore';
import type { WeatherManifest } from './localWeatherService';
import { adoptRadarFrames, nearestFrameIndex } from './radarFrameAdoption';
import { radarTileUrl, type RadarFrameList } from './rainViewerService';
import { startWeatherRefresh } from './weatherRefresh';

const frames = (...times: number[]) => times.map((time) => ({ time, path: `/v2/radar/${time}` }));
const initial = useWeatherRadarStore.getState();

describe('frame adoption', () => {
  const base = { firstFetch: false, playing: false, now: 1000 };
  it.each([
    ['first fetch: the frame nearest now', { ...base, firstFetch: true, oldFrames: [], oldIndex: 0, newFrames: frames(400, 1000, 1600) }, { adopt: true, index: 1 }],
    ['first fetch: the first of equally near frames', { ...base, firstFetch: true, oldFrames: [], oldIndex: 0, newFrames: frames(700, 1300) }, { adopt: true, index: 0 }],
    ['same newest time and length: ignored', { ...base, oldFrames: frames(400, 1000), oldIndex: 0, newFrames: frames(300, 1000) }, { adopt: false }],
    ['an empty new list is ignored', { ...base, oldFrames: frames(400), oldIndex: 0, newFrames: [] }, { adopt: false }],
    ['paused on an older frame: the same time is kept', { ...base, now: 1600, oldFrames: frames(400, 1000, 1600), oldIndex: 0, newFrames: frames(400, 1000, 1600, 2200) }, { adopt: true, index: 0 }],
    ['paused frame gone: the frame nearest to it', { ...base, now: 1600, oldFrames: frames(400, 1000, 1600), oldIndex: 0, newFrames: frames(500, 1100, 1700, 2300) }, { adopt: true, index: 0 }],
    ['showing the frame nearest now: follows now', { ...base, now: 1600, oldFrames: frames(400, 1000, 1600), oldIndex: 2, newFrames: frames(1000, 1600, 2200, 2800) }, { adopt: true, index: 1 }],
    ['playing: follows now', { ...base, playing: true, now: 2200, oldFrames: frames(400, 1000, 1600), oldIndex: 0, newFrames: frames(1000, 1600, 2200) }, { adopt: true, index: 2 }],
    ['no old frame: the old index clamped', { ...base, now: 0, oldFrames: [], oldIndex: 7, newFrames: frames(400, 1000) }, { adopt: true, index: 1 }],
  ])('%s', (_name, input, expected) => {
    expect(adoptRadarFrames(input)).toEqual(expected);
  });

  it('nearest frame takes the first of ties and -1 without frames', () => {
    expect(nearestFrameIndex(frames(0, 10, 20), 15)).toBe(1);
    expect(nearestFrameIndex([], 15)).toBe(-1);
  });

  it.each([
    ['https://h//', '/v2/radar/123', 'https://h/v2/radar/123/512/{z}/{x}/{y}/2/1_1.png'],
    ['http://127.0.0.1:6590', '/radar-data/frames/9', 'http://127.0.0.1:6590/radar-data/frames/9/512/{z}/{x}/{y}/2/1_1.png'],
  ])('tile address of %s + %s', (host, path, url) => expect(radarTileUrl(host, path)).toBe(url));
});

describe('refresh cycle and playback', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(10_000_000);
    useWeatherRadarStore.setState(initial, true);
  });
  afterEach(() => vi.useRealTimers());

  function setVisibility(state: 'visible' | 'hidden') {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
    document.dispatchEvent(new Event('visibilitychange'));
  }

  it('refreshes every 8 minutes, and on becoming visible only after 3 minutes', async () => {
    let version = 'v1';
    const fetchManifest = vi.fn(async (): Promise<WeatherManifest> => ({ updatedAtUtc: version, files: {} }));
    const fetchFrames = vi.fn(async (): Promise<RadarFrameList> => ({ host: 'h', frames: frames(9_999, 10_000) }));
    const onVersionChange = vi.fn();
    const stop = startWeatherRefresh({ fetchManifest, fetchFrames, getState: useWeatherRadarStore.getState, onVersionChange });
    await vi.advanceTimersByTimeAsync(0);
    expect(useWeatherRadarStore.getState()).toMatchObject({ radarHost: 'h', radarFrameIndex: 1 });
    expect(onVersionChange).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(120_000);
    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchManifest).toHaveBeenCalledTimes(1); // two minutes old: no refresh

    await vi.advanceTimersByTimeAsync(60_000);
    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(0);
    expect(fetchManifest).toHaveBeenCalledTimes(2); // three minutes

    version = 'v2';
    await vi.advanceTimersByTimeAsync(480_000 - 180_000 - 1);
    expect(fetchManifest).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchManifest).toHaveBeenCalledTimes(3);
    expect(onVersionChange).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(480_000);
    expect(fetchManifest).toHaveBeenCalledTimes(3);
  });

  it('a failed first frame fetch empties the list; a later failure keeps it', async () => {
    useWeatherRadarStore.getState().setRadarFrames('old', frames(1, 2));
    const fail = vi.fn(async (): Promise<RadarFrameList> => Promise.reject(new Error('down')));
    const stop = startWeatherRefresh({
      fetchManifest: async () => ({ updatedAtUtc: 'v', files: {} }),
      fetchFrames: fail,
      getState: useWeatherRadarStore.getState,
      onVersionChange: () => {},
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(useWeatherRadarStore.getState()).toMatchObject({ radarHost: '', radarFrames: [] });
    useWeatherRadarStore.getState().setRadarFrames('kept', frames(1, 2));
    await vi.advanceTimersByTimeAsync(480_000);
    expect(useWeatherRadarStore.getState().radarHost).toBe('kept');
    stop();
  });

  it('playback ticks every 700 ms, wraps, and never advances one frame', () => {
    useWeatherRadarStore.setState({ enabled: true, playing: true });
    useWeatherRadarStore.getState().setRadarFrames('h', frames(1, 2, 3), 1);
    const { unmount } = renderHook(() => useWeatherRadarPlayback());
    act(() => void vi.advanceTimersByTime(699));
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(1);
    act(() => void vi.advanceTimersByTime(1));
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(2);
    act(() => void vi.advanceTimersByTime(700));
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(0);
    act(() => useWeatherRadarStore.getState().setRadarFrames('h', frames(5), 0));
    act(() => void vi.advanceTimersByTime(5 * 700));
    expect(useWeatherRadarStore.getState().radarFrameIndex).toBe(0);
    unmount();
  });
});
