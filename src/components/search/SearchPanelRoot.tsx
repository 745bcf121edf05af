import { useEffect, useMemo } from 'react';
import { useIsTabletUp } from '../../hooks/shell/useMediaQuery';
import { useOnlineSearchItems } from '../../hooks/search/useOnlineSearchItems';
import { useSearchPanelData } from '../../hooks/search/useSearchPanelData';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useSearchPanelStore } from '../../store/searchPanelStore';
import { openAirportFromSearch } from './searchAirportHandOver';
import { itemsForTab, SearchPanelView } from './SearchPanelView';
import { locatePilot, openSearchItem, viewControllerSector } from './searchPanelActions';

/** The search panel body, wired to its store, the typed search and the online traffic. */
export function SearchPanelRoot() {
  const { searchTextDebounced, cancel } = useSearchPanelData();
  const open = useSearchPanelStore((state) => state.desktopOpen || state.mobileOpen);
  useEffect(() => {
    if (!open) cancel();
  }, [open, cancel]);
  const isTabletUp = useIsTabletUp();
  const online = useOnlineSearchItems();
  const trafficEnabled = useEnrouteMapStore((s) => s.trafficEnabled);
  const s = useSearchPanelStore();
  const items = useMemo(() => itemsForTab(s.activeTab, online, s.results), [s.activeTab, online, s.results]);

  return (
    <SearchPanelView
      query={s.query}
      mode={s.mode}
      activeTab={s.activeTab}
      loading={s.loading}
      error={s.error}
      center={s.mapSearchCenter}
      radiusNm={s.radiusNm}
      trafficEnabled={trafficEnabled}
      items={items}
      selected={s.selectedResult}
      onQueryChange={(text) => {
        s.setQuery(text);
        searchTextDebounced(text);
      }}
      onTabChange={s.setActiveTab}
      onOpenItem={openSearchItem}
      onBack={() => s.setSelectedResult(null)}
      onViewAirport={(item) => openAirportFromSearch(item, isTabletUp)}
      onViewAtc={viewControllerSector}
      onLocatePilot={locatePilot}
    />
  );
}

export default SearchPanelRoot;
