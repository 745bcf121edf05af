import { dispatchAppEvent } from '../../services/events/appCustomEvents';
import type { SearchItem } from '../../services/search/searchItem';
import { useSearchPanelStore } from '../../store/searchPanelStore';

export function closeSearchPanel(): void {
  useSearchPanelStore.setState({ desktopOpen: false, mobileOpen: false, mobileFullScreen: false });
}

export function isSearchPanelOpen(): boolean {
  const s = useSearchPanelStore.getState();
  return s.desktopOpen || s.mobileOpen;
}

/** Shows an item in detail; a pilot also gets its pop-up on the map. */
export function openSearchItem(item: SearchItem): void {
  useSearchPanelStore.getState().setSelectedResult(item);
  if (item.type === 'pilot') dispatchAppEvent('ts-open-pilot-popup', { callsign: item.title });
}

export function locatePilot(item: SearchItem): void {
  dispatchAppEvent('ts-open-pilot-popup', { callsign: item.title });
}

/** Hands a controller to the ATC view and gets out of its way. */
export function viewControllerSector(item: SearchItem): void {
  dispatchAppEvent('ts-atc-sector-click', { sectorId: item.title });
  closeSearchPanel();
}
