import { useMemo } from 'react';
import { matchOnlineByLocation, matchOnlineByText } from '../../services/search/onlineSearchMapper';
import type { SearchItem } from '../../services/search/searchItem';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useSearchPanelStore } from '../../store/searchPanelStore';

/** Online pilots and controllers for the search panel's current mode, query or point. */
export function useOnlineSearchItems(): SearchItem[] {
  const trafficEnabled = useEnrouteMapStore((s) => s.trafficEnabled);
  const pilots = useEnrouteMapStore((s) => s.pilots);
  const controllers = useAtcStore((s) => s.controllers);
  const mode = useSearchPanelStore((s) => s.mode);
  const query = useSearchPanelStore((s) => s.query);
  const center = useSearchPanelStore((s) => s.mapSearchCenter);
  const radiusNm = useSearchPanelStore((s) => s.radiusNm);

  return useMemo(() => {
    if (!trafficEnabled) return [];
    if (mode === 'coordinate') return center ? matchOnlineByLocation({ pilots, controllers }, center, radiusNm) : [];
    return matchOnlineByText({ pilots, controllers }, query);
  }, [trafficEnabled, pilots, controllers, mode, query, center, radiusNm]);
}
