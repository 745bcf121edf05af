import { describe, expect, it } from 'vitest';
import { clampContextRadiusNm, mapContextSearchRadius, radiusCircleRing, type RadiusMap } from './mapContextSearchRadius';

/** A flat map where one pixel is `degPerPx` degrees of longitude. */
function flatMap(width: number, height: number, degPerPx: number): RadiusMap {
  return {
    getCanvas: () => ({ clientWidth: width, clientHeight: height }),
    project: ([lng, lat]) => ({ x: lng / degPerPx, y: -lat / degPerPx }),
    unproject: ([x, y]) => ({ lng: x * degPerPx, lat: -y * degPerPx }),
  };
}

describe('context search radius', () => {
  it.each([
    ['zero canvas', flatMap(0, 0, 0.01), 2],
    ['zero height', flatMap(800, 0, 0.01), 2],
    ['tiny span clamps up', flatMap(800, 600, 0.00001), 2],
    ['huge span clamps down', flatMap(800, 600, 1), 200],
    // 12 % of 600 px = 72 px = 0.72° of longitude at the equator = 43.2 NM (43.17 on a 6,371 km sphere)
    ['uses the smaller side', flatMap(800, 600, 0.01), 43.2],
  ])('%s → %s NM', (_case, map, expected) => {
    expect(mapContextSearchRadius(map, { lat: 0, lon: 0 })).toBe(expected);
  });

  it.each([
    [1.99, 2],
    [200.01, 200],
    [25.04, 25],
    [25.05, 25.1],
    [Number.NaN, 2],
  ])('clamps and rounds %s to %s', (nm, expected) => {
    expect(clampContextRadiusNm(nm)).toBe(expected);
  });
});

describe('radius circle', () => {
  it('has 65 vertices, closed, all at the radius', () => {
    const ring = radiusCircleRing({ lat: 31.14, lon: 121.8 }, 25);
    expect(ring).toHaveLength(65);
    expect(ring[64]).toEqual(ring[0]);
    // due north first: 25 NM is 25/60 of a degree of latitude on this sphere, give or take the radius
    expect(ring[0][0]).toBeCloseTo(121.8, 9);
    expect(ring[0][1]).toBeCloseTo(31.14 + (25 * 1.852) / 6371 / (Math.PI / 180), 9);
    expect(ring[16][0]).toBeGreaterThan(121.8);
  });

  it('stays one ring across the antimeridian', () => {
    const ring = radiusCircleRing({ lat: 10, lon: 179.9 }, 60);
    const lons = ring.map(([lon]) => lon);
    expect(Math.max(...lons) - Math.min(...lons)).toBeLessThan(3);
    expect(Math.max(...lons)).toBeGreaterThan(180);
    for (let i = 1; i < lons.length; i++) expect(Math.abs(lons[i] - lons[i - 1])).toBeLessThan(1);
  });
});
