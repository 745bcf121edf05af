import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import type { SearchCoord, SearchItem } from '../services/search/searchItem';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type SearchMode = 'text' | 'coordinate';
export type SearchTab = 'all' | 'online' | 'airport' | 'vor' | 'ndb' | 'airway' | 'waypoint';

export const SEARCH_TABS: readonly SearchTab[] = ['all', 'online', 'airport', 'vor', 'ndb', 'airway', 'waypoint'];

export const DEFAULT_SEARCH_RADIUS_NM = 25;

/** The assisted analysis of one AIRMET/SIGMET area, kept while the pilot is signed in. */
export interface AirsigmetAnalysisEntry {
  status: 'idle' | 'loading' | 'done' | 'error';
  text?: string;
  error?: string;
}

export interface SearchPanelData {
  loading: boolean;
  mode: SearchMode;
  query: string;
  activeTab: SearchTab;
  radiusNm: number;
  mapSearchCenter: SearchCoord | null;
  results: SearchItem[];
  selectedResult: SearchItem | null;
  /** The message of the last failed database search, shown in place of its results. */
  error: string | null;
  airsigmetAnalysisCache: ReadonlyMap<string, AirsigmetAnalysisEntry>;
}

export interface SearchPanelState extends PrimaryPanelVisibilityState, SearchPanelData {
  setLoading: (loading: boolean) => void;
  setMode: (mode: SearchMode) => void;
  setQuery: (query: string) => void;
  setActiveTab: (tab: SearchTab) => void;
  setRadiusNm: (radiusNm: number) => void;
  setMapSearchCenter: (center: SearchCoord | null) => void;
  setResults: (results: SearchItem[]) => void;
  setSelectedResult: (item: SearchItem | null) => void;
  setError: (error: string | null) => void;
  upsertAirsigmetAnalysisCache: (key: string, entry: AirsigmetAnalysisEntry) => void;
  reset: () => void;
}

function initialData(): SearchPanelData {
  return {
    loading: false,
    mode: 'text',
    query: '',
    activeTab: 'all',
    radiusNm: DEFAULT_SEARCH_RADIUS_NM,
    mapSearchCenter: null,
    results: [],
    selectedResult: null,
    error: null,
    airsigmetAnalysisCache: new Map(),
  };
}

export const useSearchPanelStore = create<SearchPanelState>()((set, get) => ({
  ...createPrimaryPanelVisibility(set),
  ...initialData(),
  setLoading: (loading) => set({ loading }),
  setMode: (mode) => set({ mode }),
  setQuery: (query) => set({ query }),
  setActiveTab: (activeTab) => set({ activeTab }),
  setRadiusNm: (radiusNm) => set({ radiusNm }),
  setMapSearchCenter: (mapSearchCenter) => set({ mapSearchCenter }),
  setResults: (results) => set({ results }),
  setSelectedResult: (selectedResult) => set({ selectedResult }),
  setError: (error) => set({ error }),
  upsertAirsigmetAnalysisCache: (key, entry) => {
    const next = new Map(get().airsigmetAnalysisCache);
    next.set(key, entry);
    set({ airsigmetAnalysisCache: next });
  },
  reset: () => {
    get().resetPrimaryPanelVisibility();
    set(initialData());
  },
}));

registerSessionReset('searchPanel', () => useSearchPanelStore.getState().reset());
