import type { RunwayRecord } from '../api/services/airport';
import type { AirportRecord } from '../api/services/info';
import { compareInUiLocale } from '../../utils/format/localeCollator';
import { finiteNumber } from '../../utils/format/finiteNumber';
import { formatLatitudeDms, formatLongitudeDms } from '../../utils/geo/formatDms';

export const FEET_TO_METRES = 0.3048;

function text(value: unknown): string {
  return typeof value === 'string' ? value.trim() : typeof value === 'number' ? String(value) : '';
}

export function feetToMetres(feet: unknown): number | null {
  const value = finiteNumber(feet);
  return value === null ? null : Math.round(value * FEET_TO_METRES);
}

// ---- Info tab ------------------------------------------------------------

export interface InfoField {
  labelKey: string;
  value: string;
}

export interface InfoGroup {
  id: 'basic' | 'location' | 'operations';
  titleKey: string;
  fields: InfoField[];
}

/** A non-zero value with its unit, else "--". */
function positiveWithUnit(value: unknown, unit: string): string {
  const n = finiteNumber(value);
  return n === null || n === 0 ? '--' : `${n}${unit}`;
}

/** The three groups of the info tab. */
export function airportInfoGroups(airport: AirportRecord): InfoGroup[] {
  const elevation = finiteNumber(airport.elevation);
  return [
    {
      id: 'basic',
      titleKey: 'airports.info.groups.basic',
      fields: [
        { labelKey: 'airports.info.fields.icao', value: text(airport.airport_identifier) || '--' },
        { labelKey: 'airports.info.fields.airportName', value: text(airport.airport_name) || '--' },
        { labelKey: 'airports.info.fields.iata', value: text(airport.iata_ata_designator) || '--' },
      ],
    },
    {
      id: 'location',
      titleKey: 'airports.info.groups.location',
      fields: [
        { labelKey: 'airports.info.fields.refLatitude', value: formatLatitudeDms(airport.airport_ref_latitude) },
        { labelKey: 'airports.info.fields.refLongitude', value: formatLongitudeDms(airport.airport_ref_longitude) },
        { labelKey: 'airports.info.fields.elevation', value: `${elevation === null ? '--' : elevation} ft` },
      ],
    },
    {
      id: 'operations',
      titleKey: 'airports.info.groups.operations',
      fields: [
        { labelKey: 'airports.info.fields.transitionAltitude', value: positiveWithUnit(airport.transition_altitude, ' ft') },
        { labelKey: 'airports.info.fields.transitionLevel', value: positiveWithUnit(airport.transition_level, ' ft') },
        { labelKey: 'airports.info.fields.speedLimit', value: positiveWithUnit(airport.speed_limit, ' kt') },
        { labelKey: 'airports.info.fields.speedLimitAltitude', value: positiveWithUnit(airport.speed_limit_altitude, ' ft') },
      ],
    },
  ];
}

// ---- Runway tab ----------------------------------------------------------

export interface ParsedRunwayEnd {
  number: number;
  suffix: '' | 'L' | 'R' | 'C';
}

/** "RW09L", "RWY 27", "36" … → number and side; null when it is not a runway designator. */
export function parseRunwayDesignator(identifier: unknown): ParsedRunwayEnd | null {
  const normalised = text(identifier).toUpperCase();
  const bare = normalised.replace(/^RWY?/, '').trim();
  const match = /^(\d{1,2})([LRC]?)$/.exec(bare);
  if (!match) return null;
  const number = Number(match[1]);
  if (number < 1 || number > 36) return null;
  return { number, suffix: match[2] as ParsedRunwayEnd['suffix'] };
}

function runwayEndName(end: ParsedRunwayEnd): string {
  return `RW${String(end.number).padStart(2, '0')}${end.suffix}`;
}

export function reciprocalRunwayEnd(end: ParsedRunwayEnd): ParsedRunwayEnd {
  const swapped = end.suffix === 'L' ? 'R' : end.suffix === 'R' ? 'L' : end.suffix;
  return { number: end.number > 18 ? end.number - 18 : end.number + 18, suffix: swapped };
}

/** The physical runway an end belongs to: "RW18R / RW36L", or `single-` + the identifier. */
export function physicalRunwayKey(identifier: unknown): string {
  const end = parseRunwayDesignator(identifier);
  if (!end) return `single-${text(identifier)}`;
  return [runwayEndName(end), runwayEndName(reciprocalRunwayEnd(end))].sort(compareInUiLocale).join(' / ');
}

/** The ends one runway card shows: both ends of a runway, or one end without a partner (a helipad, say). */
export type RunwayCardEnds = readonly [RunwayRecord] | readonly [RunwayRecord, RunwayRecord];

export interface RunwayGroup {
  key: string;
  /** What the group is called on screen: the runway's two ends, or the identifiers of its lone ends. */
  title: string;
  /** Ends of the group, two by two in input order; a last end without a partner gets a card of its own. */
  cards: RunwayCardEnds[];
  members: RunwayRecord[];
}

/** Runway ends grouped into physical runways, in the order their first end appears. */
export function groupRunwayEnds(runways: readonly RunwayRecord[]): RunwayGroup[] {
  const groups = new Map<string, RunwayRecord[]>();
  for (const runway of runways) {
    const key = physicalRunwayKey(runway.runway_identifier);
    const members = groups.get(key);
    if (members) members.push(runway);
    else groups.set(key, [runway]);
  }
  return [...groups.entries()].map(([key, members]) => {
    const cards: RunwayCardEnds[] = [];
    for (let i = 0; i < members.length; i += 2) {
      cards.push(i + 1 < members.length ? [members[i], members[i + 1]] : [members[i]]);
    }
    const paired = cards.some((card) => card.length === 2);
    const title = paired ? key : members.map((m) => text(m.runway_identifier) || '--').join(' / ');
    return { key, title, members, cards };
  });
}

export interface RunwaySummary {
  pairs: number;
  runways: number;
  /** The longest runway in metres; null when no length is known. */
  longestMetres: number | null;
}

export function runwaySummary(runways: readonly RunwayRecord[]): RunwaySummary {
  const lengths = runways.map((r) => finiteNumber(r.runway_length)).filter((n): n is number => n !== null);
  return {
    pairs: Math.ceil(runways.length / 2),
    runways: runways.length,
    longestMetres: lengths.length > 0 ? Math.round(Math.max(...lengths) * FEET_TO_METRES) : null,
  };
}

export interface RunwayEndView {
  identifier: string;
  /** Magnetic bearing rounded with "°", or "--". */
  bearing: string;
}

export interface RunwayCardView {
  ends: RunwayEndView[];
  lengthMetres: number | null;
  widthMetres: number | null;
  thresholdElevationMetres: number | null;
  approachAid: string | null;
}

function endView(runway: RunwayRecord): RunwayEndView {
  const bearing = finiteNumber(runway.runway_magnetic_bearing);
  return { identifier: text(runway.runway_identifier) || '--', bearing: bearing === null ? '--' : `${Math.round(bearing)}°` };
}

/** What a runway card shows; dimensions and elevation come from the first end. */
export function runwayCardView(ends: RunwayCardEnds): RunwayCardView {
  const first = ends[0];
  return {
    ends: ends.map(endView),
    lengthMetres: feetToMetres(first.runway_length),
    widthMetres: feetToMetres(first.runway_width),
    thresholdElevationMetres: feetToMetres(first.landing_threshold_elevation),
    approachAid: ends.map((end) => text(end.llz_identifier)).find(Boolean) ?? null,
  };
}
