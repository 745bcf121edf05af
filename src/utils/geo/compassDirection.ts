import { fixedT } from '../../i18n/fixedLanguage';

const POINT_KEYS = [
  'common.compass.n',
  'common.compass.ne',
  'common.compass.e',
  'common.compass.se',
  'common.compass.s',
  'common.compass.sw',
  'common.compass.w',
  'common.compass.nw',
] as const;

const AXIS_KEYS = ['common.compassPair.ns', 'common.compassPair.nesw', 'common.compassPair.ew', 'common.compassPair.senw'] as const;

/** 0 = N … 7 = NW: 45° sectors centred on the points, lower bound included; null for no direction. */
export function compassSector(degrees: number): number | null {
  if (!Number.isFinite(degrees)) return null;
  const normalised = ((degrees % 360) + 360) % 360;
  return Math.floor(((normalised + 22.5) % 360) / 45);
}

/** The runway axis key of a bearing: opposite points fold together (N and S give N–S). */
export function compassAxisKey(degrees: number): (typeof AXIS_KEYS)[number] | null {
  const sector = compassSector(degrees);
  return sector === null ? null : AXIS_KEYS[sector % 4];
}

export function compassPoint(degrees: number, language?: string): string {
  const sector = compassSector(degrees);
  return sector === null ? '—' : fixedT(language)(POINT_KEYS[sector]);
}

export function compassAxis(degrees: number, language?: string): string {
  const key = compassAxisKey(degrees);
  return key === null ? '—' : fixedT(language)(key);
}
