import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export interface PersonalPanelState extends PrimaryPanelVisibilityState {
  activeSection: string;
  setActiveSection: (section: string) => void;
}

export const usePersonalPanelStore = create<PersonalPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
  activeSection: 'settings',
  setActiveSection: (activeSection) => set({ activeSection }),
}));
