import type { WeatherRadarState } from '../../hooks/weatherRadar/useWeatherRadarStore';
import type { WeatherManifest } from './localWeatherService';
import { adoptRadarFrames } from './radarFrameAdoption';
import type { RadarFrameList } from './rainViewerService';

export const REFRESH_INTERVAL_MS = 480_000;
export const VISIBLE_REFRESH_AGE_MS = 180_000;

export interface WeatherRefreshDeps {
  fetchManifest: (signal: AbortSignal) => Promise<WeatherManifest>;
  fetchFrames: (signal: AbortSignal) => Promise<RadarFrameList>;
  getState: () => WeatherRadarState;
  /** A new manifest version: cached files, wind and AIRMET/SIGMET data are stale. */
  onVersionChange: (manifest: WeatherManifest) => void;
  /** Runs after each cycle, whatever failed (AIRMET/SIGMET refresh). */
  onCycle?: () => void;
  nowMs?: () => number;
}

/**
 * The weather tool's refresh: manifest and radar frames at once, every 8 minutes, and again
 * when the page becomes visible after 3 minutes or more. Returns the stop function.
 */
export function startWeatherRefresh(deps: WeatherRefreshDeps): () => void {
  const nowMs = deps.nowMs ?? (() => Date.now());
  let first = true;
  let lastSuccess = -Infinity;
  let controller: AbortController | null = null;
  let stopped = false;

  const cycle = async () => {
    controller?.abort();
    const ac = new AbortController();
    controller = ac;
    const firstFetch = first;
    first = false;
    const [manifest, frames] = await Promise.allSettled([deps.fetchManifest(ac.signal), deps.fetchFrames(ac.signal)]);
    if (stopped || ac.signal.aborted) return;
    const store = deps.getState();
    if (manifest.status === 'fulfilled') {
      const old = store.latestManifest;
      store.setLatestManifest(manifest.value);
      if (firstFetch || !old || old.updatedAtUtc !== manifest.value.updatedAtUtc) deps.onVersionChange(manifest.value);
    }
    if (frames.status === 'fulfilled') {
      const decision = adoptRadarFrames({
        firstFetch,
        oldFrames: store.radarFrames,
        oldIndex: store.radarFrameIndex,
        newFrames: frames.value.frames,
        playing: store.playing,
        now: nowMs() / 1000,
      });
      if (decision.adopt) store.setRadarFrames(frames.value.host, frames.value.frames, decision.index);
    } else if (firstFetch) {
      store.setRadarFrames('', [], 0);
    }
    if (manifest.status === 'fulfilled' || frames.status === 'fulfilled') lastSuccess = nowMs();
    deps.onCycle?.();
  };

  void cycle();
  const timer = setInterval(() => void cycle(), REFRESH_INTERVAL_MS);
  const onVisible = () => {
    if (document.visibilityState === 'visible' && nowMs() - lastSuccess >= VISIBLE_REFRESH_AGE_MS) void cycle();
  };
  document.addEventListener('visibilitychange', onVisible);
  return () => {
    stopped = true;
    controller?.abort();
    clearInterval(timer);
    document.removeEventListener('visibilitychange', onVisible);
  };
}
