import { useEffect } from 'react';
import { useWeatherRadarStore } from './useWeatherRadarStore';

export const PLAYBACK_STEP_MS = 700;

/** Advances the radar frame every 700 ms while the tool is on, playing, with two frames or more. */
export function useWeatherRadarPlayback(): void {
  const enabled = useWeatherRadarStore((s) => s.enabled);
  const playing = useWeatherRadarStore((s) => s.playing);
  const count = useWeatherRadarStore((s) => s.radarFrames.length);
  useEffect(() => {
    if (!enabled || !playing || count < 2) return;
    const timer = setInterval(() => {
      const s = useWeatherRadarStore.getState();
      const n = s.radarFrames.length;
      if (n >= 2) s.setRadarFrameIndex((s.radarFrameIndex + 1) % n);
    }, PLAYBACK_STEP_MS);
    return () => clearInterval(timer);
  }, [enabled, playing, count]);
}
