import type { TFunction } from 'i18next';
import { HEADWIND_DISPLAY_THRESHOLDS, RUNWAY_WIND_THRESHOLDS, type RunwayWindThresholds } from '../../configs/operations/windThresholds';
import { fixedT, textLanguage } from '../../i18n/fixedLanguage';
import type { RunwayRecord } from '../api/services/airport';
import type { RunwayWeather, RunwayWindMetrics } from '../../utils/airport/runwayUsage';
import { compassAxisKey, compassPoint } from '../../utils/geo/compassDirection';
import { finiteNumber } from '../../utils/format/finiteNumber';
import { readMetarWind } from './metarParser';

export interface RunwayBriefing {
  runwaySummary: string;
  windSummary: string | null;
  recommendation: string | null;
}

type RunwayEnd = Pick<RunwayRecord, 'runway_identifier' | 'runway_magnetic_bearing' | 'runway_length'>;

interface Punctuation {
  language: string;
  directions: string;
  runways: string;
  cautions: string;
  end: string;
}

function punctuation(language: string): Punctuation {
  return language === 'en-US'
    ? { language, directions: ', ', runways: ', ', cautions: '; ', end: '.' }
    : { language, directions: '、', runways: '，', cautions: '；', end: '。' };
}

const oneDecimal = (value: number) => (Math.round(value * 10) / 10).toFixed(1);
const whole = (value: number) => String(Math.round(value));

/**
 * The bearings' spread as text: the shortest arc holding every bearing,
 * found as the circle minus its largest empty gap. Of equal largest gaps
 * the one after which the smaller bearing starts wins.
 */
export function magneticRange(bearings: readonly number[]): string {
  const sorted = bearings.map((b) => ((b % 360) + 360) % 360).sort((a, b) => a - b);
  if (sorted.length === 0) return '0°';
  let start = sorted[0];
  let largestGap = -1;
  for (let i = 0; i < sorted.length; i += 1) {
    const next = i + 1 < sorted.length ? sorted[i + 1] : sorted[0] + 360;
    const gap = next - sorted[i];
    const after = sorted[(i + 1) % sorted.length];
    if (gap > largestGap + 1e-9 || (Math.abs(gap - largestGap) <= 1e-9 && after < start)) {
      largestGap = gap;
      start = after;
    }
  }
  const span = 360 - largestGap;
  const from = Math.round(start) % 360;
  if (span < 1) return `${from}°`;
  return `${from}°–${Math.round(start + span) % 360}°`;
}

function runwaySummary(runways: readonly RunwayEnd[], t: TFunction, marks: Punctuation): string {
  const axisCounts = new Map<string, number>();
  for (const end of runways) {
    const bearing = finiteNumber(end.runway_magnetic_bearing);
    const axis = bearing === null ? null : compassAxisKey(bearing);
    if (axis) axisCounts.set(axis, (axisCounts.get(axis) ?? 0) + 1);
  }
  // Stable sort: equal counts stay in the order first met.
  const axes = [...axisCounts.entries()].sort((a, b) => b[1] - a[1]).map(([key]) => t(key));
  let text = t('airports.generatedRunway.summaryBase', {
    physicalCount: Math.ceil(runways.length / 2),
    totalEntries: runways.length,
    primaryOrient: axes[0] ?? t('airports.generatedRunway.unknown'),
  });
  if (axes.length > 1) text += t('airports.generatedRunway.otherDirections', { directions: axes.slice(1).join(marks.directions) });
  const parallelEnds = runways.filter((end) => /[LCR]$/i.test(String(end.runway_identifier ?? '').trim())).length;
  if (parallelEnds > 1) text += t('airports.generatedRunway.parallelLayout');
  else if (axes.length >= 2) text += t('airports.generatedRunway.crossLayout');

  const bearings = runways.map((end) => finiteNumber(end.runway_magnetic_bearing)).filter((b): b is number => b !== null);
  text += t('airports.generatedRunway.magneticRange', { range: magneticRange(bearings) });

  let longest: { id: string; length: number } | null = null;
  let shortest: { id: string; length: number } | null = null;
  for (const end of runways) {
    const length = finiteNumber(end.runway_length);
    if (length === null) continue;
    const id = String(end.runway_identifier ?? '');
    if (!longest || length > longest.length) longest = { id, length };
    if (!shortest || length < shortest.length) shortest = { id, length };
  }
  if (longest && shortest) {
    if (longest.id !== shortest.id) {
      const min = whole(shortest.length);
      const max = whole(longest.length);
      text += t('airports.generatedRunway.lengthDetails', {
        range: min === max ? `${min} ft` : `${min}–${max} ft`,
        longestId: longest.id,
        longestLength: max,
        shortestId: shortest.id,
        shortestLength: min,
      });
    } else {
      text += t('airports.generatedRunway.fullLength', { length: whole(longest.length) });
    }
  }
  return text + marks.end;
}

interface RankedEnd {
  id: string;
  along: number;
  cross: number;
  side: 'left' | 'right';
}

function windTexts(
  runways: readonly RunwayEnd[],
  weather: RunwayWeather,
  metrics: RunwayWindMetrics,
  limits: RunwayWindThresholds,
  t: TFunction,
  marks: Punctuation,
): Pick<RunwayBriefing, 'windSummary' | 'recommendation'> {
  const { direction, speed } = readMetarWind(weather.metar);
  if (speed !== null && speed <= 0) return { windSummary: t('airports.generatedRunway.calmWind'), recommendation: null };
  if (direction === null) {
    if (speed === null) return { windSummary: t('airports.generatedRunway.noValidWind'), recommendation: null };
    return {
      windSummary: t('airports.generatedRunway.variableWind', { windSpeed: whole(speed) }),
      recommendation: t('airports.generatedRunway.variableRecommendation'),
    };
  }
  const windDir = whole(((direction % 360) + 360) % 360);
  const cardinal = compassPoint(direction, marks.language);
  if (speed === null) return { windSummary: t('airports.generatedRunway.directionNoSpeed', { windDir, cardinal }), recommendation: null };

  let summary = t('airports.generatedRunway.currentWind', { windDir, cardinal, windSpeed: whole(speed) });
  const ranked: RankedEnd[] = runways
    .filter((end) => metrics[end.runway_identifier] !== undefined)
    .map((end) => {
      const figures = metrics[end.runway_identifier];
      return { id: end.runway_identifier, along: figures.alongWindKt, cross: figures.crosswindKt, side: figures.crosswindFrom };
    })
    .sort((a, b) => b.along - a.along);
  if (ranked.length === 0) return { windSummary: summary.trim(), recommendation: null };

  const conditions = ranked.slice(0, 4).map(({ id, along }) => {
    if (along >= HEADWIND_DISPLAY_THRESHOLDS.light) return t('airports.generatedRunway.headwind', { id, value: oneDecimal(along) });
    if (along >= 0) return t('airports.generatedRunway.weakHeadwind', { id, value: oneDecimal(along) });
    return t('airports.generatedRunway.tailwind', { id, value: oneDecimal(Math.abs(along)) });
  });
  summary += t('airports.generatedRunway.runwayConditions', { conditions: conditions.join(marks.runways) });

  const crosswinds = ranked
    .filter((end) => end.cross >= limits.caution)
    .map(
      (end) =>
        t('airports.generatedRunway.crosswindItem', { id: end.id, side: t(end.side === 'left' ? 'airports.generatedRunway.left' : 'airports.generatedRunway.right'), value: oneDecimal(end.cross) }) +
        (end.cross >= limits.danger ? t('airports.generatedRunway.exceeded') : ''),
    );
  if (crosswinds.length > 0) summary += t('airports.generatedRunway.crosswindAttention') + crosswinds.join(marks.cautions) + marks.end;

  const [best, ...others] = ranked;
  let recommendation =
    best.along >= 0
      ? t('airports.generatedRunway.prefer', { id: best.id }) +
        t(best.along >= HEADWIND_DISPLAY_THRESHOLDS.light ? 'airports.generatedRunway.preferHeadwindOpen' : 'airports.generatedRunway.preferWeakOpen', { value: oneDecimal(best.along) })
      : t('airports.generatedRunway.allTailwind', { id: best.id }) + t('airports.generatedRunway.allTailwindOpen', { value: oneDecimal(Math.abs(best.along)) });
  const closeKey =
    best.cross < limits.caution
      ? 'airports.generatedRunway.crosswindControlledClose'
      : best.cross < limits.danger
        ? 'airports.generatedRunway.crosswindCautionClose'
        : 'airports.generatedRunway.crosswindDangerClose';
  recommendation += t(closeKey, { value: oneDecimal(best.cross) });

  const extras: string[] = [];
  for (const end of others) {
    if (end.along < -limits.tailwindAvoid) extras.push(t('airports.generatedRunway.avoidTailwind', { id: end.id, value: oneDecimal(Math.abs(end.along)) }));
    if (end.cross >= limits.danger) extras.push(t('airports.generatedRunway.crosswindExceeds', { id: end.id, value: oneDecimal(end.cross) }));
  }
  // The sentence closes before the cautions, which form a sentence of their own.
  recommendation += marks.end;
  if (extras.length > 0) recommendation += t('airports.generatedRunway.extraCaution', { items: extras.join(marks.cautions) });
  return { windSummary: summary.trim(), recommendation: recommendation.trim() };
}

/** A plain-language description of the runways and, with a METAR, of the wind on them. */
export function buildRunwayBriefing(
  runways: readonly RunwayEnd[],
  weather: RunwayWeather | null | undefined,
  metrics: RunwayWindMetrics,
  limits: RunwayWindThresholds = RUNWAY_WIND_THRESHOLDS,
  language?: string,
): RunwayBriefing {
  const lng = textLanguage(language);
  const t = fixedT(lng);
  const marks = punctuation(lng);
  const runwaySummaryText = runwaySummary(runways, t, marks);
  if (!weather?.metar) return { runwaySummary: runwaySummaryText, windSummary: null, recommendation: null };
  return { runwaySummary: runwaySummaryText, ...windTexts(runways, weather, metrics, limits, t, marks) };
}
