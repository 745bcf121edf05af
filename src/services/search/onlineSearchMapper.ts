import { facilityName, ratingName, type OnlineControllerRecord, type OnlinePilotRecord } from '../atc/types';
import { compareInUiLocale } from '../../utils/format/localeCollator';
import { EARTH_RADIUS_M, greatCircleMetres, METRES_PER_NM } from '../../utils/geo/greatCircle';
import { coordOf, SEARCH_ITEM_COLOR_CLASS, textOf, type SearchCoord, type SearchItem } from './searchItem';

/** Online hits shown at most, in either mode. */
export const ONLINE_RESULT_LIMIT = 15;

/** Search distances use a sphere of 6,371,000 m (mean diameter 12,742,000 m). */
const SEARCH_EARTH_RADIUS_M = 6_371_000;

export function searchDistanceNm(a: SearchCoord, b: SearchCoord): number {
  const metres = greatCircleMetres([a.lon, a.lat], [b.lon, b.lat]) * (SEARCH_EARTH_RADIUS_M / EARTH_RADIUS_M);
  return metres / METRES_PER_NM;
}

export { facilityName, ratingName };

function finite(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/** "FL" and hundreds of feet; empty when the altitude is unknown. */
export function flightLevelText(altitudeFt: unknown): string {
  const n = typeof altitudeFt === 'string' && altitudeFt.trim() !== '' ? Number(altitudeFt) : altitudeFt;
  return typeof n === 'number' && Number.isFinite(n) ? `FL${Math.round(n / 100)}` : '';
}

function networkId(cid: unknown): string {
  return textOf(cid);
}

function joinParts(parts: readonly string[]): string {
  return parts.filter((p) => p !== '').join(' · ');
}

function distanceText(distanceNm: number | undefined): string {
  return distanceNm === undefined ? '' : `${distanceNm.toFixed(1)} NM`;
}

export function pilotItem(pilot: OnlinePilotRecord, distanceNm?: number): SearchItem {
  const callsign = textOf(pilot.callsign);
  const plan = pilot.flight_plan ?? null;
  const departure = textOf(plan?.departure);
  const arrival = textOf(plan?.arrival);
  const aircraft = textOf(plan?.aircraft);
  let subtitle: string;
  if (departure || arrival) subtitle = joinParts([`${departure || '----'} → ${arrival || '----'}`, aircraft]);
  else subtitle = aircraft || textOf(pilot.name);
  const cid = networkId(pilot.cid);
  const groundspeed = finite(pilot.groundspeed);
  return {
    id: `pilot:${cid || 'unknown'}:${callsign}`,
    type: 'pilot',
    title: callsign,
    subtitle,
    description: joinParts([
      distanceText(distanceNm),
      flightLevelText(pilot.altitude),
      groundspeed === null ? '' : `${Math.round(groundspeed)} kt`,
      textOf(pilot.name),
      cid ? `CID ${cid}` : '',
    ]),
    colorClassName: SEARCH_ITEM_COLOR_CLASS.pilot,
    coord: coordOf(pilot.latitude, pilot.longitude),
    raw: pilot,
  };
}

export function controllerItem(controller: OnlineControllerRecord, distanceNm?: number): SearchItem {
  const callsign = textOf(controller.callsign);
  const cid = networkId(controller.cid);
  return {
    id: `controller:${cid || 'unknown'}:${callsign}`,
    type: 'controller',
    title: callsign,
    subtitle: joinParts([facilityName(controller.facility), textOf(controller.frequency)]),
    description: joinParts([distanceText(distanceNm), textOf(controller.name), ratingName(controller.rating)]),
    colorClassName: SEARCH_ITEM_COLOR_CLASS.controller,
    coord: coordOf(controller.latitude, controller.longitude),
    raw: controller,
  };
}

function candidateTexts(values: readonly unknown[]): string[] {
  const out: string[] = [];
  for (const v of values) {
    if (typeof v !== 'string') continue;
    const s = v.trim().toUpperCase();
    if (s) out.push(s);
  }
  return out;
}

/** Candidates per record; feed snapshots are replaced, not changed, so they are computed once per keystroke run. */
const candidateCache = new WeakMap<object, string[]>();

function pilotCandidates(p: OnlinePilotRecord): string[] {
  let cached = candidateCache.get(p);
  if (!cached) {
    const plan = p.flight_plan ?? undefined;
    cached = candidateTexts([p.callsign, p.cid, p.name, plan?.departure, plan?.arrival, plan?.alternate, plan?.aircraft, plan?.route]);
    candidateCache.set(p, cached);
  }
  return cached;
}

function controllerCandidates(c: OnlineControllerRecord): string[] {
  let cached = candidateCache.get(c);
  if (!cached) {
    const callsign = typeof c.callsign === 'string' ? c.callsign : undefined;
    const prefix = callsign?.includes('_') ? callsign.slice(0, callsign.indexOf('_')) : undefined;
    cached = candidateTexts([c.callsign, c.cid, c.name, c.frequency, facilityName(c.facility), prefix]);
    candidateCache.set(c, cached);
  }
  return cached;
}

/** 0 equal, 1 prefix, 2 contains (best over the candidates); null when none matches. */
function tokenScore(candidates: readonly string[], token: string): number | null {
  let best: number | null = null;
  for (const c of candidates) {
    if (c === token) return 0;
    if (c.startsWith(token)) best = 1;
    else if (best === null && c.includes(token)) best = 2;
  }
  return best;
}

/** Sum of token scores, or null when some token matches nothing. */
export function onlineMatchScore(candidates: readonly string[], tokens: readonly string[]): number | null {
  let total = 0;
  for (const token of tokens) {
    const s = tokenScore(candidates, token);
    if (s === null) return null;
    total += s;
  }
  return total;
}

export function queryTokens(query: string): string[] {
  return query.split(/\s+/).filter((t) => t !== '').map((t) => t.toUpperCase());
}

interface Ranked {
  key: number;
  title: string;
  build: () => SearchItem;
}

function rankedBefore(a: Ranked, b: Ranked): boolean {
  return a.key < b.key || (a.key === b.key && compareInUiLocale(a.title, b.title) < 0);
}

/**
 * Keeps the best ONLINE_RESULT_LIMIT entries in order while scanning, so a
 * query that matches thousands of pilots neither sorts nor builds them all.
 */
class TopRanked {
  private readonly best: Ranked[] = [];

  offer(entry: Ranked): void {
    const best = this.best;
    if (best.length === ONLINE_RESULT_LIMIT && !rankedBefore(entry, best[best.length - 1])) return;
    let i = best.length;
    while (i > 0 && rankedBefore(entry, best[i - 1])) i--;
    best.splice(i, 0, entry);
    if (best.length > ONLINE_RESULT_LIMIT) best.pop();
  }

  items(): SearchItem[] {
    return this.best.map((r) => r.build());
  }
}

export interface OnlineRecords {
  pilots: readonly OnlinePilotRecord[];
  controllers: readonly OnlineControllerRecord[];
}

/** Pilots and controllers matching a typed query, best first. */
export function matchOnlineByText({ pilots, controllers }: OnlineRecords, query: string): SearchItem[] {
  const tokens = queryTokens(query);
  if (tokens.length === 0) return [];
  const top = new TopRanked();
  for (const p of pilots) {
    const title = textOf(p.callsign);
    if (!title) continue;
    const score = onlineMatchScore(pilotCandidates(p), tokens);
    if (score !== null) top.offer({ key: score, title, build: () => pilotItem(p) });
  }
  for (const c of controllers) {
    const title = textOf(c.callsign);
    if (!title) continue;
    const score = onlineMatchScore(controllerCandidates(c), tokens);
    if (score !== null) top.offer({ key: score, title, build: () => controllerItem(c) });
  }
  return top.items();
}

/** Pilots and controllers within `radiusNm` of `center`, nearest first. */
export function matchOnlineByLocation({ pilots, controllers }: OnlineRecords, center: SearchCoord, radiusNm: number): SearchItem[] {
  if (!(Number.isFinite(radiusNm) && radiusNm > 0)) return [];
  const top = new TopRanked();
  const near = (record: { callsign?: unknown; latitude?: unknown; longitude?: unknown }): number | null => {
    if (!textOf(record.callsign)) return null;
    const lat = finite(record.latitude);
    const lon = finite(record.longitude);
    if (lat === null || lon === null) return null;
    const d = searchDistanceNm(center, { lat, lon });
    return d <= radiusNm ? d : null;
  };
  for (const p of pilots) {
    const d = near(p);
    if (d !== null) top.offer({ key: d, title: textOf(p.callsign), build: () => pilotItem(p, d) });
  }
  for (const c of controllers) {
    const d = near(c);
    if (d !== null) top.offer({ key: d, title: textOf(c.callsign), build: () => controllerItem(c, d) });
  }
  return top.items();
}
