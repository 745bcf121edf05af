/**
 * The numbers behind a bottom sheet: snap points, drag limits, release
 * speed and the choice of the next snap. Offsets are in px, positive down;
 * speeds in px/ms.
 */

export const defaultSnapPoints: readonly number[] = [0.4, 0.7, 1];
export const minSnapRatio = 0.18;
export const maxSnapRatio = 1;

export const sheetDrag = {
  closeDistancePx: 110,
  flingRangeFraction: 0.58,
  flingMinDragPx: 88,
  flingMinSpeed: 1.25,
  staleSpeedMs: 90,
  snapBiasPx: 24,
  snapBiasSpeed: 0.32,
  projectionMs: 160,
  rubberBandUp: 0.32,
  rubberBandDown: 0.48,
  upwardLimitFraction: 0.55,
  upwardLimitExtraPx: 24,
  downwardLimitExtraPx: 220,
  upwardStretch: 0.28,
  contentDragStartPx: 6,
  scrollDirectionStepPx: 8,
  minSpeedDistancePx: 1.5,
} as const;

const clampRatio = (value: number) => Math.min(maxSnapRatio, Math.max(minSnapRatio, value));

/** A list of two or more replaces the default; each point clamped, sorted, deduplicated. */
export function normalizeSnapPoints(points?: readonly number[]): number[] {
  const source = points && points.length >= 2 ? points : defaultSnapPoints;
  const clamped = source.filter((value) => Number.isFinite(value)).map(clampRatio);
  const sorted = [...new Set(clamped)].sort((a, b) => a - b);
  return sorted.length > 0 ? sorted : [...defaultSnapPoints];
}

export function nearestSnapIndex(snaps: readonly number[], ratio: number): number {
  let best = 0;
  for (let i = 1; i < snaps.length; i += 1) {
    if (Math.abs(snaps[i] - ratio) < Math.abs(snaps[best] - ratio)) best = i;
  }
  return best;
}

/** "35"/"40" → nearest 0.4; "60"/"70" → nearest 0.7; anything else → nearest 1. */
export function initialSnapIndex(snaps: readonly number[], initialSnap: string | undefined): number {
  const target = initialSnap === '35' || initialSnap === '40' ? 0.4 : initialSnap === '60' || initialSnap === '70' ? 0.7 : 1;
  return nearestSnapIndex(snaps, target);
}

/** Where a sheet rests after leaving full screen: 0.7 when listed, else the second point. */
export function snapIndexAfterFullScreen(snaps: readonly number[]): number {
  const seventy = snaps.indexOf(0.7);
  if (seventy >= 0) return seventy;
  return Math.min(1, snaps.length - 1);
}

export interface SheetGeometry {
  heightPx: number;
  /** How far the sheet can move down before it is at its lowest snap. */
  downwardRangePx: number;
  /** How far it can grow before it is at its highest snap. */
  upwardRangePx: number;
}

export function sheetGeometry(layerHeightPx: number, snaps: readonly number[], ratio: number): SheetGeometry {
  const heightPx = layerHeightPx * ratio;
  return {
    heightPx,
    downwardRangePx: Math.max(0, heightPx - layerHeightPx * snaps[0]),
    upwardRangePx: Math.max(0, layerHeightPx * snaps[snaps.length - 1] - heightPx),
  };
}

export function dragLimits(geometry: SheetGeometry): { min: number; max: number } {
  return {
    min: -(geometry.upwardRangePx * sheetDrag.upwardLimitFraction + sheetDrag.upwardLimitExtraPx),
    max: geometry.downwardRangePx + sheetDrag.downwardLimitExtraPx,
  };
}

/** Past either limit the offset moves by only a fraction of the pointer. */
export function rubberBand(offset: number, limits: { min: number; max: number }): number {
  if (offset < limits.min) return limits.min + (offset - limits.min) * sheetDrag.rubberBandUp;
  if (offset > limits.max) return limits.max + (offset - limits.max) * sheetDrag.rubberBandDown;
  return offset;
}

/**
 * How a drag offset is drawn: downward the sheet slides, upward it stays on
 * the bottom edge and grows by a fraction of the drag.
 */
export function dragFrame(offsetPx: number, heightPx: number): { translatePx: number; heightPx: number } {
  if (offsetPx >= 0) return { translatePx: offsetPx, heightPx };
  return { translatePx: 0, heightPx: heightPx - offsetPx * sheetDrag.upwardStretch };
}

/** Smoothed pointer speed after one move of `distancePx` taking `elapsedMs`. */
export function nextVelocity(previous: number, distancePx: number, elapsedMs: number): number {
  if (Math.abs(distancePx) < sheetDrag.minSpeedDistancePx) return 0;
  const step = Math.max(1, elapsedMs);
  return 0.25 * previous + 0.75 * (distancePx / step);
}

/** The speed that counts at release: none when the last move is too old. */
export function releaseVelocity(velocity: number, msSinceLastMove: number): number {
  return msSinceLastMove > sheetDrag.staleSpeedMs ? 0 : velocity;
}

export function shouldCloseOnRelease(offsetPx: number, dragPx: number, velocity: number, downwardRangePx: number): boolean {
  if (offsetPx > downwardRangePx + sheetDrag.closeDistancePx) return true;
  return (
    offsetPx > downwardRangePx * sheetDrag.flingRangeFraction &&
    dragPx > sheetDrag.flingMinDragPx &&
    velocity > sheetDrag.flingMinSpeed
  );
}

/**
 * The snap after a drag of `dragPx` released at `velocity` from `ratio`.
 * A drag or flick past the bias thresholds always moves at least one snap.
 */
export function chooseSnapAfterDrag(
  snaps: readonly number[],
  ratio: number,
  layerHeightPx: number,
  dragPx: number,
  velocity: number,
): number {
  const travel = dragPx + velocity * sheetDrag.projectionMs;
  const target = clampRatio(ratio - travel / Math.max(1, layerHeightPx));
  const current = nearestSnapIndex(snaps, ratio);
  let next = nearestSnapIndex(snaps, target);
  const wentUp = dragPx < -sheetDrag.snapBiasPx || velocity < -sheetDrag.snapBiasSpeed;
  const wentDown = dragPx > sheetDrag.snapBiasPx || velocity > sheetDrag.snapBiasSpeed;
  if (wentUp && next <= current) next = Math.min(snaps.length - 1, current + 1);
  else if (wentDown && next >= current) next = Math.max(0, current - 1);
  return next;
}

export type ReleaseDecision = { kind: 'close' } | { kind: 'snap'; index: number };

/** Everything a release decides, from the drag as it stood at the last move. */
export function decideRelease(input: {
  snaps: readonly number[];
  ratio: number;
  layerHeightPx: number;
  offsetPx: number;
  dragPx: number;
  velocity: number;
  msSinceLastMove: number;
}): ReleaseDecision {
  const geometry = sheetGeometry(input.layerHeightPx, input.snaps, input.ratio);
  const velocity = releaseVelocity(input.velocity, input.msSinceLastMove);
  if (shouldCloseOnRelease(input.offsetPx, input.dragPx, velocity, geometry.downwardRangePx)) return { kind: 'close' };
  return { kind: 'snap', index: chooseSnapAfterDrag(input.snaps, input.ratio, input.layerHeightPx, input.dragPx, velocity) };
}
