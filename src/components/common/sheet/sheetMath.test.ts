import { describe, expect, it } from 'vitest';
import {
  chooseSnapAfterDrag,
  decideRelease,
  dragFrame,
  dragLimits,
  initialSnapIndex,
  nextVelocity,
  normalizeSnapPoints,
  releaseVelocity,
  rubberBand,
  sheetGeometry,
  snapIndexAfterFullScreen,
} from './sheetMath';

describe('snap points', () => {
  it.each([
    { given: undefined, expected: [0.4, 0.7, 1] },
    { given: [0.5], expected: [0.4, 0.7, 1] },
    { given: [0.1, 1.2], expected: [0.18, 1] },
    { given: [0.7, 0.4, 0.7], expected: [0.4, 0.7] },
    { given: [1, 0.25, 0.5], expected: [0.25, 0.5, 1] },
    { given: [0.05, 0.1], expected: [0.18] },
  ])('normalises $given to $expected', ({ given, expected }) => {
    expect(normalizeSnapPoints(given)).toEqual(expected);
  });

  it.each([
    { snaps: [0.4, 0.7, 1], initial: '35', expected: 0 },
    { snaps: [0.4, 0.7, 1], initial: '40', expected: 0 },
    { snaps: [0.4, 0.7, 1], initial: '60', expected: 1 },
    { snaps: [0.4, 0.7, 1], initial: '70', expected: 1 },
    { snaps: [0.4, 0.7, 1], initial: '100', expected: 2 },
    { snaps: [0.4, 0.7, 1], initial: 'half', expected: 2 },
    { snaps: [0.4, 0.7, 1], initial: undefined, expected: 2 },
    { snaps: [0.25, 0.5, 0.9], initial: '70', expected: 1 },
    { snaps: [0.25, 0.5, 0.9], initial: '40', expected: 1 },
    { snaps: [0.3, 0.55], initial: '100', expected: 1 },
  ])('initial snap $initial over $snaps is index $expected', ({ snaps, initial, expected }) => {
    expect(initialSnapIndex(snaps, initial)).toBe(expected);
  });

  it.each([
    { snaps: [0.4, 0.7, 1], expected: 1 },
    { snaps: [0.3, 0.5, 0.7, 1], expected: 2 },
    { snaps: [0.3, 0.6, 1], expected: 1 },
    { snaps: [0.5, 1], expected: 1 },
  ])('leaving full screen over $snaps rests at index $expected', ({ snaps, expected }) => {
    expect(snapIndexAfterFullScreen(snaps)).toBe(expected);
  });
});

describe('drag', () => {
  // 800 px layer at 0.7: 560 px tall, 240 px to the lowest snap, 240 px to the top.
  const geometry = sheetGeometry(800, [0.4, 0.7, 1], 0.7);
  const limits = dragLimits(geometry);

  it('measures the ranges and limits of a sheet at its middle snap', () => {
    expect(geometry).toEqual({ heightPx: 560, downwardRangePx: 240, upwardRangePx: 240 });
    expect(limits).toEqual({ min: -(240 * 0.55 + 24), max: 460 });
  });

  it.each([
    { offset: 0, expected: 0 },
    { offset: -156, expected: -156 },
    { offset: -256, expected: -156 - 100 * 0.32 },
    { offset: 460, expected: 460 },
    { offset: 560, expected: 460 + 100 * 0.48 },
  ])('rubber band takes offset $offset to $expected', ({ offset, expected }) => {
    expect(rubberBand(offset, limits)).toBeCloseTo(expected, 6);
  });

  it.each([
    { name: 'downward slides the sheet', offset: 120, expected: { translatePx: 120, heightPx: 560 } },
    { name: 'at rest', offset: 0, expected: { translatePx: 0, heightPx: 560 } },
    { name: 'upward grows it by 0.28 of the drag', offset: -100, expected: { translatePx: 0, heightPx: 588 } },
  ])('frame: $name', ({ offset, expected }) => {
    const frame = dragFrame(offset, geometry.heightPx);
    expect(frame.translatePx).toBe(expected.translatePx);
    expect(frame.heightPx).toBeCloseTo(expected.heightPx, 6);
  });

  it.each([
    { name: 'first move', previous: 0, distance: 20, elapsed: 10, expected: 1.5 },
    { name: 'smoothed', previous: 2, distance: 20, elapsed: 10, expected: 0.5 + 1.5 },
    { name: 'upward', previous: 0, distance: -8, elapsed: 4, expected: -1.5 },
    { name: 'tiny move resets', previous: 3, distance: 1.4, elapsed: 5, expected: 0 },
    { name: 'zero elapsed counts as 1 ms', previous: 0, distance: 4, elapsed: 0, expected: 3 },
  ])('speed: $name', ({ previous, distance, elapsed, expected }) => {
    expect(nextVelocity(previous, distance, elapsed)).toBeCloseTo(expected, 6);
  });

  it.each([
    { since: 0, expected: 2 },
    { since: 90, expected: 2 },
    { since: 91, expected: 0 },
  ])('a release $since ms after the last move keeps speed $expected', ({ since, expected }) => {
    expect(releaseVelocity(2, since)).toBe(expected);
  });
});

describe('release', () => {
  const snaps = [0.4, 0.7, 1];
  const at = (ratio: number, drag: number, velocity: number, msSinceLastMove = 10) =>
    decideRelease({ snaps, ratio, layerHeightPx: 800, offsetPx: Math.max(drag, 0), dragPx: drag, velocity, msSinceLastMove });

  it.each([
    { name: 'flick down 150 px at 2 px/ms closes', ratio: 0.7, drag: 150, v: 2, expected: { kind: 'close' } },
    { name: 'same flick over 100 px drops one snap', ratio: 0.7, drag: 100, v: 2, expected: { kind: 'snap', index: 0 } },
    { name: 'dragged past the bottom by more than 110 px closes', ratio: 0.7, drag: 351, v: 0, expected: { kind: 'close' } },
    { name: 'at the lowest snap, 111 px closes', ratio: 0.4, drag: 111, v: 0, expected: { kind: 'close' } },
    { name: 'at the lowest snap, 100 px stays', ratio: 0.4, drag: 100, v: 0, expected: { kind: 'snap', index: 0 } },
    { name: 'a small nudge stays', ratio: 0.7, drag: 10, v: 0.1, expected: { kind: 'snap', index: 1 } },
    { name: 'a slow 30 px drag up from 0.4 goes to 0.7', ratio: 0.4, drag: -30, v: -0.05, expected: { kind: 'snap', index: 1 } },
    { name: 'a 30 px drag down from 1 goes to 0.7', ratio: 1, drag: 30, v: 0.05, expected: { kind: 'snap', index: 1 } },
    { name: 'a fast flick up from 0.4 projects to the top', ratio: 0.4, drag: -120, v: -3, expected: { kind: 'snap', index: 2 } },
    { name: 'a long slow drag down from 1 lands nearest', ratio: 1, drag: 500, v: 0, expected: { kind: 'snap', index: 0 } },
  ])('$name', ({ ratio, drag, v, expected }) => {
    expect(at(ratio, drag, v)).toEqual(expected);
  });

  it('a fling released after the finger rested does not close', () => {
    expect(at(0.7, 150, 2, 120)).toEqual({ kind: 'snap', index: 0 });
  });

  it('a flick that starts upward from the top snap stays at the top', () => {
    expect(chooseSnapAfterDrag(snaps, 1, 800, -40, -1)).toBe(2);
  });
});
