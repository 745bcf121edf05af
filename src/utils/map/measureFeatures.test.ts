import type { LineString, Point } from 'geojson';
import { describe, expect, it } from 'vitest';
import { nearestLongitude, unwrapLongitudes } from './antimeridianLine';
import { measureFeatures, segmentLabel, totalLabel } from './measureFeatures';

describe('measure labels', () => {
  it.each([
    [926, '0.50   926 m'],
    [1852, '1.0   1.9 km'],
    [185200, '100   185.2 km'],
    [99.95 * 1852, '100.0   185.1 km'],
  ])('segment of %d m', (metres, text) => {
    expect(segmentLabel(metres)).toBe(text);
  });

  it.each([
    [185200, 'TOTAL  100 NM  ·  185.2 km'],
    [500, 'TOTAL  0.27 NM  ·  500 m'],
    [12 * 1852, 'TOTAL  12.0 NM  ·  22.2 km'],
  ])('total of %d m', (metres, text) => {
    expect(totalLabel(metres)).toBe(text);
  });

  it('puts a segment label across ±180 at the midpoint of the unwrapped ends', () => {
    const fc = measureFeatures([[179, 10], [-179, 10]]);
    const line = fc.features.find((f) => f.geometry.type === 'LineString')!.geometry as LineString;
    expect(line.coordinates).toEqual([[179, 10], [181, 10]]);
    const seg = fc.features.find((f) => f.properties?.isSeg)!.geometry as Point;
    expect(seg.coordinates).toEqual([180, 10]);
    // 2° of longitude at 10° N, not 358°
    expect(fc.features.find((f) => f.properties?.isTotal)!.properties!.label).toBe('TOTAL  118 NM  ·  219.0 km');
  });

  it('one point gives a vertex and no line or labels', () => {
    const fc = measureFeatures([[121.8, 31.1]]);
    expect(fc.features.map((f) => f.properties)).toEqual([{ isVertex: true }]);
  });
});

describe('longitude unwrapping', () => {
  it.each([
    [170, -170, 190],
    [-170, 170, -190],
    [0, 180, -180],
    [0, -180, -180],
    [10, 740, 20],
    [540, -170, 550],
  ])('nearest to %d of %d is %d', (previous, lng, out) => {
    expect(nearestLongitude(previous, lng)).toBe(out);
  });

  it('keeps the first point and follows the previous output', () => {
    expect(unwrapLongitudes([[175, 0], [-175, 1], [-165, 2], [175, 3]])).toEqual([[175, 0], [185, 1], [195, 2], [175, 3]]);
  });
});
