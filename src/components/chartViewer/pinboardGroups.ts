import type { PinnedChart } from '../../types/charts';
import { compareInUiLocale } from '../../utils/format/localeCollator';

export const UNKNOWN_AIRPORT = 'UNKN';

export interface PinboardGroup {
  airport: string;
  charts: PinnedChart[];
}

/** Pinned charts whose name holds the query, by airport in locale order, each by name ignoring case. */
export function pinboardGroups(pins: readonly PinnedChart[], query: string): PinboardGroup[] {
  const needle = query.trim().toUpperCase();
  const byAirport = new Map<string, PinnedChart[]>();
  for (const pin of pins) {
    if (needle && !pin.name.toUpperCase().includes(needle)) continue;
    const airport = pin.airport_icao || UNKNOWN_AIRPORT;
    const list = byAirport.get(airport);
    if (list) list.push(pin);
    else byAirport.set(airport, [pin]);
  }
  return [...byAirport.keys()].sort(compareInUiLocale).map((airport) => ({
    airport,
    charts: byAirport.get(airport)!.sort((a, b) => a.name.toLowerCase().localeCompare(b.name.toLowerCase())),
  }));
}
