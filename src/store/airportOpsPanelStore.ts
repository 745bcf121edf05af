import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type AirportOpsPanelState = PrimaryPanelVisibilityState;

export const useAirportOpsPanelStore = create<AirportOpsPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
}));
