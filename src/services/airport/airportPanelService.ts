import { useAirportPanelStore, defaultAirportDetailEntry, type AirportDetailEntry, type AirportHistoryItem } from '../../store/airportPanelStore';
import { createAirportSearch } from '../../utils/airport/airportSearchRequest';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';
import { tokenManager } from '../api/auth/tokenManager';
import type { ApiEnvelope } from '../api/core/apiEnvelope';
import { airportFrequencies, airportRunways } from '../api/services/airport';
import type { AirportRecord } from '../api/services/info';
import { searchText } from '../api/services/search';
import { userHistory, userHistoryAdd, userHistoryDelete, type HistoryEntry } from '../api/services/user';

const store = () => useAirportPanelStore.getState();

function icaoKey(airport: AirportRecord | null | undefined): string {
  return typeof airport?.airport_identifier === 'string' ? airport.airport_identifier.trim().toUpperCase() : '';
}

function listOf<T>(reply: ApiEnvelope<T[] | null>): T[] {
  if (!isApiSuccess(reply)) throw new Error(reply.message);
  return Array.isArray(reply.data) ? reply.data : [];
}

/** Merges a change into the airport's current entry; nothing when the entry has gone (sign-out). */
function patchEntry(icao: string, change: (entry: AirportDetailEntry) => Partial<AirportDetailEntry>): void {
  const current = store().detailCache[icao];
  if (!current) return;
  store().upsertDetailCache(icao, { ...current, ...change(current), updatedAt: Date.now() });
}

/**
 * Loads what is missing of an airport's runways and frequencies into its
 * detail entry. Once both lists hold data the airport is not asked again.
 */
export async function loadAirportDetail(airport: AirportRecord): Promise<void> {
  const icao = icaoKey(airport);
  if (!icao) return;
  const cached = store().detailCache[icao];
  if (cached && cached.runways.length > 0 && cached.frequencies.length > 0) return;

  const needRunways = !cached || cached.runways.length === 0;
  const needFrequencies = !cached || cached.frequencies.length === 0;
  const base = { ...defaultAirportDetailEntry(airport), ...cached };
  store().setLoadingDetail(true);
  store().upsertDetailCache(icao, {
    ...base,
    airport,
    sectionLoading: { ...base.sectionLoading, runway: needRunways, frequency: needFrequencies, procedure: false, weather: false },
    updatedAt: Date.now(),
  });

  const startedIn = tokenManager.sessionEpoch.current();
  const current = () => tokenManager.sessionEpoch.isCurrent(startedIn);
  const loads: Promise<unknown>[] = [];
  if (needRunways) {
    loads.push(
      airportRunways(icao).then(listOf).then(
        (runways) => current() && patchEntry(icao, (e) => ({ runways, sectionLoading: { ...e.sectionLoading, runway: false } })),
        () => current() && patchEntry(icao, (e) => ({ sectionLoading: { ...e.sectionLoading, runway: false } })),
      ),
    );
  }
  if (needFrequencies) {
    loads.push(
      airportFrequencies(icao).then(listOf).then(
        (frequencies) =>
          current() && patchEntry(icao, (e) => ({ frequencies, sectionLoading: { ...e.sectionLoading, frequency: false } })),
        () => current() && patchEntry(icao, (e) => ({ sectionLoading: { ...e.sectionLoading, frequency: false } })),
      ),
    );
  }
  await Promise.allSettled(loads);
  if (current()) store().setLoadingDetail(false);
}

/** Records a visit in the pilot's history; a failure is only logged. */
export async function addAirportToHistory(airport: AirportRecord): Promise<void> {
  if (airport.id === undefined || airport.id === null || airport.id === '') return;
  try {
    await userHistoryAdd(airport.id);
  } catch (error) {
    console.warn('[airportPanel] could not add the airport to the history', error);
  }
}

function sameId(a: unknown, b: unknown): boolean {
  return a !== undefined && a !== null && String(a).trim() !== '' && String(a).trim() === String(b).trim();
}

/**
 * A history entry's own airport record is usable when it names the airport and
 * carries a code. Airports outside the ICAO regions have no region code, so
 * their identifier stands in for it.
 */
function isAirportData(data: unknown): data is AirportRecord {
  if (typeof data !== 'object' || data === null) return false;
  const record = data as Record<string, unknown>;
  const hasCode = Boolean(record.icao_code) || (typeof record.airport_identifier === 'string' && record.airport_identifier.trim() !== '');
  return hasCode && Boolean(record.airport_name) && typeof record.airport_identifier === 'string';
}

export type AirportLookup = (itemId: string | number) => Promise<AirportRecord[]>;

const lookupAirportById: AirportLookup = async (itemId) => {
  const reply = await searchText({ keyword: String(itemId), type: 'airport', limit: '20' });
  if (!isApiSuccess(reply)) throw new Error(reply.message);
  return reply.data?.airports ?? [];
};

/**
 * Turns history replies into displayable entries. Entries that carry their
 * airport are used as they are; airport entries without it are looked up by
 * id, and dropped when no result has that id (another airport is never shown
 * in its place). Other item types are dropped. A later entry with the same
 * history id replaces the earlier one in the earlier one's position.
 */
export async function resolveAirportHistory(
  entries: readonly HistoryEntry[],
  lookup: AirportLookup = lookupAirportById,
): Promise<AirportHistoryItem[]> {
  const isAirportItem = (entry: HistoryEntry) => String(entry.item_type ?? '').toLowerCase() === 'airport';
  const historyIdOf = (entry: HistoryEntry) => entry.history_id ?? entry.id;

  const ready: AirportHistoryItem[] = [];
  const pending: Promise<AirportHistoryItem | null>[] = [];
  for (const entry of entries) {
    const historyId = historyIdOf(entry);
    if (historyId === undefined || historyId === null || !isAirportItem(entry)) continue;
    if (isAirportData(entry.data)) {
      ready.push({ historyId, airport: entry.data });
    } else if (!entry.data) {
      pending.push(
        lookup(entry.item_id).then(
          (airports) => {
            const airport = airports.find((candidate) => sameId(candidate.id, entry.item_id));
            return airport ? { historyId, airport } : null;
          },
          () => null,
        ),
      );
    }
  }
  const looked = (await Promise.all(pending)).filter((item): item is AirportHistoryItem => item !== null);

  const merged = new Map<string, AirportHistoryItem>();
  for (const item of [...ready, ...looked]) merged.set(String(item.historyId), item);
  return [...merged.values()];
}

/** Reads and resolves the pilot's history; a failure keeps the history shown. */
export async function loadHistory(): Promise<void> {
  const startedIn = tokenManager.sessionEpoch.current();
  const current = () => tokenManager.sessionEpoch.isCurrent(startedIn);
  store().setLoadingHistory(true);
  try {
    const reply = await userHistory();
    if (!isApiSuccess(reply)) throw new Error(reply.message);
    const history = await resolveAirportHistory(reply.data?.history ?? []);
    if (current()) store().setHistory(history);
  } catch (error) {
    console.warn('[airportPanel] could not load the history', error);
  } finally {
    if (current()) store().setLoadingHistory(false);
  }
}

/** Deletes history entries, clears the ticks and reloads; a failed delete is only logged. */
export async function deleteHistoryEntries(historyIds: ReadonlyArray<string | number>): Promise<void> {
  if (historyIds.length === 0) return;
  store().setSelectedHistoryIds([]);
  try {
    const reply = await userHistoryDelete([...historyIds]);
    if (!isApiSuccess(reply)) throw new Error(reply.message);
  } catch (error) {
    console.warn('[airportPanel] could not delete history entries', error);
    return;
  }
  await loadHistory();
}

/** The airport panel's own search box, bound to its store. */
export const searchAirports = createAirportSearch({
  getQuery: () => store().query,
  setSearching: (searching) => store().setSearching(searching),
  setResults: (results, keyword) => useAirportPanelStore.setState({ searchResults: results, searchResultsKeyword: keyword, searchError: null }),
  setFailed: (message) => useAirportPanelStore.setState({ searchResults: [], searchResultsKeyword: '', searchError: message }),
  sessionEpoch: tokenManager.sessionEpoch,
});

/** Shows an airport on the detail page, loads its details, then records the visit. */
export async function openAirport(airport: AirportRecord): Promise<void> {
  store().setSelectedAirport(airport);
  store().setPage('detail');
  await loadAirportDetail(airport);
  await addAirportToHistory(airport);
}
