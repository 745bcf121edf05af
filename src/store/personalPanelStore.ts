import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export interface PersonalPanelState extends PrimaryPanelVisibilityState {
  activeSection: string;
  setActiveSection: (section: string) => void;
  /**
   * The settings sections unfolded, null until the user folds or unfolds one (the sections'
   * own defaults hold until then). Kept here rather than in the panel's body, so a section
   * stays as the user left it when the body is mounted again.
   */
  openSettingsSections: readonly string[] | null;
  setOpenSettingsSections: (ids: readonly string[]) => void;
}

export const usePersonalPanelStore = create<PersonalPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
  activeSection: 'settings',
  setActiveSection: (activeSection) => set({ activeSection }),
  openSettingsSections: null,
  setOpenSettingsSections: (ids) => set({ openSettingsSections: ids }),
}));
