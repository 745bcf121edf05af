import { describe, expect, it } from 'vitest';
import {
  alongWindTone,
  computeRunwayWindMetrics,
  crosswindTone,
  recommendedRunways,
  resolveRunwayIdentifier,
  runwayCardAlongWindTone,
  sameRunway,
} from './runwayUsage';

const end = (runway_identifier: string, runway_true_bearing?: number, runway_magnetic_bearing?: number) => ({
  runway_identifier,
  runway_true_bearing,
  runway_magnetic_bearing,
});
const wind = (wdir: unknown, wspd: unknown) => ({ metar: { wdir, wspd } as never, taf: null });

describe('runway wind components', () => {
  it.each([
    [270, 20, 270, 20.0, 0.0, 'right'],
    [270, 20, 90, -20.0, 0.0, 'right'],
    [300, 10, 270, 8.7, 5.0, 'right'],
    [300, 10, 240, 5.0, 8.7, 'right'],
    [300, 10, 330, 8.7, 5.0, 'left'],
    [10, 10, 350, 9.4, 3.4, 'right'],
  ])('wind %d° %d kt on heading %d°: along %d, cross %d from %s', (dir, speed, heading, along, cross, side) => {
    const figures = computeRunwayWindMetrics([end('RW', heading)], wind(dir, speed)).RW;
    expect(figures.alongWindKt).toBeCloseTo(along, 1);
    expect(figures.crosswindKt).toBeCloseTo(cross, 1);
    expect(figures.crosswindFrom).toBe(side);
  });

  it('uses the magnetic bearing when the true one is missing, and skips an end without a heading', () => {
    const metrics = computeRunwayWindMetrics([end('RW27', undefined, 270), end('H1')], wind(270, 10));
    expect(Object.keys(metrics)).toEqual(['RW27']);
    expect(metrics.RW27.alongWindKt).toBeCloseTo(10);
  });

  it.each([
    ['variable', 'VRB', 8],
    ['calm', 0, 0],
    ['calm from a direction', 270, 0],
    ['without speed', 270, null],
  ])('gives no figures and no favoured runway in %s wind', (_, dir, speed) => {
    const runways = [end('RW09', 90), end('RW27', 270)];
    expect(computeRunwayWindMetrics(runways, wind(dir, speed))).toEqual({});
    expect(recommendedRunways(runways, wind(dir, speed))).toEqual([]);
  });
});

describe('favoured runways', () => {
  const parallels = [end('RW09L', 90), end('RW27R', 270), end('RW09R', 90), end('RW27L', 270)];
  it.each([
    ['westerly wind: both 27s, equal figures in input order', parallels, 270, 15, ['RW27R', 'RW27L']],
    ['the end nearer the wind first', [end('RW27R', 272), end('RW27L', 268), end('RW09', 90)], 266, 15, ['RW27L', 'RW27R']],
    ['easterly wind: both 09s', parallels, 95, 10, ['RW09L', 'RW09R']],
    ['a crossing runway beyond 20° is left out', [end('RW34', 340), end('RW16', 160), end('RW01', 10)], 340, 18, ['RW34']],
    ['a runway within 20° is kept', [end('RW34', 340), end('RW35', 355), end('RW17', 175)], 340, 18, ['RW34', 'RW35']],
    ['no runways', [], 270, 10, []],
  ])('%s', (_, runways, dir, speed, expected) => {
    expect(recommendedRunways(runways, wind(dir, speed))).toEqual(expected);
  });
});

describe('display tones', () => {
  it.each([
    [-5, 'danger', 'neutral'],
    [-4.9, 'warning', 'neutral'],
    [0, 'info', 'success'],
    [19.9, 'info', 'success'],
    [20, 'warning', 'warning'],
  ])('along-wind %d kt: dispatch %s, runway card %s', (kt, dispatch, card) => {
    expect(alongWindTone(kt)).toBe(dispatch);
    expect(runwayCardAlongWindTone(kt)).toBe(card);
  });

  it.each([
    [7.9, 'info'],
    [8, 'warning'],
    [14.9, 'warning'],
    [15, 'danger'],
  ])('crosswind %d kt is %s', (kt, tone) => {
    expect(crosswindTone(kt)).toBe(tone);
  });
});

describe('runway identifiers', () => {
  const runways = [end('RW09L'), end('27R')];
  it.each([
    ['RW09L', '09l', true],
    ['rw27r', '27R', true],
    ['RW09L', 'RW09R', false],
    ['', '', false],
    ['  ', 'RW', false],
  ])('%j and %j are the same runway: %s', (a, b, same) => {
    expect(sameRunway(a, b)).toBe(same);
  });

  it.each([
    ['rw09l', 'RW09L'],
    ['09L', 'RW09L'],
    ['RW27R', '27R'],
    ['RW18', null],
    [' ', null],
  ])('%j resolves to %j', (written, own) => {
    expect(resolveRunwayIdentifier(runways, written)).toBe(own);
  });
});
