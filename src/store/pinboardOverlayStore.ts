import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';

export interface PinboardOverlayState {
  open: boolean;
  query: string;
  /** Per airport; an airport without an entry is open. */
  expandedAirports: Record<string, boolean>;
  show: () => void;
  close: () => void;
  setQuery: (query: string) => void;
  toggleAirport: (airport: string) => void;
  setAirportExpanded: (airport: string, expanded: boolean) => void;
  resetView: () => void;
}

export const usePinboardOverlayStore = create<PinboardOverlayState>()((set) => ({
  open: false,
  query: '',
  expandedAirports: {},
  show: () => set({ open: true }),
  close: () => set({ open: false }),
  setQuery: (query) => set({ query }),
  toggleAirport: (airport) =>
    set((s) => ({ expandedAirports: { ...s.expandedAirports, [airport]: !(s.expandedAirports[airport] ?? true) } })),
  setAirportExpanded: (airport, expanded) => set((s) => ({ expandedAirports: { ...s.expandedAirports, [airport]: expanded } })),
  resetView: () => set({ open: false, query: '', expandedAirports: {} }),
}));

registerSessionReset('pinboardOverlay', () => usePinboardOverlayStore.getState().resetView());
