import type { SearchResults } from '../api/services/search';
import {
  airportCapabilityLabel,
  directionRestrictionLabel,
  flightLevelLabel,
  ndbClassLabel,
  routeTypeLabel,
  vorClassLabel,
  waypointTypeLabel,
} from '../infoParse/navaidTypeParser/arincTypeParser';
import { coordOf, SEARCH_ITEM_COLOR_CLASS, textOf, type SearchItem, type SearchItemType } from './searchItem';

type DbRecord = Record<string, unknown>;

/** `type:recordId[:identifier]:index`; a record without id counts as "unknown". */
export function searchItemId(type: SearchItemType, record: DbRecord, identifier: unknown, index: number): string {
  const recordId = textOf(record.id) || 'unknown';
  const ident = textOf(identifier);
  return ident ? `${type}:${recordId}:${ident}:${index}` : `${type}:${recordId}:${index}`;
}

interface TypeMapping {
  type: SearchItemType;
  list: keyof SearchResults;
  identifier: (r: DbRecord) => unknown;
  title: (r: DbRecord) => string;
  subtitle: (r: DbRecord) => string;
  description: (r: DbRecord) => string;
  coord: (r: DbRecord) => SearchItem['coord'];
}

const MAPPINGS: readonly TypeMapping[] = [
  {
    type: 'airport',
    list: 'airports',
    identifier: (r) => r.airport_identifier,
    title: (r) => textOf(r.airport_identifier),
    subtitle: (r) => textOf(r.airport_name),
    description: (r) =>
      `${airportCapabilityLabel(r.ifr_capability, r.longest_runway_surface_code)} · ${textOf(r.iata_ata_designator) || 'N/A'}`,
    coord: (r) => coordOf(r.airport_ref_latitude, r.airport_ref_longitude),
  },
  {
    type: 'vor',
    list: 'vors',
    identifier: (r) => r.vor_identifier,
    title: (r) => textOf(r.vor_identifier),
    subtitle: (r) => textOf(r.vor_name),
    description: (r) => `${textOf(r.vor_frequency)}MHz · ${vorClassLabel(r.navaid_class)}`,
    coord: (r) => coordOf(r.vor_latitude, r.vor_longitude),
  },
  {
    type: 'ndb',
    list: 'ndbs',
    identifier: (r) => r.ndb_identifier,
    title: (r) => textOf(r.ndb_identifier),
    subtitle: (r) => textOf(r.ndb_name),
    description: (r) => `${textOf(r.ndb_frequency)}kHz · ${ndbClassLabel(r.navaid_class)}`,
    coord: (r) => coordOf(r.ndb_latitude, r.ndb_longitude),
  },
  {
    type: 'airway',
    list: 'airways',
    identifier: (r) => r.seqno,
    title: (r) => textOf(r.route_identifier),
    subtitle: (r) => textOf(r.waypoint_identifier),
    description: (r) =>
      [routeTypeLabel(r.route_type), flightLevelLabel(r.flightlevel), directionRestrictionLabel(r.direction_restriction)].join(' · '),
    coord: (r) => coordOf(r.waypoint_latitude, r.waypoint_longitude),
  },
  {
    type: 'waypoint',
    list: 'waypoints',
    identifier: (r) => r.waypoint_identifier,
    title: (r) => textOf(r.waypoint_identifier),
    subtitle: (r) => textOf(r.waypoint_name) || 'Waypoint',
    description: (r) => `${waypointTypeLabel(r.waypoint_type)} · ${textOf(r.icao_code)}`,
    coord: (r) => coordOf(r.waypoint_latitude, r.waypoint_longitude),
  },
];

/** A database reply as search items: airports, VORs, NDBs, airway points, waypoints, each in reply order. */
export function mapSearchResults(reply: SearchResults | null | undefined): SearchItem[] {
  if (!reply) return [];
  const items: SearchItem[] = [];
  for (const m of MAPPINGS) {
    const list = reply[m.list];
    if (!Array.isArray(list)) continue;
    list.forEach((value, index) => {
      if (!value || typeof value !== 'object') return;
      const r = value as DbRecord;
      items.push({
        id: searchItemId(m.type, r, m.identifier(r), index),
        type: m.type,
        title: m.title(r),
        subtitle: m.subtitle(r),
        description: m.description(r),
        colorClassName: SEARCH_ITEM_COLOR_CLASS[m.type],
        coord: m.coord(r),
        raw: r,
      });
    });
  }
  return items;
}
