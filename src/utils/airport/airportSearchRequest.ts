import { searchText } from '../../services/api/services/search';
import type { AirportRecord } from '../../services/api/services/info';
import type { EpochCache } from '../cache/createEpochCache';
import { sortAirportsByQuery } from './airportSearchSort';

export const AIRPORT_SEARCH_DELAY_MS = 300;
export const AIRPORT_SEARCH_MIN_CHARS = 3;

export type DelayOutcome = 'elapsed' | 'cancelled';

/**
 * Orders the replies of one search box: a counter that every new request
 * advances, and at most one pending delay that a newer keystroke cancels.
 */
export interface SearchSequencer {
  invalidate(): void;
  schedule(ms: number): Promise<DelayOutcome>;
  next(): number;
  isLatest(n: number): boolean;
}

export function createSearchSequencer(): SearchSequencer {
  let counter = 0;
  let pending: { timer: ReturnType<typeof setTimeout>; settle: (outcome: DelayOutcome) => void } | null = null;

  const cancelPending = () => {
    if (!pending) return;
    clearTimeout(pending.timer);
    pending.settle('cancelled');
    pending = null;
  };

  return {
    invalidate() {
      counter += 1;
      cancelPending();
    },
    schedule(ms) {
      cancelPending();
      counter += 1;
      return new Promise<DelayOutcome>((resolve) => {
        const entry = {
          timer: setTimeout(() => {
            if (pending === entry) pending = null;
            resolve('elapsed');
          }, ms),
          settle: resolve,
        };
        pending = entry;
      });
    },
    next() {
      counter += 1;
      return counter;
    },
    isLatest(n) {
      return n === counter;
    },
  };
}

/** The store fields one airport search box writes. */
export interface AirportSearchBinding {
  getQuery(): string;
  setSearching(searching: boolean): void;
  setResults(results: AirportRecord[], keyword: string): void;
  /** A failed search: the results are cleared and the message is shown instead. */
  setFailed(message: string): void;
  /** Sign-out advances this counter; replies to a search begun before are dropped. */
  sessionEpoch?: Pick<EpochCache, 'current' | 'isCurrent'>;
}

export type AirportSearchFetch = (keyword: string) => Promise<AirportRecord[]>;

/** GET /search/text for airports only; a failed envelope throws its message. */
export const fetchAirportsByKeyword: AirportSearchFetch = async (keyword) => {
  const reply = await searchText({ keyword, type: 'airport', limit: '20' });
  if (reply.code !== 0 && reply.code !== 200) throw new Error(reply.message);
  return reply.data?.airports ?? [];
};

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : String(error);
}

/**
 * The airport-only search of one box: typing within the delay sends only the
 * last text, and a reply is kept only while it answers the newest request and
 * the box still shows the text it was asked for.
 */
export function createAirportSearch(
  binding: AirportSearchBinding,
  fetchAirports: AirportSearchFetch = fetchAirportsByKeyword,
  sequencer: SearchSequencer = createSearchSequencer(),
) {
  return async function searchAirports(typed: string): Promise<void> {
    const startedIn = binding.sessionEpoch?.current();
    const sameSession = () => startedIn === undefined || binding.sessionEpoch!.isCurrent(startedIn);
    const stillShown = (text: string) => sameSession() && binding.getQuery().trim() === text;
    const text = typed.trim();
    if (text.length < AIRPORT_SEARCH_MIN_CHARS) {
      sequencer.invalidate();
      binding.setResults([], '');
      binding.setSearching(false);
      return;
    }
    if ((await sequencer.schedule(AIRPORT_SEARCH_DELAY_MS)) === 'cancelled' || !stillShown(text)) return;
    const n = sequencer.next();
    binding.setSearching(true);
    try {
      const airports = await fetchAirports(text);
      if (sequencer.isLatest(n) && stillShown(text)) binding.setResults(sortAirportsByQuery(airports, text), text);
    } catch (error) {
      if (sequencer.isLatest(n) && stillShown(text)) binding.setFailed(messageOf(error));
    } finally {
      if (sequencer.isLatest(n) && sameSession()) binding.setSearching(false);
    }
  };
}
