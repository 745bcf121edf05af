import { describe, expect, it } from 'vitest';
import { computeRunwayWindMetrics } from '../../utils/airport/runwayUsage';
import { compassAxis, compassPoint } from '../../utils/geo/compassDirection';
import { buildRunwayBriefing, magneticRange } from './runwayAnalysis';

type End = { runway_identifier: string; runway_true_bearing?: number; runway_magnetic_bearing?: number; runway_length?: number };
const end = (id: string, bearing: number, length?: number): End => ({
  runway_identifier: id,
  runway_true_bearing: bearing,
  runway_magnetic_bearing: bearing,
  runway_length: length,
});
const brief = (runways: End[], metar: Record<string, unknown> | null, language = 'en-US') => {
  const weather = { metar: metar as never, taf: null };
  return buildRunwayBriefing(runways, weather, computeRunwayWindMetrics(runways, weather), undefined, language);
};

describe('magnetic bearing range', () => {
  it.each([
    [[355, 5], '355°–5°'],
    [[87], '87°'],
    [[87, 267], '87°–267°'],
    [[267, 87], '87°–267°'],
    [[87.3, 267.3, 87.3, 267.3], '87°–267°'],
    [[359.6], '0°'],
    [[170, 350, 175, 355], '170°–355°'],
    [[], '0°'],
  ])('%j spans %j', (bearings, range) => {
    expect(magneticRange(bearings)).toBe(range);
  });
});

describe('compass names', () => {
  it.each([
    [337.5, 'N', 'N–S'],
    [22.4, 'N', 'N–S'],
    [22.5, 'NE', 'NE–SW'],
    [200, 'S', 'N–S'],
    [-90, 'W', 'E–W'],
    [315, 'NW', 'SE–NW'],
  ])('%d° is %s on axis %s', (degrees, point, axis) => {
    expect(compassPoint(degrees, 'en-US')).toBe(point);
    expect(compassAxis(degrees, 'en-US')).toBe(axis);
  });
});

describe('runway summary', () => {
  it('gives one length for one runway whose two ends share it', () => {
    const { runwaySummary } = brief([end('RW09', 87, 10000), end('RW27', 267, 10000)], null);
    expect(runwaySummary).toBe(
      'This airport has 1 runway groups (2 ends), primarily aligned E–W. Magnetic bearing range: 87°–267°; length 10000 ft.',
    );
  });

  it('names parallels, the other axes, and the longest and shortest end', () => {
    const runways = [end('RW17L', 170, 12000), end('RW35R', 350, 12000), end('RW17R', 170, 9000), end('RW35L', 350, 9000), end('RW06', 60, 6000), end('RW24', 240, 6000)];
    expect(brief(runways, null).runwaySummary).toBe(
      'This airport has 3 runway groups (6 ends), primarily aligned N–S (also NE–SW), primarily a parallel-runway layout. ' +
        'Magnetic bearing range: 170°–60°; length range 6000–12000 ft, longest RW17L (12000 ft), shortest RW06 (6000 ft).',
    );
  });
});

describe('wind briefing', () => {
  const single = [end('RW09', 90, 10000), end('RW27', 270, 10000)];

  it('reads a crosswind day in English, with its punctuation', () => {
    const runways = [end('RW09', 90), end('RW27', 270), end('RW36', 360), end('RW18', 180)];
    const { windSummary, recommendation } = brief(runways, { wdir: 240, wspd: 20 });
    expect(windSummary).toBe(
      'Wind is from 240° (SW) at 20 kt. Runway wind components: RW27 headwind 17.3 kt, RW18 headwind 10.0 kt, RW36 tailwind 10.0 kt, RW09 tailwind 17.3 kt. ' +
        'Crosswind caution: RW27 from left 10.0 kt; RW18 from right 17.3 kt (above advisory value); RW36 from left 17.3 kt (above advisory value); RW09 from right 10.0 kt.',
    );
    expect(recommendation).toBe(
      'Prefer runway RW27 for takeoff and landing (headwind 17.3 kt, crosswind 10.0 kt, use caution). ' +
        'Additional caution: RW18 crosswind 17.3 kt above advisory value; RW36 tailwind 10.0 kt, avoid if possible; RW36 crosswind 17.3 kt above advisory value; RW09 tailwind 17.3 kt, avoid if possible.',
    );
  });

  it('uses the Chinese marks in Chinese', () => {
    const runways = [end('RW09', 90), end('RW27', 270), end('RW36', 360), end('RW18', 180)];
    const { windSummary, recommendation } = brief(runways, { wdir: 240, wspd: 20 }, 'zh-CN');
    expect(windSummary).toContain('RW27 顶风 17.3 kt，RW18 顶风 10.0 kt，');
    expect(windSummary).toContain('RW27 左侧来风 10.0 kt；RW18 右侧来风 17.3 kt（超过建议值）；');
    expect(windSummary?.endsWith('。')).toBe(true);
    expect(recommendation).toContain('需注意）。另需注意：RW18 侧风 17.3 kt 超过建议值；RW36 顺风 10.0 kt');
    expect(recommendation?.endsWith('。')).toBe(true);
    expect(brief([end('RW09', 90), end('RW36', 360)], null, 'zh-CN').runwaySummary).toContain('（另有 南北）');
  });

  it.each([
    ['5.0 kt stays quiet', 5.0, false],
    ['5.1 kt asks to avoid it', 5.1, true],
  ])('a tailwind of %s on another runway', (_, tailwind, warned) => {
    const { recommendation } = brief(single, { wdir: 270, wspd: tailwind });
    expect(recommendation?.includes('RW09 tailwind')).toBe(warned);
  });

  it.each([
    ['variable wind', { wdir: 'VRB', wspd: 4 }, 'Wind direction is variable at 4 kt.', true],
    ['no wind at all', { wdir: null, wspd: null }, 'The current METAR has no valid wind direction or speed.', false],
    ['calm wind', { wdir: 0, wspd: 0 }, 'Wind is calm; no runway is favoured by the wind.', false],
    ['a direction without speed', { wdir: 90, wspd: null }, 'Wind is from 90° (E), but speed is unavailable.', false],
  ])('%s', (_, metar, summary, advised) => {
    const result = brief(single, metar);
    expect(result.windSummary).toBe(summary);
    expect(result.recommendation !== null).toBe(advised);
    expect(result.windSummary).not.toMatch(/undefined|NaN/);
  });

  it('advises the least tailwind when every runway has one, and says nothing without a METAR', () => {
    expect(brief([end('RW09', 90)], { wdir: 260, wspd: 10 }).recommendation).toBe(
      'All runways have a tailwind; the least unfavorable is RW09 (tailwind 9.8 kt, crosswind 1.7 kt, within limits).',
    );
    expect(brief(single, null)).toMatchObject({ windSummary: null, recommendation: null });
  });
});
