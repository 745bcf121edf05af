import { formatLatitudeDms, formatLongitudeDms } from '../../utils/geo/formatDms';
import {
  airportCapabilityLabel,
  directionRestrictionLabel,
  flightLevelLabel,
  ndbClassLabel,
  routeTypeLabel,
  vorClassLabel,
  waypointTypeLabel,
} from './navaidTypeParser/arincTypeParser';
import { facilityName, ratingName } from '../search/onlineSearchMapper';
import type { SearchItem } from '../search/searchItem';

/** One labelled value of a detail group: `labelKey` is a table key, `label` a fixed text. */
export interface DetailField {
  labelKey?: string;
  label?: string;
  value: string;
  /** Long text shown in a monospaced block with a copy button. */
  block?: boolean;
}

export interface DetailGroup {
  titleKey: string;
  fields: DetailField[];
}

export const EMPTY_VALUE = '--';

type Raw = Record<string, unknown>;

function numeric(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

export function formatText(value: unknown): string {
  if (typeof value === 'string') return value.trim() || EMPTY_VALUE;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return EMPTY_VALUE;
}

export function formatWithUnit(value: unknown, unit: string): string {
  const n = numeric(value);
  return n === null ? EMPTY_VALUE : `${n}${unit}`;
}

export function formatFlightLevel(feet: unknown): string {
  const n = numeric(feet);
  return n === null ? EMPTY_VALUE : `FL${Math.round(n / 100)}`;
}

/** Time on line from `logon_time` until `now`: "42m", "1h5m"; "0m" in the future; "--" unreadable. */
export function formatSessionTime(logonTime: unknown, now: number = Date.now()): string {
  if (typeof logonTime !== 'string' && typeof logonTime !== 'number') return EMPTY_VALUE;
  const started = typeof logonTime === 'number' ? logonTime : Date.parse(logonTime);
  if (!Number.isFinite(started)) return EMPTY_VALUE;
  const minutes = Math.floor((now - started) / 60_000);
  if (minutes <= 0) return '0m';
  if (minutes < 60) return `${minutes}m`;
  return `${Math.floor(minutes / 60)}h${minutes % 60}m`;
}

function firstPresent(raw: Raw, names: readonly string[]): unknown {
  for (const name of names) {
    const v = raw[name];
    if (v !== undefined && v !== null && !(typeof v === 'string' && v.trim() === '')) return v;
  }
  return undefined;
}

const field = (labelKey: string, value: string): DetailField => ({ labelKey, value });
const fixed = (label: string, value: string): DetailField => ({ label, value });
const latitude = (v: unknown) => field('search.detail.fields.latitude', formatLatitudeDms(v));
const longitude = (v: unknown) => field('search.detail.fields.longitude', formatLongitudeDms(v));

function airportGroups(r: Raw): DetailGroup[] {
  return [
    {
      titleKey: 'search.detail.groups.airportInfo',
      fields: [
        fixed('ICAO', formatText(r.airport_identifier)),
        fixed('IATA', formatText(r.iata_ata_designator)),
        field('search.detail.fields.airportName', formatText(r.airport_name)),
      ],
    },
    {
      titleKey: 'search.detail.groups.locationCapability',
      fields: [
        latitude(r.airport_ref_latitude),
        longitude(r.airport_ref_longitude),
        field('search.detail.fields.elevation', formatWithUnit(r.elevation, ' ft')),
        field('search.detail.fields.capability', airportCapabilityLabel(r.ifr_capability, r.longest_runway_surface_code)),
      ],
    },
  ];
}

function vorGroups(r: Raw): DetailGroup[] {
  return [
    {
      titleKey: 'search.detail.groups.vorInfo',
      fields: [fixed('Identifier', formatText(r.vor_identifier)), field('search.detail.fields.name', formatText(r.vor_name))],
    },
    {
      titleKey: 'search.detail.groups.navaidParams',
      fields: [
        field('search.detail.fields.frequency', formatWithUnit(r.vor_frequency, ' MHz')),
        field('search.detail.fields.category', vorClassLabel(r.navaid_class)),
        field('search.detail.fields.range', formatWithUnit(r.range, ' NM')),
        field('search.detail.fields.magneticVariation', formatWithUnit(r.magnetic_variation, ' deg')),
      ],
    },
    { titleKey: 'search.detail.groups.location', fields: [latitude(r.vor_latitude), longitude(r.vor_longitude)] },
  ];
}

function ndbGroups(r: Raw): DetailGroup[] {
  return [
    {
      titleKey: 'search.detail.groups.ndbInfo',
      fields: [fixed('Identifier', formatText(r.ndb_identifier)), field('search.detail.fields.name', formatText(r.ndb_name))],
    },
    {
      titleKey: 'search.detail.groups.navaidParams',
      fields: [
        field('search.detail.fields.frequency', formatWithUnit(r.ndb_frequency, ' kHz')),
        field('search.detail.fields.category', ndbClassLabel(r.navaid_class)),
        field('search.detail.fields.range', formatWithUnit(r.range, ' NM')),
      ],
    },
    { titleKey: 'search.detail.groups.location', fields: [latitude(r.ndb_latitude), longitude(r.ndb_longitude)] },
  ];
}

function airwayGroups(r: Raw): DetailGroup[] {
  return [
    {
      titleKey: 'search.detail.groups.airwayInfo',
      fields: [
        field('search.detail.fields.routeId', formatText(r.route_identifier)),
        field('search.detail.fields.type', `${routeTypeLabel(r.route_type)} · ${flightLevelLabel(r.flightlevel)}`),
      ],
    },
    {
      titleKey: 'search.detail.groups.constraints',
      fields: [
        field('search.detail.fields.flightLevel', flightLevelLabel(r.flightlevel)),
        field('search.detail.fields.directionRestriction', directionRestrictionLabel(r.direction_restriction)),
        field('search.detail.fields.minAltitude', formatWithUnit(r.minimum_altitude1, ' ft')),
        field('search.detail.fields.maxAltitude', formatWithUnit(r.maximum_altitude, ' ft')),
      ],
    },
    {
      titleKey: 'search.detail.groups.waypointInfo',
      fields: [
        fixed('Identifier', formatText(r.waypoint_identifier)),
        latitude(r.waypoint_latitude),
        longitude(r.waypoint_longitude),
        field('search.detail.fields.inboundCourse', formatWithUnit(r.inbound_course, ' deg')),
        field('search.detail.fields.outboundCourse', formatWithUnit(r.outbound_course, ' deg')),
      ],
    },
  ];
}

function waypointGroups(r: Raw): DetailGroup[] {
  return [
    {
      titleKey: 'search.detail.groups.waypointInfo',
      fields: [fixed('Identifier', formatText(r.waypoint_identifier)), field('search.detail.fields.name', formatText(r.waypoint_name))],
    },
    {
      titleKey: 'search.detail.groups.classificationLocation',
      fields: [
        field('search.detail.fields.type', waypointTypeLabel(r.waypoint_type)),
        latitude(r.waypoint_latitude),
        longitude(r.waypoint_longitude),
      ],
    },
  ];
}

const RAW_MESSAGE_FIELDS = ['rawAirSigmet', 'rawSigmet', 'rawSIGMET', 'raw_sigmet'] as const;

function airsigmetGroups(r: Raw): DetailGroup[] {
  const rawMessage = RAW_MESSAGE_FIELDS.map((name) => r[name]).find((v) => typeof v === 'string' && v.trim() !== '');
  return [
    {
      titleKey: 'search.detail.groups.alertIdentity',
      fields: [
        field('search.detail.fields.type', formatText(r.airSigmetType)),
        field('search.detail.fields.seriesId', formatText(r.seriesId)),
        field('search.detail.fields.sector', formatText(r.alphaChar)),
        field('search.detail.fields.hazard', formatText(r.hazard)),
        field('search.detail.fields.issuingCenter', formatText(r.icaoId)),
        field('search.detail.fields.severity', formatText(r.severity)),
      ],
    },
    {
      titleKey: 'search.detail.groups.altitudeMovement',
      fields: [
        field('search.detail.fields.topAltitude', formatFlightLevel(firstPresent(r, ['altitudeHi1', 'altitudeHi2']))),
        field(
          'search.detail.fields.bottomAltitude',
          formatFlightLevel(firstPresent(r, ['altitudeLow1', 'altitudeLo1', 'altitudeLow2', 'altitudeLo2'])),
        ),
        field('search.detail.fields.movementDirection', formatWithUnit(r.movementDir, '°')),
        field('search.detail.fields.movementSpeed', formatWithUnit(r.movementSpd, ' kt')),
      ],
    },
    {
      titleKey: 'search.detail.groups.validityMessage',
      fields: [
        field('search.detail.fields.validFrom', formatText(firstPresent(r, ['validTimeFrom', 'valid_from', 'validFrom', 'startTime', 'timeFrom']))),
        field('search.detail.fields.validTo', formatText(firstPresent(r, ['validTimeTo', 'valid_to', 'validTo', 'endTime', 'timeTo']))),
        { labelKey: 'search.detail.fields.rawMessage', value: formatText(rawMessage), block: true },
      ],
    },
  ];
}

function pilotGroups(r: Raw, now: number): DetailGroup[] {
  const plan = r.flight_plan && typeof r.flight_plan === 'object' ? (r.flight_plan as Raw) : null;
  const groups: DetailGroup[] = [
    {
      titleKey: 'search.detail.groups.pilotInfo',
      fields: [
        field('search.detail.fields.callsign', formatText(r.callsign)),
        field('search.detail.fields.pilotName', formatText(r.name)),
        fixed('CID', formatText(r.cid)),
        field('search.detail.fields.sessionTime', formatSessionTime(r.logon_time, now)),
      ],
    },
  ];
  if (plan) {
    groups.push({
      titleKey: 'search.detail.groups.flightPlan',
      fields: [
        field('search.detail.fields.departure', formatText(plan.departure)),
        field('search.detail.fields.arrival', formatText(plan.arrival)),
        field('search.detail.fields.alternate', formatText(plan.alternate)),
        field('search.detail.fields.aircraft', formatText(plan.aircraft)),
        field('search.detail.fields.cruiseAltitude', formatWithUnit(plan.altitude, ' ft')),
        field('search.detail.fields.route', formatText(plan.route)),
      ],
    });
  }
  groups.push({
    titleKey: 'search.detail.groups.flightStatus',
    fields: [
      field('search.detail.fields.altitude', formatFlightLevel(r.altitude)),
      field('search.detail.fields.groundspeed', formatWithUnit(r.groundspeed, ' kt')),
      field('search.detail.fields.heading', formatWithUnit(r.heading, '°')),
      field('search.detail.fields.squawk', formatText(r.transponder)),
      latitude(r.latitude),
      longitude(r.longitude),
    ],
  });
  return groups;
}

function controllerGroups(r: Raw, now: number): DetailGroup[] {
  const range = numeric(r.visual_range);
  const groups: DetailGroup[] = [
    {
      titleKey: 'search.detail.groups.controllerInfo',
      fields: [
        field('search.detail.fields.callsign', formatText(r.callsign)),
        field('search.detail.fields.controllerName', formatText(r.name)),
        fixed('CID', formatText(r.cid)),
        field('search.detail.fields.facility', facilityName(r.facility)),
        field('search.detail.fields.frequency', formatText(r.frequency)),
        field('search.detail.fields.rating', ratingName(r.rating)),
        field('search.detail.fields.sessionTime', formatSessionTime(r.logon_time, now)),
        field('search.detail.fields.visualRange', range !== null && range > 0 ? `${range} NM` : EMPTY_VALUE),
      ],
    },
  ];
  const location: DetailField[] = [];
  if (numeric(r.latitude) !== null && numeric(r.longitude) !== null) location.push(latitude(r.latitude), longitude(r.longitude));
  const lines = Array.isArray(r.text_atis) ? r.text_atis.filter((l): l is string => typeof l === 'string') : [];
  if (lines.length > 0) location.push({ labelKey: 'search.detail.fields.infoLine', value: formatText(lines.join('\n')), block: true });
  if (location.length > 0) groups.push({ titleKey: 'search.detail.groups.location', fields: location });
  return groups;
}

/** The labelled detail groups shown for one search item. */
export function searchDetailGroups(item: SearchItem, now: number = Date.now()): DetailGroup[] {
  const r = item.raw ?? {};
  switch (item.type) {
    case 'airport':
      return airportGroups(r);
    case 'vor':
      return vorGroups(r);
    case 'ndb':
      return ndbGroups(r);
    case 'airway':
      return airwayGroups(r);
    case 'waypoint':
      return waypointGroups(r);
    case 'airsigmet':
      return airsigmetGroups(r);
    case 'pilot':
      return pilotGroups(r, now);
    case 'controller':
      return controllerGroups(r, now);
  }
}
