import { create } from 'zustand';
import { createPrimaryPanelVisibility, type PrimaryPanelVisibilityState } from './primaryPanelStore';

export type AirportPanelState = PrimaryPanelVisibilityState;

export const useAirportPanelStore = create<AirportPanelState>()((set) => ({
  ...createPrimaryPanelVisibility(set),
}));
