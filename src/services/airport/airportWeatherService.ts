import { createEpochCache } from '../../utils/cache/createEpochCache';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';
import { registerSessionReset } from '../api/auth/sessionLogout';
import type { ApiEnvelope } from '../api/core/apiEnvelope';
import { weatherMetar, weatherTaf, type MetarRecord, type TafRecord, type WeatherReply } from '../api/services/weather';
import { pickStationRecord, weatherKey } from './metarParser';

/** How long a product counts as fresh, and how often a watched airport is refreshed. */
export const WEATHER_REFRESH_MS = 900_000;

export interface WeatherSnapshot {
  metar: MetarRecord | null;
  taf: TafRecord | null;
  /** When the last fetch with at least one product succeeded (ms), or null. */
  updatedAt: number | null;
  loading: boolean;
  error: string | null;
}

type Listener = () => void;

interface StoredWeather {
  metar: MetarRecord | null;
  taf: TafRecord | null;
  updatedAt: number;
  /** When each product last arrived; a failed product keeps its older time. */
  metarAt: number | null;
  tafAt: number | null;
}

const EMPTY_SNAPSHOT: WeatherSnapshot = Object.freeze({ metar: null, taf: null, updatedAt: null, loading: false, error: null });

const epoch = createEpochCache();
const entries = new Map<string, StoredWeather>();
const loadingCodes = new Set<string>();
const errors = new Map<string, string>();
const listeners = new Map<string, Set<Listener>>();
const subscriberCounts = new Map<string, number>();
const refreshTimers = new Map<string, ReturnType<typeof setInterval>>();
const loadsInFlight = new Map<string, Promise<WeatherSnapshot>>();
const metarInFlight = new Map<string, Promise<MetarRecord | null>>();
const tafInFlight = new Map<string, Promise<TafRecord | null>>();
const snapshots = new Map<string, WeatherSnapshot>();

export function errorMessage(error: unknown): string {
  if (error instanceof Error && error.message) return error.message;
  return String(error);
}

function notify(code: string): void {
  for (const listener of [...(listeners.get(code) ?? [])]) listener();
}

export function getWeatherSnapshot(icao: string): WeatherSnapshot {
  const code = weatherKey(icao);
  if (!code) return EMPTY_SNAPSHOT;
  const entry = entries.get(code);
  const next: WeatherSnapshot = {
    metar: entry?.metar ?? null,
    taf: entry?.taf ?? null,
    updatedAt: entry?.updatedAt ?? null,
    loading: loadingCodes.has(code),
    error: errors.get(code) ?? null,
  };
  const last = snapshots.get(code);
  if (
    last &&
    last.metar === next.metar &&
    last.taf === next.taf &&
    last.updatedAt === next.updatedAt &&
    last.loading === next.loading &&
    last.error === next.error
  ) {
    return last;
  }
  snapshots.set(code, next);
  return next;
}

/** One request per code and product at a time: later callers share the one in flight. */
function sharedRequest<T extends { icaoId?: unknown }>(
  inFlight: Map<string, Promise<T | null>>,
  code: string,
  request: (icao: string) => Promise<ApiEnvelope<WeatherReply<T>>>,
): Promise<T | null> {
  const running = inFlight.get(code);
  if (running) return running;
  const promise = request(code)
    .then((reply) => {
      if (!isApiSuccess(reply)) throw new Error(reply.message || `code ${reply.code}`);
      return pickStationRecord(reply.data, code);
    })
    .finally(() => {
      if (inFlight.get(code) === promise) inFlight.delete(code);
    });
  inFlight.set(code, promise);
  return promise;
}

function isFresh(entry: StoredWeather | undefined, now: number): boolean {
  const fresh = (at: number | null) => at !== null && now - at < WEATHER_REFRESH_MS;
  return entry !== undefined && fresh(entry.metarAt) && fresh(entry.tafAt);
}

async function runLoad(code: string, startedIn: number): Promise<WeatherSnapshot> {
  const [metar, taf] = await Promise.allSettled([
    sharedRequest(metarInFlight, code, weatherMetar),
    sharedRequest(tafInFlight, code, weatherTaf),
  ]);
  // Signed out meanwhile: the reply belongs to the previous pilot.
  if (!epoch.isCurrent(startedIn)) return EMPTY_SNAPSHOT;

  if (metar.status === 'rejected' && taf.status === 'rejected') {
    errors.set(code, errorMessage(metar.reason));
    return getWeatherSnapshot(code);
  }
  const now = Date.now();
  const previous = entries.get(code);
  entries.set(code, {
    metar: metar.status === 'fulfilled' ? metar.value : (previous?.metar ?? null),
    taf: taf.status === 'fulfilled' ? taf.value : (previous?.taf ?? null),
    updatedAt: now,
    metarAt: metar.status === 'fulfilled' ? now : (previous?.metarAt ?? null),
    tafAt: taf.status === 'fulfilled' ? now : (previous?.tafAt ?? null),
  });
  if (metar.status === 'rejected') errors.set(code, errorMessage(metar.reason));
  else if (taf.status === 'rejected') errors.set(code, errorMessage(taf.reason));
  else errors.delete(code);
  return getWeatherSnapshot(code);
}

/**
 * Fetches METAR and TAF of an airport. Without `force`, an airport whose
 * products both arrived within the last 15 minutes is not asked again, and
 * a load already running is shared.
 */
export function loadWeather(icao: string, force = false): Promise<WeatherSnapshot> {
  const code = weatherKey(icao);
  if (!code) return Promise.resolve(EMPTY_SNAPSHOT);
  if (!force) {
    if (isFresh(entries.get(code), Date.now())) return Promise.resolve(getWeatherSnapshot(code));
    const running = loadsInFlight.get(code);
    if (running) return running;
  }
  const startedIn = epoch.current();
  loadingCodes.add(code);
  errors.delete(code);
  notify(code);

  const load: Promise<WeatherSnapshot> = runLoad(code, startedIn).finally(() => {
    if (!epoch.isCurrent(startedIn)) return;
    loadingCodes.delete(code);
    if (loadsInFlight.get(code) === load) loadsInFlight.delete(code);
    notify(code);
  });
  loadsInFlight.set(code, load);
  return load.then(() => (epoch.isCurrent(startedIn) ? getWeatherSnapshot(code) : EMPTY_SNAPSHOT));
}

export function refreshWeather(icao: string): Promise<WeatherSnapshot> {
  return loadWeather(icao, true);
}

/**
 * Watches an airport: the first watcher loads it and refreshes it every 15
 * minutes until the last one leaves. Returns the function that stops watching.
 */
export function subscribeWeather(icao: string, listener: Listener): () => void {
  const code = weatherKey(icao);
  if (!code) return () => undefined;
  const subscribedIn = epoch.current();
  let set = listeners.get(code);
  if (!set) listeners.set(code, (set = new Set()));
  set.add(listener);
  const count = (subscriberCounts.get(code) ?? 0) + 1;
  subscriberCounts.set(code, count);
  if (count === 1) {
    refreshTimers.set(code, setInterval(() => void loadWeather(code, true), WEATHER_REFRESH_MS));
    void loadWeather(code, false);
  }

  let active = true;
  return () => {
    if (!active) return;
    active = false;
    // After a sign-out the counts and timers belong to the next pilot's views.
    if (!epoch.isCurrent(subscribedIn)) return;
    listeners.get(code)?.delete(listener);
    const left = (subscriberCounts.get(code) ?? 1) - 1;
    if (left > 0) {
      subscriberCounts.set(code, left);
      return;
    }
    subscriberCounts.delete(code);
    clearInterval(refreshTimers.get(code));
    refreshTimers.delete(code);
  };
}

/** Sign-out: stops every refresh and forgets every airport; loads still running write nothing. */
export function resetWeatherCache(): void {
  epoch.invalidate();
  for (const timer of refreshTimers.values()) clearInterval(timer);
  for (const map of [entries, errors, listeners, subscriberCounts, refreshTimers, loadsInFlight, metarInFlight, tafInFlight, snapshots]) {
    map.clear();
  }
  loadingCodes.clear();
}

registerSessionReset('airportWeather', resetWeatherCache);
