import { useEffect } from 'react';
import { useSearchPanelData } from '../../hooks/search/useSearchPanelData';
import { subscribeAppEvent } from '../../services/events/appCustomEvents';
import { isSearchItem, MAP_OPENED_AIRSIGMET_COLOR_CLASS } from '../../services/search/searchItem';
import { useSearchPanelStore } from '../../store/searchPanelStore';
import { closeSearchPanel, isSearchPanelOpen } from './searchPanelActions';

/**
 * The search panel's part in the page-wide events, mounted for the whole run
 * so that a map search reaches it even while the panel's sheet is unmounted.
 * Holds its own search instance: a map search never cancels a typed one.
 */
export function SearchPanelEvents() {
  const { searchByLocation, cancel } = useSearchPanelData();

  useEffect(() => {
    const stops = [
      subscribeAppEvent('ts-map-context-search', (detail) => {
        if (!detail || !Number.isFinite(detail.lat) || !Number.isFinite(detail.lon)) return;
        useSearchPanelStore.getState().setSelectedResult(null);
        void searchByLocation({ lat: detail.lat, lon: detail.lon }, detail.radiusNm);
      }),
      subscribeAppEvent('ts-map-context-search-dismiss', () => {
        const s = useSearchPanelStore.getState();
        if (s.mode === 'coordinate' && s.mapSearchCenter && isSearchPanelOpen()) closeSearchPanel();
      }),
      subscribeAppEvent('ts-map-open-search-item', (item) => {
        if (!isSearchItem(item)) return;
        const shown = item.type === 'airsigmet' ? { ...item, colorClassName: MAP_OPENED_AIRSIGMET_COLOR_CLASS } : item;
        useSearchPanelStore.getState().setSelectedResult(shown);
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [searchByLocation]);

  useEffect(
    () =>
      useSearchPanelStore.subscribe((state, prev) => {
        const wasOpen = prev.desktopOpen || prev.mobileOpen;
        if (!wasOpen || state.desktopOpen || state.mobileOpen) return;
        // Opening a panel closes all of them first; only a close that lasts clears the panel.
        queueMicrotask(() => {
          if (isSearchPanelOpen()) return;
          cancel();
          useSearchPanelStore.setState({ mapSearchCenter: null, results: [], selectedResult: null, loading: false });
        });
      }),
    [cancel],
  );

  return null;
}
