import type { ComponentType } from 'react';
import type { PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { SearchPanelRoot } from '../search/SearchPanelRoot';
import { AirportPanelRoot } from '../airports/AirportPanelRoot';
import { SettingsView } from '../personal/SettingsView';
import { TrafficPanelRoot } from '../ownship/TrafficPanelRoot';

/**
 * The body of each primary panel. A panel without an entry opens with a
 * plain "not available yet" line.
 */
export const primaryPanelContents: Partial<Record<PrimaryPanelId, ComponentType>> = {
  airports: AirportPanelRoot,
  search: SearchPanelRoot,
  personal: SettingsView,
  traffic: TrafficPanelRoot,
  ownship: TrafficPanelRoot,
};
