import { appliesAtAltitude, fallbackToHigher, sectorAtPoint, assumedAltitudeAt, type LonLat } from './flightPhaseService';
import { sectorContains } from './sectorService';
import type { AtcPhase, AtcSectorEntry, AtcTimelineEntry, FacilityType, OnlinePilotRecord } from './types';

export interface AtcTimeline {
  callsign: string;
  entries: AtcTimelineEntry[];
  currentSectorId: string | null;
  aircraftPosition: { lon: number; lat: number; altitude: number | null } | null;
}

export interface AtcTimelineInput {
  callsign: string | null;
  route: readonly LonLat[];
  departureIcao: string;
  destinationIcao: string;
  departure: LonLat | null;
  destination: LonLat | null;
  sectors: readonly AtcSectorEntry[];
  pilots: readonly OnlinePilotRecord[];
}

function airportEntries(sectors: readonly AtcSectorEntry[], icao: string, types: FacilityType[], phase: AtcPhase): AtcTimelineEntry[] {
  const out: AtcTimelineEntry[] = [];
  for (const type of types) {
    const found = fallbackToHigher(sectors, icao, type);
    if (!found) continue;
    const { entry, override } = found;
    out.push({
      id: override ? `${icao.trim().toUpperCase()}_${type}_override` : entry.sector.id,
      sector: entry.sector,
      controller: entry.controller,
      phase,
      status: 'upcoming',
      viaOverride: override,
    });
  }
  return out;
}

/** The controllers a flight talks to from departure to arrival, and where it is now. */
export function buildAtcTimeline(input: AtcTimelineInput): AtcTimeline {
  const { sectors } = input;
  const departure = airportEntries(sectors, input.departureIcao, ['GND', 'TWR', 'APP'], 'departure');
  const enroute: AtcTimelineEntry[] = [];
  for (const point of input.route) {
    const entry = sectorAtPoint(sectors, point, assumedAltitudeAt(point, input.departure, input.destination));
    if (!entry || enroute[enroute.length - 1]?.sector.id === entry.sector.id) continue;
    enroute.push({ id: entry.sector.id, sector: entry.sector, controller: entry.controller, phase: 'enroute', status: 'upcoming', viaOverride: false });
  }
  const arrival = airportEntries(sectors, input.destinationIcao, ['APP', 'TWR', 'GND'], 'arrival');

  const ids = new Set<string>();
  const pairs = new Set<string>();
  const entries: AtcTimelineEntry[] = [];
  for (const entry of [...departure, ...enroute, ...arrival]) {
    if (ids.has(entry.id)) continue;
    ids.add(entry.id);
    const pair = `${entry.sector.airportIcao}|${entry.sector.facility}`;
    if (pairs.has(pair)) continue;
    pairs.add(pair);
    entries.push(entry);
  }

  const callsign = (input.callsign ?? '').trim();
  const pilot = callsign ? input.pilots.find((p) => String(p.callsign ?? '').trim() === callsign) : undefined;
  const lat = Number(pilot?.latitude), lon = Number(pilot?.longitude);
  const altitudeValue = Number(pilot?.altitude);
  const altitude = Number.isFinite(altitudeValue) ? altitudeValue : null;
  const aircraftPosition = pilot && Number.isFinite(lat) && Number.isFinite(lon) ? { lon, lat, altitude } : null;
  let currentSectorId: string | null = null;
  if (aircraftPosition) {
    // The current entry must contain the aircraft and serve its altitude.
    const current = entries.findIndex(
      (e) => appliesAtAltitude(e.sector.facility, altitude) && sectorContains(e.sector.polygon, aircraftPosition.lon, aircraftPosition.lat),
    );
    if (current >= 0) {
      currentSectorId = entries[current].sector.id;
      entries.forEach((e, i) => (e.status = i < current ? 'completed' : i === current ? 'current' : 'upcoming'));
    }
  }
  return { callsign, entries, currentSectorId, aircraftPosition };
}
