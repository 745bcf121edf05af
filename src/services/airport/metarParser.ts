import { finiteNumber } from '../../utils/format/finiteNumber';
import type { MetarRecord, WeatherReply } from '../api/services/weather';

/** The key every weather cache uses for an airport: the ICAO code trimmed and in upper case. */
export function weatherKey(icao: unknown): string {
  return typeof icao === 'string' ? icao.trim().toUpperCase() : '';
}

/** The record of the requested station in a reply (a list or one record); else the first; else null. */
export function pickStationRecord<T extends { icaoId?: unknown }>(reply: WeatherReply<T> | undefined, icao: string): T | null {
  if (reply == null) return null;
  const records = (Array.isArray(reply) ? reply : [reply]).filter(
    (record): record is T => typeof record === 'object' && record !== null,
  );
  const wanted = weatherKey(icao);
  return records.find((record) => weatherKey(record.icaoId) === wanted) ?? records[0] ?? null;
}


export interface MetarWind {
  /** Degrees true; null for VRB or an unreadable value. */
  direction: number | null;
  /** Knots; null when absent or unreadable. */
  speed: number | null;
}

export function readMetarWind(metar: Pick<MetarRecord, 'wdir' | 'wspd'> | null | undefined): MetarWind {
  if (!metar) return { direction: null, speed: null };
  const wdir = metar.wdir;
  const direction = typeof wdir === 'string' && wdir.trim().toUpperCase() === 'VRB' ? null : finiteNumber(wdir);
  return { direction, speed: finiteNumber(metar.wspd) };
}
