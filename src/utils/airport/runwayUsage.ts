import { RUNWAY_WIND_THRESHOLDS, HEADWIND_DISPLAY_THRESHOLDS } from '../../configs/operations/windThresholds';
import type { RunwayRecord } from '../../services/api/services/airport';
import type { MetarRecord, TafRecord } from '../../services/api/services/weather';
import { readMetarWind } from '../../services/airport/metarParser';
import { finiteNumber } from '../format/finiteNumber';

export interface RunwayWeather {
  metar: MetarRecord | null;
  taf?: TafRecord | null;
}

export interface RunwayWindFigures {
  /** Positive = headwind, negative = tailwind (kt). */
  alongWindKt: number;
  /** Absolute crosswind (kt). */
  crosswindKt: number;
  crosswindFrom: 'left' | 'right';
}

export type RunwayWindMetrics = Record<string, RunwayWindFigures>;

export type WindTone = 'danger' | 'warning' | 'info' | 'success' | 'neutral';

type RunwayEnd = Pick<RunwayRecord, 'runway_identifier' | 'runway_true_bearing' | 'runway_magnetic_bearing'>;

export function hasMetarWind(weather: RunwayWeather | null | undefined): boolean {
  const wind = readMetarWind(weather?.metar);
  return wind.direction !== null && wind.speed !== null;
}

/** The wind the figures are worked from: a direction and a speed above calm. */
function usableWind(weather: RunwayWeather | null | undefined): { direction: number; speed: number } | null {
  const { direction, speed } = readMetarWind(weather?.metar);
  if (direction === null || speed === null || speed <= 0) return null;
  return { direction, speed };
}

/** The true bearing when known, else the magnetic one. */
export function runwayHeading(end: RunwayEnd): number | null {
  const trueBearing = end.runway_true_bearing;
  if (typeof trueBearing === 'number' && Number.isFinite(trueBearing)) return trueBearing;
  return finiteNumber(end.runway_magnetic_bearing);
}

/** Along and across components of the METAR wind for every end with a heading; none in calm or variable wind. */
export function computeRunwayWindMetrics(runways: readonly RunwayEnd[], weather: RunwayWeather | null | undefined): RunwayWindMetrics {
  const wind = usableWind(weather);
  const metrics: RunwayWindMetrics = {};
  if (!wind) return metrics;
  for (const end of runways) {
    const heading = runwayHeading(end);
    if (heading === null || typeof end.runway_identifier !== 'string') continue;
    let angle = (((wind.direction - heading) % 360) + 360) % 360;
    if (angle > 180) angle -= 360;
    const radians = (angle * Math.PI) / 180;
    const cross = wind.speed * Math.sin(radians);
    metrics[end.runway_identifier] = {
      alongWindKt: wind.speed * Math.cos(radians),
      crosswindKt: Math.abs(cross),
      crosswindFrom: cross >= 0 ? 'right' : 'left',
    };
  }
  return metrics;
}

/** More headwind first; on equal headwind less crosswind. */
function compareFigures(a: RunwayWindFigures, b: RunwayWindFigures): number {
  return b.alongWindKt - a.alongWindKt || a.crosswindKt - b.crosswindKt;
}

function angleBetween(a: number, b: number): number {
  const diff = Math.abs((((a - b) % 360) + 360) % 360);
  return diff > 180 ? 360 - diff : diff;
}

/** The favoured runway end and the ends parallel to it, best first. */
export function recommendedRunways(
  runways: readonly RunwayEnd[],
  weather: RunwayWeather | null | undefined,
  toleranceDeg = RUNWAY_WIND_THRESHOLDS.parallelRecommendBearingDeg,
): string[] {
  const metrics = computeRunwayWindMetrics(runways, weather);
  const candidates = runways.filter((end) => metrics[end.runway_identifier] !== undefined);
  let best: RunwayEnd | null = null;
  for (const end of candidates) {
    if (!best || compareFigures(metrics[end.runway_identifier], metrics[best.runway_identifier]) < 0) best = end;
  }
  if (!best) return [];
  const bestHeading = runwayHeading(best) as number;
  return candidates
    .filter((end) => angleBetween(runwayHeading(end) as number, bestHeading) <= toleranceDeg)
    .sort((a, b) => compareFigures(metrics[a.runway_identifier], metrics[b.runway_identifier]))
    .map((end) => end.runway_identifier);
}

export function recommendedRunway(runways: readonly RunwayEnd[], weather: RunwayWeather | null | undefined): string | null {
  return recommendedRunways(runways, weather)[0] ?? null;
}

/** Along-wind tone of the dispatch views. */
export function alongWindTone(alongWindKt: number): WindTone {
  if (alongWindKt <= -RUNWAY_WIND_THRESHOLDS.tailwindAvoid) return 'danger';
  if (alongWindKt < 0) return 'warning';
  if (alongWindKt >= HEADWIND_DISPLAY_THRESHOLDS.strong) return 'warning';
  return 'info';
}

/** Along-wind tone of the airport panel's runway cards. */
export function runwayCardAlongWindTone(alongWindKt: number): WindTone {
  if (alongWindKt < 0) return 'neutral';
  if (alongWindKt >= HEADWIND_DISPLAY_THRESHOLDS.strong) return 'warning';
  return 'success';
}

export function crosswindTone(crosswindKt: number): WindTone {
  if (crosswindKt >= RUNWAY_WIND_THRESHOLDS.danger) return 'danger';
  if (crosswindKt >= RUNWAY_WIND_THRESHOLDS.caution) return 'warning';
  return 'info';
}

function bareRunway(identifier: unknown): string {
  return typeof identifier === 'string' ? identifier.trim().toUpperCase().replace(/^RW/, '') : '';
}

export function sameRunway(a: unknown, b: unknown): boolean {
  const left = bareRunway(a);
  return left !== '' && left === bareRunway(b);
}

/** The end's own identifier for a written one ("09L", "rw09l" …); null when blank or unknown. */
export function resolveRunwayIdentifier(runways: readonly RunwayEnd[], identifier: unknown): string | null {
  if (typeof identifier !== 'string' || identifier.trim() === '') return null;
  const wanted = identifier.trim().toUpperCase();
  const exact = runways.find((end) => typeof end.runway_identifier === 'string' && end.runway_identifier.trim().toUpperCase() === wanted);
  if (exact) return exact.runway_identifier;
  return runways.find((end) => sameRunway(end.runway_identifier, wanted))?.runway_identifier ?? null;
}
