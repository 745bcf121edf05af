import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import type { AtcSectorEntry, OnlineControllerRecord } from '../services/atc/types';
import type { NavdataVersion } from '../services/navdata/navdataIdb';

export interface AtcState {
  sectors: AtcSectorEntry[];
  controllers: OnlineControllerRecord[];
  selectedSectorId: string | null;
  activeTab: 'atc' | 'ownship';
  atcViewTab: 'list' | 'detail';
  navdataVersion: NavdataVersion | null;
  setSectors: (sectors: AtcSectorEntry[]) => void;
  setControllers: (controllers: OnlineControllerRecord[] | null) => void;
  setSelectedSectorId: (id: string | null) => void;
  setActiveTab: (tab: 'atc' | 'ownship') => void;
  setAtcViewTab: (tab: 'list' | 'detail') => void;
  setNavdataVersion: (version: NavdataVersion | null) => void;
  resetAtc: () => void;
}

export const useAtcStore = create<AtcState>()((set) => ({
  sectors: [],
  controllers: [],
  selectedSectorId: null,
  activeTab: 'atc',
  atcViewTab: 'list',
  navdataVersion: null,
  setSectors: (sectors) => set({ sectors }),
  setControllers: (controllers) => set({ controllers: controllers ?? [] }),
  setSelectedSectorId: (selectedSectorId) => set({ selectedSectorId, atcViewTab: selectedSectorId ? 'detail' : 'list' }),
  setActiveTab: (activeTab) => set({ activeTab }),
  setAtcViewTab: (atcViewTab) => set({ atcViewTab }),
  setNavdataVersion: (navdataVersion) => set({ navdataVersion }),
  resetAtc: () => set({ sectors: [], controllers: [], selectedSectorId: null, atcViewTab: 'list' }),
}));

registerSessionReset('atc', () => useAtcStore.getState().resetAtc());
