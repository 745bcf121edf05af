import type { RadarFrame } from './rainViewerService';

/** Index of the frame nearest in time to `time`; the first of equal distances; -1 for none. */
export function nearestFrameIndex(frames: readonly RadarFrame[], time: number): number {
  let best = -1;
  let bestDistance = Infinity;
  frames.forEach((frame, i) => {
    const d = Math.abs(frame.time - time);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  });
  return best;
}

export interface FrameAdoptionInput {
  firstFetch: boolean;
  oldFrames: readonly RadarFrame[];
  oldIndex: number;
  newFrames: readonly RadarFrame[];
  playing: boolean;
  /** Unix seconds. */
  now: number;
}

/** Whether a refreshed frame list replaces the shown one, and the index to show in it. */
export function adoptRadarFrames(input: FrameAdoptionInput): { adopt: false } | { adopt: true; index: number } {
  const { firstFetch, oldFrames, oldIndex, newFrames, playing, now } = input;
  const newest = (frames: readonly RadarFrame[]) => (frames.length ? frames[frames.length - 1].time : -Infinity);
  const adopt =
    firstFetch ||
    (newFrames.length > 0 &&
      (oldFrames.length === 0 || newest(newFrames) > newest(oldFrames) || newFrames.length !== oldFrames.length));
  if (!adopt) return { adopt: false };
  const clamp = (i: number) => Math.max(0, Math.min(newFrames.length - 1, i));
  if (firstFetch) return { adopt: true, index: Math.max(0, nearestFrameIndex(newFrames, now)) };
  const oldFrame = oldFrames[oldIndex];
  const wasNearestNow = oldFrames.length > 0 && nearestFrameIndex(oldFrames, now) === oldIndex;
  if (playing || wasNearestNow) return { adopt: true, index: Math.max(0, nearestFrameIndex(newFrames, now)) };
  if (!oldFrame) return { adopt: true, index: clamp(oldIndex) };
  const same = newFrames.findIndex((f) => f.time === oldFrame.time);
  if (same >= 0) return { adopt: true, index: same };
  return { adopt: true, index: Math.max(0, nearestFrameIndex(newFrames, oldFrame.time)) };
}
