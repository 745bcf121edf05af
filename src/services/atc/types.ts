import type { Geometry, MultiPolygon, Polygon } from 'geojson';

/** A pilot of the online network, as the traffic service reports it. */
export interface OnlinePilotRecord {
  callsign?: string;
  cid?: string | number;
  name?: string;
  server?: string;
  latitude?: number;
  longitude?: number;
  /** Feet. */
  altitude?: number;
  /** Knots. */
  groundspeed?: number;
  transponder?: string | number;
  heading?: number;
  bank?: number;
  pitch?: number;
  session_id?: string | number;
  logon_time?: string;
  flight_plan?: {
    departure?: string;
    arrival?: string;
    alternate?: string;
    aircraft?: string;
    altitude?: string | number;
    route?: string;
  } | null;
  [field: string]: unknown;
}

/** A controller of the online network. */
export interface OnlineControllerRecord {
  callsign?: string;
  cid?: string | number;
  name?: string;
  facility?: number;
  frequency?: string;
  rating?: number;
  /** Nautical miles. */
  visual_range?: number;
  latitude?: number;
  longitude?: number;
  logon_time?: string;
  text_atis?: string[] | null;
  [field: string]: unknown;
}

export type FacilityType = 'GND' | 'APN' | 'TWR' | 'APP' | 'CTR' | 'FSS';
export const FACILITY_TYPES: readonly FacilityType[] = ['GND', 'APN', 'TWR', 'APP', 'CTR', 'FSS'];

export interface FacilityStyle {
  fill: string;
  fillOpacity: number;
  border: string;
  borderWidth: number;
  defaultRangeNm: number;
}

export const FACILITY_STYLES: Record<FacilityType, FacilityStyle> = {
  CTR: { fill: '#2563EB', fillOpacity: 0.15, border: '#2563EB', borderWidth: 2, defaultRangeNm: 20 },
  APP: { fill: '#EC4899', fillOpacity: 0.2, border: '#EC4899', borderWidth: 2, defaultRangeNm: 20 },
  TWR: { fill: '#22C55E', fillOpacity: 0.2, border: '#22C55E', borderWidth: 2, defaultRangeNm: 5 },
  GND: { fill: '#EAB308', fillOpacity: 0.25, border: '#EAB308', borderWidth: 1.5, defaultRangeNm: 1 },
  APN: { fill: '#94A3B8', fillOpacity: 0.2, border: '#94A3B8', borderWidth: 1, defaultRangeNm: 1.5 },
  FSS: { fill: '#A855F7', fillOpacity: 0.15, border: '#A855F7', borderWidth: 2, defaultRangeNm: 20 },
};

export const UNKNOWN_FACILITY_COLOUR = '#94A3B8';

export function facilityColour(type: string): string {
  return (FACILITY_STYLES as Record<string, FacilityStyle>)[type]?.fill ?? UNKNOWN_FACILITY_COLOUR;
}

/** Rank from most local; unknown types rank 99. */
export function facilityRank(type: string): number {
  const rank = FACILITY_TYPES.indexOf(type as FacilityType);
  return rank < 0 ? 99 : rank;
}

const FACILITY_NAMES: Record<number, FacilityType> = { 0: 'APP', 1: 'CTR', 2: 'GND', 3: 'TWR', 4: 'FSS' };

/** The type of a controller's facility number; any other number reads as a centre. */
export function facilityName(code: unknown): FacilityType {
  return FACILITY_NAMES[Number(code)] ?? 'CTR';
}

const RATING_NAMES = ['Ban', 'Observer', 'Student1', 'Student2', 'Student3', 'Controller1', 'Controller2', 'Controller3',
  'Instructor1', 'Instructor2', 'Instructor3', 'Supervisor', 'Administrator'];

export function ratingName(code: unknown): string {
  const n = Number(code);
  return Number.isInteger(n) && n >= 0 && n < RATING_NAMES.length ? RATING_NAMES[n] : 'Observer';
}

export interface ParsedSectorId {
  icao: string;
  type: FacilityType;
}

/** Splits a sector key or callsign into its ICAO part and facility type. */
export function parseSectorIdentifier(identifier: string): ParsedSectorId {
  const parts = identifier.split('_');
  if (parts.length === 1) return { icao: identifier, type: 'CTR' };
  const last = parts[parts.length - 1].toUpperCase();
  if (FACILITY_TYPES.includes(last as FacilityType)) return { icao: parts.slice(0, -1).join('_'), type: last as FacilityType };
  return { icao: identifier, type: 'CTR' };
}

/**
 * A controller's type and airport: the callsign's suffix when it is one of the six types
 * (delivery counts as ground, departure as approach), else the facility number; the airport
 * is the callsign's first part.
 */
export function controllerType(controller: Pick<OnlineControllerRecord, 'callsign' | 'facility'>): ParsedSectorId {
  const callsign = String(controller.callsign ?? '').trim();
  const parts = callsign.split('_');
  const suffix = parts.length > 1 ? parts[parts.length - 1].toUpperCase() : '';
  const icao = parts[0].toUpperCase();
  if (FACILITY_TYPES.includes(suffix as FacilityType)) return { icao, type: suffix as FacilityType };
  if (suffix === 'DEL') return { icao, type: 'GND' };
  if (suffix === 'DEP') return { icao, type: 'APP' };
  return { icao, type: facilityName(controller.facility) };
}

export interface AtcSector {
  id: string;
  icao: string;
  facility: FacilityType;
  name: string;
  polygon: Polygon | MultiPolygon;
  airportIcao: string;
  source: 'navdata' | 'generated';
}

export type LoadLevel = 'idle' | 'low' | 'medium' | 'high' | 'critical';

export interface AtcSectorEntry {
  sector: AtcSector;
  controller: OnlineControllerRecord;
  aircraftCount: number;
  loadLevel: LoadLevel;
}

/** A published sector record of the sector file. */
export interface RawSectorRow {
  icao: string;
  name?: string;
  geojson?: { type?: string; features?: { geometry?: Geometry | null }[] } | null;
  [field: string]: unknown;
}

export type AtcPhase = 'departure' | 'enroute' | 'arrival';
export type AtcStatus = 'completed' | 'current' | 'upcoming';

export interface AtcTimelineEntry {
  id: string;
  sector: AtcSector;
  controller: OnlineControllerRecord | null;
  phase: AtcPhase;
  status: AtcStatus;
  viaOverride: boolean;
}
