import type { AirportRecord } from '../../services/api/services/info';
import { compareInUiLocale } from '../format/localeCollator';

export type AirportMatchTier = 'exact-ident' | 'prefix-ident' | 'substring-ident' | 'iata' | 'name' | 'other';

const TIER_RANK: Record<AirportMatchTier, number> = {
  'exact-ident': 0,
  'prefix-ident': 1,
  'substring-ident': 2,
  iata: 3,
  name: 4,
  other: 5,
};

export interface AirportMatch {
  tier: AirportMatchTier;
  rank: number;
  subRank: number;
}

function upperText(value: unknown): string {
  return typeof value === 'string' ? value.trim().toUpperCase() : '';
}

function distinctCodes(values: unknown[]): string[] {
  return [...new Set(values.map(upperText).filter((v) => v !== ''))];
}

function match(tier: AirportMatchTier, subRank: number): AirportMatch {
  return { tier, rank: TIER_RANK[tier], subRank };
}

/** How well one airport answers the query (already trimmed and upper-cased). */
export function rankAirport(airport: AirportRecord, q: string): AirportMatch {
  if (!q) return match('other', 0);
  const identifiers = distinctCodes([airport.airport_identifier, airport.icao_code]);
  if (identifiers.includes(q)) return match('exact-ident', 0);

  const prefixed = identifiers.filter((id) => id.startsWith(q));
  if (prefixed.length > 0) return match('prefix-ident', Math.min(...prefixed.map((id) => id.length)));

  const positions = identifiers.map((id) => id.indexOf(q)).filter((p) => p >= 0);
  if (positions.length > 0) return match('substring-ident', Math.min(...positions));

  const iataCodes = distinctCodes([airport.iata_ata_designator, airport.airport_identifier_3letter]);
  if (iataCodes.includes(q)) return match('iata', 0);
  if (iataCodes.some((code) => code.startsWith(q))) return match('iata', 1);
  const containing = iataCodes.find((code) => code.includes(q));
  if (containing !== undefined) return match('iata', 2 + containing.indexOf(q));

  const namePosition = upperText(airport.airport_name).indexOf(q);
  if (namePosition >= 0) return match('name', namePosition);
  return match('other', 0);
}

function tiebreakKey(airport: AirportRecord): string {
  return upperText(airport.airport_identifier) || distinctCodes([airport.icao_code])[0] || '';
}

/** The airports ranked against the typed text: a sorted copy, stable for equal keys. */
export function sortAirportsByQuery<T extends AirportRecord>(airports: readonly T[], query: string): T[] {
  const q = query.trim().toUpperCase();
  const keyed = airports.map((airport) => ({ airport, match: rankAirport(airport, q), key: tiebreakKey(airport) }));
  keyed.sort(
    (a, b) =>
      a.match.rank - b.match.rank || a.match.subRank - b.match.subRank || compareInUiLocale(a.key, b.key),
  );
  return keyed.map((entry) => entry.airport);
}
