import axios from 'axios';
import { useEffect, useMemo } from 'react';
import { tokenManager } from '../../services/api/auth/tokenManager';
import type { ApiEnvelope } from '../../services/api/core/apiEnvelope';
import { isApiHttpError } from '../../services/api/core/ApiHttpError';
import { mapSearchByLocation, searchText as searchTextRequest, type SearchResults } from '../../services/api/services/search';
import type { SearchCoord } from '../../services/search/searchItem';
import { mapSearchResults } from '../../services/search/searchMapper';
import { useSearchPanelStore } from '../../store/searchPanelStore';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';

export const SEARCH_DEBOUNCE_MS = 300;
export const MIN_SEARCH_LENGTH = 2;

export interface SearchPanelDataOps {
  searchText: (text: string) => Promise<void>;
  searchTextDebounced: (text: string) => void;
  searchByLocation: (center: SearchCoord, radiusNm?: number) => Promise<void>;
  /** Drops the pending timer and the request in flight. */
  cancel: () => void;
}

function failureMessage(error: unknown): string {
  if (isApiHttpError(error)) return error.message;
  return error instanceof Error && error.message ? error.message : String(error);
}

/**
 * The search operations of one caller. Each instance has its own pending
 * timer, its own request in flight and its own request counter, so a typed
 * search and a map search never cancel each other.
 */
export function createSearchPanelData(): SearchPanelDataOps {
  let timer: ReturnType<typeof setTimeout> | undefined;
  let controller: AbortController | null = null;
  let counter = 0;
  const store = () => useSearchPanelStore.getState();

  const cancel = () => {
    clearTimeout(timer);
    timer = undefined;
    controller?.abort();
    controller = null;
  };

  const run = async (request: (signal: AbortSignal) => Promise<ApiEnvelope<SearchResults | null>>): Promise<void> => {
    const n = ++counter;
    const startedIn = tokenManager.sessionEpoch.current();
    const own = new AbortController();
    controller = own;
    const isLatest = () => n === counter && tokenManager.sessionEpoch.isCurrent(startedIn);
    try {
      const reply = await request(own.signal);
      if (!isApiSuccess(reply)) throw new Error(reply.message);
      if (isLatest()) useSearchPanelStore.setState({ results: mapSearchResults(reply.data), loading: false, error: null });
    } catch (error) {
      if (axios.isCancel(error) || own.signal.aborted) return;
      // A failed search must not leave the previous query's results under the new text.
      if (isLatest()) useSearchPanelStore.setState({ results: [], loading: false, error: failureMessage(error) });
    } finally {
      if (controller === own) controller = null;
    }
  };

  const searchText = (text: string): Promise<void> => {
    cancel();
    const keyword = text.trim();
    store().setMapSearchCenter(null);
    if (keyword.length < MIN_SEARCH_LENGTH) {
      counter++;
      useSearchPanelStore.setState({ results: [], loading: false, error: null });
      return Promise.resolve();
    }
    useSearchPanelStore.setState({ mode: 'text', loading: true, error: null });
    return run((signal) => searchTextRequest({ keyword, type: 'all', limit: '30' }, { signal }));
  };

  const searchTextDebounced = (text: string): void => {
    cancel();
    counter++;
    useSearchPanelStore.setState({ mapSearchCenter: null, mode: 'text', loading: false });
    if (text.trim().length < MIN_SEARCH_LENGTH) {
      useSearchPanelStore.setState({ results: [], error: null });
      return;
    }
    timer = setTimeout(() => {
      timer = undefined;
      void searchText(text);
    }, SEARCH_DEBOUNCE_MS);
  };

  const searchByLocation = (center: SearchCoord, radiusNm?: number): Promise<void> => {
    cancel();
    const radius = radiusNm ?? store().radiusNm;
    useSearchPanelStore.setState({ radiusNm: radius, mode: 'coordinate', mapSearchCenter: center, loading: true, error: null });
    return run((signal) => mapSearchByLocation({ lat: center.lat, lon: center.lon, range: radius }, { signal }));
  };

  return { searchText, searchTextDebounced, searchByLocation, cancel };
}

/** Search operations bound to this component; its timer and request end with it. */
export function useSearchPanelData(): SearchPanelDataOps {
  const ops = useMemo(() => createSearchPanelData(), []);
  useEffect(() => () => ops.cancel(), [ops]);
  return ops;
}
