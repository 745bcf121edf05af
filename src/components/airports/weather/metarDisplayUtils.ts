import type { MetarRecord, TafPeriod, TafRecord } from '../../../services/api/services/weather';
import { finiteNumber } from '../../../utils/format/finiteNumber';
import { formatVisibility } from '../../../services/airport/visibilityParser';

export const MISSING = '—';

/** Epoch seconds, or milliseconds above 1e11, as "YYYY-MM-DD HH:MM UTC". */
export function formatWeatherTime(time: unknown): string {
  const value = finiteNumber(time);
  if (value === null) return MISSING;
  const date = new Date(value > 100_000_000_000 ? value : value * 1000);
  if (Number.isNaN(date.getTime())) return MISSING;
  return `${date.toISOString().slice(0, 16).replace('T', ' ')} UTC`;
}

/** A value followed by its unit, or "—". */
export function withUnit(value: unknown, unit: string): string {
  const n = finiteNumber(value);
  return n === null ? MISSING : `${n}${unit}`;
}

/** Rounded degrees with "°"; VRB and other text as it came; "—" when absent. */
export function formatWindDirection(wdir: unknown): string {
  if (typeof wdir === 'number') return Number.isFinite(wdir) ? `${Math.round(wdir)}°` : MISSING;
  if (typeof wdir !== 'string' || wdir.trim() === '') return MISSING;
  const n = finiteNumber(wdir);
  return n === null ? wdir.trim() : `${Math.round(n)}°`;
}

export type CategoryTone = 'success' | 'info' | 'warning' | 'danger' | 'neutral';

const CATEGORIES = {
  VFR: { tone: 'success', dot: 'emerald', titleKey: 'airports.weather.flightCategory.vfr' },
  MVFR: { tone: 'info', dot: 'sky', titleKey: 'airports.weather.flightCategory.mvfr' },
  IFR: { tone: 'warning', dot: 'amber', titleKey: 'airports.weather.flightCategory.ifr' },
  LIFR: { tone: 'danger', dot: 'red', titleKey: 'airports.weather.flightCategory.lifr' },
} as const;

export interface CategoryLook {
  tone: CategoryTone;
  /** Banner dot colour; null for a category the banner does not know. */
  dot: 'emerald' | 'sky' | 'amber' | 'red' | null;
  titleKey: string | null;
}

export function flightCategoryLook(fltCat: unknown): CategoryLook {
  const known = typeof fltCat === 'string' ? CATEGORIES[fltCat.trim().toUpperCase() as keyof typeof CATEGORIES] : undefined;
  return known ?? { tone: 'neutral', dot: null, titleKey: null };
}

const METAR_CONTENT_FIELDS = ['temp', 'dewp', 'wdir', 'wspd', 'visib', 'altim', 'cover', 'rawOb'] as const;

function present(value: unknown): boolean {
  return value !== null && value !== undefined && !(typeof value === 'string' && value.trim() === '');
}

/** Whether there is anything to show: a METAR with content, or a TAF with forecast periods. */
export function hasWeatherContent(metar: MetarRecord | null, taf: TafRecord | null): boolean {
  const metarHasContent = metar !== null && METAR_CONTENT_FIELDS.some((field) => present(metar[field]));
  const tafHasPeriods = taf !== null && Array.isArray(taf.fcsts) && taf.fcsts.length > 0;
  return metarHasContent || tafHasPeriods;
}

export type PeriodTag = { label: string; emphasis: boolean } | null;

/**
 * The tag of a forecast period: TEMPO or PROB when the weather text or the
 * change group says so; else the change group itself (FM, BECMG); none for
 * the base period.
 */
export function tafPeriodTag(period: TafPeriod): PeriodTag {
  const wx = typeof period.wxString === 'string' ? period.wxString.toUpperCase() : '';
  const change = typeof period.fcstChange === 'string' ? period.fcstChange.trim().toUpperCase() : '';
  if (wx.includes('TEMPO') || change.includes('TEMPO')) return { label: 'TEMPO', emphasis: true };
  if (wx.includes('PROB') || change.startsWith('PROB')) return { label: 'PROB', emphasis: true };
  if (change === 'FM' || change === 'BECMG') return { label: change, emphasis: false };
  return null;
}

/** "340° / 18 kt · 9.7 km · TSRA", with "—" for what is missing. */
export function tafPeriodLine(period: TafPeriod): string {
  const speed = finiteNumber(period.wspd);
  const line = `${formatWindDirection(period.wdir)} / ${speed === null ? MISSING : `${speed} kt`} · ${formatVisibility(period.visib)}`;
  const wx = typeof period.wxString === 'string' ? period.wxString.trim() : '';
  return wx ? `${line} · ${wx}` : line;
}
