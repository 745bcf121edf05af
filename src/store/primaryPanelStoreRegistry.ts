import type { PrimaryPanelId } from '../configs/ui/primaryPanelRegistry';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import { useAirportOpsPanelStore } from './airportOpsPanelStore';
import { useAirportPanelStore } from './airportPanelStore';
import { useDispatchPanelStore } from './dispatchPanelStore';
import { usePersonalPanelStore } from './personalPanelStore';
import type { PrimaryPanelStoreApi } from './primaryPanelStore';
import { useSearchPanelStore } from './searchPanelStore';
import { useTrafficPanelStore } from './trafficPanelStore';

/** The store that owns each panel's visibility; traffic and ownship share one. */
export const primaryPanelStoreRegistry: Readonly<Record<PrimaryPanelId, PrimaryPanelStoreApi>> = {
  airports: useAirportPanelStore,
  search: useSearchPanelStore,
  dispatch: useDispatchPanelStore,
  'airport-ops': useAirportOpsPanelStore,
  traffic: useTrafficPanelStore,
  ownship: useTrafficPanelStore,
  personal: usePersonalPanelStore,
};

export function getPrimaryPanelStore(panelId: PrimaryPanelId): PrimaryPanelStoreApi {
  return primaryPanelStoreRegistry[panelId];
}

/** Each distinct store once, for operations that touch every panel. */
export const distinctPrimaryPanelStores: readonly PrimaryPanelStoreApi[] = [...new Set(Object.values(primaryPanelStoreRegistry))];

registerSessionReset('primaryPanels', () => {
  for (const store of distinctPrimaryPanelStores) store.getState().resetPrimaryPanelVisibility();
  usePersonalPanelStore.getState().setActiveSection('settings');
});
