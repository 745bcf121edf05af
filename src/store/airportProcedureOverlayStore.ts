import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import type { ProcedureKind } from '../services/airport/normalizeAirportProcedures';

interface OverlayData {
  active: boolean;
  airportIcao: string | null;
  kind: ProcedureKind;
  runwayKey: string | null;
  selectedProcedureId: string | null;
}

export interface AirportProcedureOverlayState extends OverlayData {
  setActive: (active: boolean) => void;
  setAirportIcao: (icao: string | null) => void;
  setKind: (kind: ProcedureKind) => void;
  setRunwayKey: (key: string | null) => void;
  setSelectedProcedureId: (id: string | null) => void;
  /** Selects the procedure, or clears the selection when it is the selected one. */
  toggleSelectedProcedureId: (id: string) => void;
  reset: () => void;
}

const initial = (): OverlayData => ({ active: false, airportIcao: null, kind: 'SID', runwayKey: null, selectedProcedureId: null });

export const useAirportProcedureOverlayStore = create<AirportProcedureOverlayState>()((set) => ({
  ...initial(),
  setActive: (active) => set({ active }),
  setAirportIcao: (airportIcao) => set({ airportIcao }),
  setKind: (kind) => set({ kind }),
  setRunwayKey: (runwayKey) => set({ runwayKey }),
  setSelectedProcedureId: (selectedProcedureId) => set({ selectedProcedureId }),
  toggleSelectedProcedureId: (id) => set((s) => ({ selectedProcedureId: s.selectedProcedureId === id ? null : id })),
  reset: () => set(initial()),
}));

registerSessionReset('airportProcedureOverlay', () => useAirportProcedureOverlayStore.getState().reset());
