const APPROACH_TYPES: Readonly<Record<string, string>> = {
  B: 'LOC/BC',
  D: 'VOR/DME',
  F: 'FMS',
  G: 'IGS',
  H: 'RNP',
  I: 'ILS',
  J: 'GLS',
  L: 'LOC',
  M: 'MLS',
  N: 'NDB',
  P: 'GPS',
  Q: 'NDB/DME',
  R: 'RNAV',
  S: 'VOR',
  T: 'TACAN',
  U: 'SDF',
  V: 'VOR',
  X: 'LDA',
};

// Type letter, runway number, then optionally a side letter with an optional
// multiple-approach indicator, or "-" and the indicator.
const APPROACH_PATTERN = /^([A-Z])(\d{2})(?:([LRCT])([A-Z0-9])?|-([A-Z0-9]))?$/;
const RUNWAY_KEY_PATTERN = /^(\d{1,2})([LRCT])?$/;

export interface ParsedApproach {
  typeName: string;
  runwayNumber: number;
  /** Two digits, as coded. */
  runwayDigits: string;
  suffix: string;
  indicator: string;
}

export function parseApproachIdentifier(identifier: string | null | undefined): ParsedApproach | null {
  const match = APPROACH_PATTERN.exec((identifier ?? '').trim().toUpperCase());
  if (!match) return null;
  const typeName = APPROACH_TYPES[match[1]];
  const runwayNumber = Number(match[2]);
  if (!typeName || runwayNumber < 1 || runwayNumber > 36) return null;
  return { typeName, runwayNumber, runwayDigits: match[2], suffix: match[3] ?? '', indicator: match[4] ?? match[5] ?? '' };
}

/** I09L → "ILS 09L", R27-Y → "RNAV Y 27"; anything else comes back upper-cased as it was. */
export function formatApproachIdentifier(identifier: string | null | undefined): string {
  const text = (identifier ?? '').trim().toUpperCase();
  const parsed = parseApproachIdentifier(text);
  if (!parsed) return text;
  return [parsed.typeName, parsed.indicator, parsed.runwayDigits + parsed.suffix].filter(Boolean).join(' ');
}

/** A runway key (RW09L, RWY09L, 09L, 9) as number and side; null when it is not one. */
export function parseRunwayKey(key: string | null | undefined): { runwayNumber: number; suffix: string } | null {
  const text = (key ?? '').trim().toUpperCase().replace(/^RWY?/, '');
  const match = RUNWAY_KEY_PATTERN.exec(text);
  if (!match) return null;
  const runwayNumber = Number(match[1]);
  if (runwayNumber < 1 || runwayNumber > 36) return null;
  return { runwayNumber, suffix: match[2] ?? '' };
}

/**
 * Whether an approach serves a runway: same number, and no side or the same
 * side. What cannot be read stays listed.
 */
export function approachMatchesRunway(approachIdentifier: string | null | undefined, runwayKey: string | null | undefined): boolean {
  const runway = parseRunwayKey(runwayKey);
  const approach = parseApproachIdentifier(approachIdentifier);
  if (!runway || !approach) return true;
  return approach.runwayNumber === runway.runwayNumber && (approach.suffix === '' || approach.suffix === runway.suffix);
}
