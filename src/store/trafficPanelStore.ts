import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type TrafficPanelState = PrimaryPanelVisibilityState;

export const useTrafficPanelStore = create<TrafficPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
}));
