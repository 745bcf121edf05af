import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import type { AirportProcedures } from '../services/airport/normalizeAirportProcedures';
import type { FrequencyRecord, RunwayRecord } from '../services/api/services/airport';
import type { AirportRecord } from '../services/api/services/info';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type AirportPanelPage = 'search' | 'detail';

export const AIRPORT_DETAIL_TABS = ['info', 'runway', 'charts', 'weather', 'procedure', 'frequency', 'atis', 'report'] as const;
export type AirportDetailTab = (typeof AIRPORT_DETAIL_TABS)[number];

/** One resolved entry of the pilot's airport history. */
export interface AirportHistoryItem {
  historyId: string | number;
  airport: AirportRecord;
}

export interface AirportSectionLoading {
  runway: boolean;
  frequency: boolean;
  procedure: boolean;
  weather: boolean;
}

export type AirportProcedureData = AirportProcedures;

/** One assisted analysis shown beside a tab. */
export interface AssistedAnalysisState {
  open: boolean;
  done: boolean;
  sections: unknown[];
  error: string | null;
}

/** What the panel holds of one airport for the rest of the run. */
export interface AirportDetailEntry {
  airport: AirportRecord;
  runways: RunwayRecord[];
  frequencies: FrequencyRecord[];
  procedures: AirportProcedureData;
  proceduresLoaded: boolean;
  proceduresError: string | null;
  weather: null;
  sectionLoading: AirportSectionLoading;
  runwayAnalysis: AssistedAnalysisState;
  weatherAnalysis: AssistedAnalysisState;
  infoAnalysis: AssistedAnalysisState;
  atisExplainAnalysis: AssistedAnalysisState;
  atisGenerationResult: unknown;
  infoAssistReportDone: boolean;
  infoAssistReportSections: unknown[];
  infoAssistReportError: string | null;
  updatedAt: number;
}

const closedAnalysis = (): AssistedAnalysisState => ({ open: false, done: false, sections: [], error: null });

/** A fresh entry for an airport, with every list empty and nothing loading. */
export function defaultAirportDetailEntry(airport: AirportRecord): AirportDetailEntry {
  return {
    airport,
    runways: [],
    frequencies: [],
    procedures: { airport_icao: airport.airport_identifier, runways: {} },
    proceduresLoaded: false,
    proceduresError: null,
    weather: null,
    sectionLoading: { runway: false, frequency: false, procedure: false, weather: false },
    runwayAnalysis: closedAnalysis(),
    weatherAnalysis: closedAnalysis(),
    infoAnalysis: closedAnalysis(),
    atisExplainAnalysis: closedAnalysis(),
    atisGenerationResult: null,
    infoAssistReportDone: false,
    infoAssistReportSections: [],
    infoAssistReportError: null,
    updatedAt: Date.now(),
  };
}

interface AirportPanelData {
  page: AirportPanelPage;
  activeTab: AirportDetailTab;
  query: string;
  searching: boolean;
  /** The localised reason the last airport search failed; null after any other outcome. */
  searchError: string | null;
  loadingHistory: boolean;
  loadingDetail: boolean;
  searchResults: AirportRecord[];
  searchResultsKeyword: string;
  history: AirportHistoryItem[];
  selectedAirport: AirportRecord | null;
  detailCache: Record<string, AirportDetailEntry>;
  selectedHistoryIds: Array<string | number>;
}

export interface AirportPanelState extends PrimaryPanelVisibilityState, AirportPanelData {
  setPage: (page: AirportPanelPage) => void;
  setActiveTab: (tab: AirportDetailTab) => void;
  setQuery: (query: string) => void;
  setSearching: (searching: boolean) => void;
  setSearchError: (message: string | null) => void;
  setLoadingHistory: (loading: boolean) => void;
  setLoadingDetail: (loading: boolean) => void;
  setSearchResults: (results: AirportRecord[]) => void;
  setSearchResultsKeyword: (keyword: string) => void;
  setHistory: (history: AirportHistoryItem[]) => void;
  setSelectedAirport: (airport: AirportRecord | null) => void;
  setDetailCache: (cache: Record<string, AirportDetailEntry>) => void;
  setSelectedHistoryIds: (ids: Array<string | number>) => void;
  upsertDetailCache: (icao: string, entry: AirportDetailEntry) => void;
  resetSearchPanel: () => void;
}

const initialData = (): AirportPanelData => ({
  page: 'search',
  activeTab: 'info',
  query: '',
  searching: false,
  searchError: null,
  loadingHistory: false,
  loadingDetail: false,
  searchResults: [],
  searchResultsKeyword: '',
  history: [],
  selectedAirport: null,
  detailCache: {},
  selectedHistoryIds: [],
});

export const useAirportPanelStore = create<AirportPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
  ...initialData(),
  setPage: (page) => set({ page }),
  setActiveTab: (activeTab) => set({ activeTab }),
  setQuery: (query) => set({ query }),
  setSearching: (searching) => set({ searching }),
  setSearchError: (searchError) => set({ searchError }),
  setLoadingHistory: (loadingHistory) => set({ loadingHistory }),
  setLoadingDetail: (loadingDetail) => set({ loadingDetail }),
  setSearchResults: (searchResults) => set({ searchResults }),
  setSearchResultsKeyword: (searchResultsKeyword) => set({ searchResultsKeyword }),
  setHistory: (history) => set({ history }),
  setSelectedAirport: (selectedAirport) => set({ selectedAirport }),
  setDetailCache: (detailCache) => set({ detailCache }),
  setSelectedHistoryIds: (selectedHistoryIds) => set({ selectedHistoryIds }),
  upsertDetailCache: (icao, entry) => set((s) => ({ detailCache: { ...s.detailCache, [icao]: entry } })),
  resetSearchPanel: () => set(initialData()),
}));

registerSessionReset('airportPanel', () => useAirportPanelStore.getState().resetSearchPanel());
