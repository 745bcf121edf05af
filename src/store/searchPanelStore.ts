import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type SearchPanelState = PrimaryPanelVisibilityState;

export const useSearchPanelStore = create<SearchPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
}));
