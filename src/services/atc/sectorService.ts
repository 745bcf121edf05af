import { booleanPointInPolygon, circle } from '@turf/turf';
import type { MultiPolygon, Polygon } from 'geojson';
import {
  controllerType,
  FACILITY_STYLES,
  facilityRank,
  parseSectorIdentifier,
  type AtcSector,
  type AtcSectorEntry,
  type LoadLevel,
  type OnlineControllerRecord,
  type OnlinePilotRecord,
  type RawSectorRow,
} from './types';

export function loadLevelForCount(count: number): LoadLevel {
  if (count >= 16) return 'critical';
  if (count >= 9) return 'high';
  if (count >= 4) return 'medium';
  if (count >= 1) return 'low';
  return 'idle';
}

/** Whether [lon, lat] lies in the sector; malformed geometry contains nothing. */
export function sectorContains(polygon: Polygon | MultiPolygon, lon: number, lat: number): boolean {
  try {
    return booleanPointInPolygon([lon, lat], polygon);
  } catch {
    return false;
  }
}

function outlineOf(row: RawSectorRow): Polygon | MultiPolygon | null {
  const geometry = row?.geojson?.features?.[0]?.geometry;
  return geometry && (geometry.type === 'Polygon' || geometry.type === 'MultiPolygon') ? geometry : null;
}

function finite(value: unknown): number | null {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : null;
}

/** Published outlines of the rows; a row without an outline or key is left out. */
export function publishedSectors(rows: readonly RawSectorRow[]): AtcSector[] {
  const out: AtcSector[] = [];
  for (const row of rows) {
    const polygon = outlineOf(row);
    if (!polygon || typeof row.icao !== 'string' || !row.icao) continue;
    const { icao, type } = parseSectorIdentifier(row.icao);
    out.push({ id: row.icao, icao, facility: type, name: typeof row.name === 'string' ? row.name : row.icao, polygon, airportIcao: icao, source: 'navdata' });
  }
  return out;
}

/** Circles for tower, ground and apron controllers with a position. */
export function generatedSectors(controllers: readonly OnlineControllerRecord[]): AtcSector[] {
  const out: AtcSector[] = [];
  for (const c of controllers) {
    const { icao, type } = controllerType(c);
    if (type !== 'TWR' && type !== 'GND' && type !== 'APN') continue;
    const lat = finite(c.latitude), lon = finite(c.longitude);
    const callsign = String(c.callsign ?? '').trim();
    if (lat === null || lon === null || !callsign) continue;
    const range = finite(c.visual_range);
    const radius = range !== null && range > 0 ? range : FACILITY_STYLES[type].defaultRangeNm;
    const polygon = circle([lon, lat], radius, { steps: 36, units: 'nauticalmiles' }).geometry;
    out.push({ id: callsign, icao, facility: type, name: callsign, polygon, airportIcao: icao, source: 'generated' });
  }
  return out;
}

/**
 * Sectors with a controller online, each with the pilots it holds: published outlines, then
 * generated circles (an outline wins over a circle of the same id); a pilot counts for the most
 * local manned sector containing it.
 */
export function buildAtcSectors(
  rows: readonly RawSectorRow[],
  controllers: readonly OnlineControllerRecord[],
  pilots: readonly OnlinePilotRecord[],
): AtcSectorEntry[] {
  const byCallsign = new Map<string, OnlineControllerRecord>();
  for (const c of controllers) {
    const callsign = String(c.callsign ?? '').trim();
    if (callsign && !byCallsign.has(callsign)) byCallsign.set(callsign, c);
  }
  const seen = new Set<string>();
  const manned: { sector: AtcSector; controller: OnlineControllerRecord; rank: number; count: number; box: [number, number, number, number] }[] = [];
  for (const sector of [...publishedSectors(rows), ...generatedSectors(controllers)]) {
    const controller = byCallsign.get(sector.id);
    if (!controller || seen.has(sector.id)) continue;
    seen.add(sector.id);
    manned.push({ sector, controller, rank: facilityRank(sector.facility), count: 0, box: boundingBox(sector.polygon) });
  }
  for (const pilot of pilots) {
    const lat = finite(pilot.latitude), lon = finite(pilot.longitude);
    if (lat === null || lon === null) continue;
    let best: (typeof manned)[number] | null = null;
    for (const m of manned) {
      if (best && m.rank >= best.rank) continue;
      const [w, s, e, n] = m.box;
      if (lon < w || lon > e || lat < s || lat > n) continue;
      if (sectorContains(m.sector.polygon, lon, lat)) best = m;
    }
    if (best) best.count += 1;
  }
  return manned.map(({ sector, controller, count }) => ({ sector, controller, aircraftCount: count, loadLevel: loadLevelForCount(count) }));
}

function boundingBox(polygon: Polygon | MultiPolygon): [number, number, number, number] {
  let w = Infinity, s = Infinity, e = -Infinity, n = -Infinity;
  const rings = polygon.type === 'Polygon' ? [polygon.coordinates] : polygon.coordinates;
  for (const poly of rings) for (const ring of poly) for (const [x, y] of ring) {
    if (x < w) w = x;
    if (x > e) e = x;
    if (y < s) s = y;
    if (y > n) n = y;
  }
  return [w, s, e, n];
}
