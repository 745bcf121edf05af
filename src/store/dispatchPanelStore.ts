import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type DispatchPanelState = PrimaryPanelVisibilityState;

export const useDispatchPanelStore = create<DispatchPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
}));
