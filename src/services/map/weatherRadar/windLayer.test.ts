// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { WeatherRadarError } from '../../weatherRadar/weatherRadarError';
import { parseWindGrid, particleBudget, sampleWind, speedColor, splitTrailAtAntimeridian } from './windField';
import { windFile, windManager as manager } from './testing/fakeWindMap';

describe('wind grid and colours', () => {
  it.each([
    ['only u', [windFile(() => 1, () => 1)[0]], 'windComponentsMissing'],
    ['no records', null, 'windComponentsMissing'],
    ['a zero step', windFile(() => 1, () => 1, { dx: 0 }), 'windGridInvalid'],
    ['data shorter than nx·ny', windFile(() => 1, () => 1, { ny: 200 }), 'windGridInvalid'],
  ])('a file with %s is refused', (_name, file, key) => {
    expect(() => parseWindGrid(file)).toThrow(WeatherRadarError);
    try {
      parseWindGrid(file);
    } catch (error) {
      expect((error as WeatherRadarError).key).toBe(key);
    }
  });

  it('u and v headers that differ are refused', () => {
    const file = windFile(() => 1, () => 1);
    file[1].header.la1 = 89;
    expect(() => parseWindGrid(file)).toThrow(/windGridInvalid/);
  });

  it('samples wrap the longitude onto a grid starting at 0°', () => {
    const file = windFile(() => 0, () => 0);
    file[0].data[10 * 360 + 350] = 7; // row of latitude 80, column of longitude 350
    const grid = parseWindGrid(file);
    expect(sampleWind(grid, -10, 80)?.u).toBe(7);
    expect(sampleWind(grid, 350, 80)?.u).toBe(7);
    expect(sampleWind(grid, -10, 95)).toBeNull();
  });

  it.each([
    [11, [154, 63, 165, 212]],
    [30, [154, 63, 165, 212]],
    [0.2, [46, 129, 214, 40]],
    [0, [46, 129, 214, 40]],
  ])('speed %f m/s is coloured %j', (speed, rgba) => expect(speedColor(speed, 1)).toEqual(rgba));
});

describe('particle budget', () => {
  it.each([
    [1000, 784, 6.499, 400],
    [1000, 784, 6.5, 200],
    [1000, 784, 0, 700],
    [100, 100, 3, 140],
  ])('W %i H %i at zoom %f carries %i particles', (w, h, z, n) => expect(particleBudget(w, h, z)).toBe(n));
});

describe('trail split at the antimeridian', () => {
  it.each([
    ['a crossing makes two pieces meeting at ±180', [{ lon: 179, lat: 10 }, { lon: -179, lat: 12 }], [[{ lon: 179, lat: 10 }, { lon: 180, lat: 11 }], [{ lon: -180, lat: 11 }, { lon: -179, lat: 12 }]]],
    ['far from it the trail stays whole', [{ lon: 10, lat: 1 }, { lon: 11, lat: 2 }], [[{ lon: 10, lat: 1 }, { lon: 11, lat: 2 }]]],
    ['one point draws nothing', [{ lon: 10, lat: 1 }], []],
    ['a jump over 24° breaks the trail', [{ lon: 175, lat: 0 }, { lon: 176, lat: 0 }, { lon: 140, lat: 0 }, { lon: 141, lat: 0 }], [[{ lon: 175, lat: 0 }, { lon: 176, lat: 0 }], [{ lon: 140, lat: 0 }, { lon: 141, lat: 0 }]]],
  ])('%s', (_name, trail, pieces) => expect(splitTrailAtAntimeridian(trail)).toEqual(pieces));
});

describe('particle advance', () => {
  it('replaces calm and polar particles at once', async () => {
    const { wind, ready } = manager(3, windFile((lat) => (Math.abs(lat) < 30 ? 0 : 5), () => 0));
    await ready;
    wind.particles = [
      { lon: 10, lat: 0, age: 5, trail: [{ lon: 10, lat: 0 }], speed: 0, visibleInView: true }, // calm
      { lon: 10, lat: 84, age: 5, trail: [{ lon: 10, lat: 84 }], speed: 0, visibleInView: true }, // beyond 82°
      { lon: 10, lat: 45, age: 5, trail: [{ lon: 10, lat: 45 }], speed: 0, visibleInView: true },
    ];
    const [calm, polar, moving] = wind.particles;
    wind.advance(1 / 60);
    expect(wind.particles[0]).not.toBe(calm);
    expect(wind.particles[0].trail).toHaveLength(1);
    expect(wind.particles[1]).not.toBe(polar);
    expect(wind.particles[2]).toBe(moving);
    expect(moving).toMatchObject({ age: 6, speed: 5 });
    expect(moving.lon).toBeGreaterThan(10);
  });

  it('moves a streak head at most 12 pixels at zoom 12 in a strong wind', async () => {
    const { map, wind, ready } = manager(12, windFile(() => 50, () => 0), { lng: 121.5, lat: 31.2 });
    await ready;
    wind.particles = [{ lon: 121.5, lat: 31.2, age: 0, trail: [{ lon: 121.5, lat: 31.2 }], speed: 0, visibleInView: true }];
    const start = map.project([121.5, 31.2]);
    wind.advance(0.08);
    const p = wind.particles[0];
    expect(p.age).toBe(1);
    const end = map.project([p.lon, p.lat]);
    const step = Math.hypot(end.x - start.x, end.y - start.y);
    expect(step).toBeLessThanOrEqual(12.0001);
    expect(step).toBeGreaterThan(11.9);
  });

  it('fills and trims the particle list to the budget', async () => {
    const { wind, ready } = manager(6.5, windFile(() => 3, () => 1));
    await ready;
    wind.updateBudget();
    expect(wind.particles).toHaveLength(200);
    expect(wind.particles.every((p) => Math.abs(p.lat) <= 85 && p.lon >= -180 && p.lon < 180 && p.age < 110)).toBe(true);
  });
});
