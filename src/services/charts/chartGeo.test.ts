// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { chartImageBounds, chartPixelFor, planviewOf } from './chartGeo';

const example = planviewOf({ latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: 121 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } })!;

describe('georeference maths', () => {
  it('bounds the worked example at 0.00125° a pixel both ways', () => {
    const b = chartImageBounds(example, 1000, 1000);
    expect([b.south, b.west, b.north, b.east].map((v) => +v.toFixed(9))).toEqual([29.875, 119.875, 31.125, 121.125]);
    expect(b.corners).toEqual([
      [b.west, b.north],
      [b.east, b.north],
      [b.east, b.south],
      [b.west, b.south],
    ]);
  });

  it('shrinks the box when control point 2 lies beyond the right edge', () => {
    const beyond = planviewOf({ latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: 121 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } })!;
    const b = chartImageBounds(beyond, 800, 1000);
    expect(b.east).toBeCloseTo(121 - 100 * 0.00125);
  });

  it.each([
    [30.5, 120.5, { x: 500, y: 500 }],
    [30, 120, { x: 100, y: 900 }],
    [31, 121, { x: 900, y: 100 }],
    [31.05, 120.5, null],
    [30.5, 119.99, null],
    [Number.NaN, 120.5, null],
  ])('(%s, %s) → %j', (lat, lng, pixel) => {
    const p = chartPixelFor(lat, lng, example);
    if (pixel === null) expect(p).toBeNull();
    else expect(p).toEqual({ x: expect.closeTo(pixel.x, 9), y: expect.closeTo(pixel.y, 9) });
  });

  it.each([
    ['no planview', null],
    ['a missing value', { latlng: { lat1: 30, lng1: 120, lat2: 31 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } }],
    ['a value that is text', { latlng: { lat1: '30', lng1: 120, lat2: 31, lng2: 121 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } }],
    ['an infinite value', { latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: Infinity }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } }],
    ['x2 = x1', { latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: 121 }, pixels: { x1: 500, y1: 900, x2: 500, y2: 100 } }],
    ['y1 below y2', { latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: 121 }, pixels: { x1: 100, y1: 100, x2: 900, y2: 900 } }],
    ['lat1 = lat2', { latlng: { lat1: 30, lng1: 120, lat2: 30, lng2: 121 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } }],
    ['lng1 = lng2', { latlng: { lat1: 30, lng1: 120, lat2: 31, lng2: 120 }, pixels: { x1: 100, y1: 900, x2: 900, y2: 100 } }],
  ])('refuses %s', (_label, raw) => {
    expect(planviewOf(raw)).toBeNull();
  });
});
