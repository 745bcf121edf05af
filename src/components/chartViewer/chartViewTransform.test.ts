// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  clampTranslation,
  fitScale,
  fittedView,
  imagePointAt,
  pinchRatio,
  rotateQuarter,
  viewportPointOf,
  wheelZoomFactor,
  zoomAbout,
  type ChartView,
} from './chartViewTransform';
import { cursorDiameter, strokeWidth } from './sketchLayerUtils';

const tall = { width: 1000, height: 2000 };
const port = { width: 1000, height: 800 };

describe('fit and rotation', () => {
  it('fits a tall chart inside at 0.4 and at 0.5 once turned by 90°', () => {
    const view = fittedView('contain', 0, tall, port);
    expect(view.scale).toBeCloseTo(0.4);
    const turned = rotateQuarter(view, tall, port);
    expect(turned.rotation).toBe(90);
    expect(turned.scale).toBeCloseTo(0.5);
    expect(rotateQuarter(rotateQuarter(rotateQuarter(turned, tall, port), tall, port), tall, port).rotation).toBe(0);
  });

  it.each([
    ['fitWidth', 1],
    ['fitHeight', 0.4],
    ['contain', 0.4],
    ['cover', 1],
  ] as const)('%s scales to %s', (mode, scale) => {
    expect(fitScale(mode, tall, 0, port)).toBeCloseTo(scale);
  });
});

describe('zoom', () => {
  it('never leaves 0.7 to 3.5 times the fit-inside scale, whatever the wheel does', () => {
    let view: ChartView = fittedView('contain', 0, tall, port);
    for (let i = 0; i < 200; i++) view = zoomAbout(view, view.scale * wheelZoomFactor(-100, 0), { x: 100, y: 700 }, tall, port);
    expect(view.scale).toBeCloseTo(0.4 * 3.5);
    expect(view.mode).toBeNull();
    for (let i = 0; i < 200; i++) view = zoomAbout(view, view.scale * wheelZoomFactor(3, 1), { x: 900, y: 10 }, tall, port);
    expect(view.scale).toBeCloseTo(0.4 * 0.7);
  });

  it.each([
    [100, 0, 0.93],
    [-100, 0, 1.07],
    [10, 0, Math.exp(-0.028)],
    [1, 1, Math.exp(-16 * 0.0028)],
    [2, 1, 0.93],
    [-0.01, 2, Math.exp(3.2 * 0.0028)],
  ])('wheel delta %s (mode %s) gives factor %s', (delta, mode, factor) => {
    expect(wheelZoomFactor(delta, mode)).toBeCloseTo(factor, 6);
  });

  it('keeps the chart point under the pivot in place', () => {
    const view = { ...fittedView('contain', 0, tall, port), scale: 1, mode: null };
    const pivot = { x: 300, y: 200 };
    const before = imagePointAt(pivot, view, tall, port);
    const after = zoomAbout(view, 1.5, pivot, tall, port);
    const moved = viewportPointOf(before, after, tall, port);
    expect(moved.x).toBeCloseTo(pivot.x);
    expect(moved.y).toBeCloseTo(pivot.y);
  });

  it('damps a pinch and limits its change per frame', () => {
    expect(pinchRatio(200, 100, 1)).toBeCloseTo(1.058);
    expect(pinchRatio(200, 100, 1.5)).toBeCloseTo(1.56);
    expect(pinchRatio(50, 100, 1)).toBeCloseTo(1 / 1.058);
  });

  it('lets a large chart pan until its edge meets the viewport, a small one only inside it', () => {
    const big = clampTranslation({ scale: 1, rotation: 0, tx: 5000, ty: -5000, mode: null }, tall, port);
    expect([big.tx, big.ty]).toEqual([0, -600]);
    const small = clampTranslation({ scale: 0.2, rotation: 0, tx: -5000, ty: 5000, mode: null }, tall, port);
    expect([small.tx, small.ty]).toEqual([-400, 200]);
  });
});

describe('strokes on a turned chart', () => {
  it('a point drawn at 90° is the same chart pixel when shown at 0°', () => {
    const turned: ChartView = { scale: 0.8, rotation: 90, tx: 35, ty: -20, mode: null };
    const drawnAt = { x: 612, y: 305 };
    const pixel = imagePointAt(drawnAt, turned, tall, port);
    const upright: ChartView = { ...turned, rotation: 0 };
    const back = viewportPointOf(pixel, upright, tall, port);
    expect(imagePointAt(back, upright, tall, port)).toEqual({ x: expect.closeTo(pixel.x, 6), y: expect.closeTo(pixel.y, 6) });
    // Turned by 90° the chart's x axis runs down the screen.
    const below = imagePointAt({ x: 612, y: 305 + 80 }, turned, tall, port);
    expect(below.x - pixel.x).toBeCloseTo(100);
    expect(below.y).toBeCloseTo(pixel.y);
  });

  it('holds a point off the chart on its edge', () => {
    const view = fittedView('contain', 0, tall, port);
    expect(imagePointAt({ x: -50, y: -50 }, view, tall, port)).toEqual({ x: 0, y: 0 });
  });

  it.each([
    ['erase', 'pen', 2, 1, 4],
    ['erase', 'pen', 4, 2, 8],
    ['draw', 'pen', 2, 2, 4],
    ['draw', 'marker', 1, 1, 2],
    ['draw', 'marker', 10, 1, 18],
    ['draw', 'calligraphy', 1, 1, 1],
    ['draw', 'calligraphy', 10, 1, 9],
  ] as const)('%s with %s of size %s at scale %s shows a %s px cursor', (mode, type, size, scale, diameter) => {
    const stroke = { mode, brush: { color: '#ef4444', size, type } };
    expect(cursorDiameter(stroke, scale)).toBeCloseTo(diameter);
    expect(strokeWidth(stroke) * scale).toBeCloseTo(diameter);
  });
});
