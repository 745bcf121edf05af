import { openPanel } from '../../hooks/shell/primaryPanelCoordinator';
import type { AirportRecord } from '../../services/api/services/info';
import { openAirport } from '../../services/airport/airportPanelService';
import type { SearchItem } from '../../services/search/searchItem';

/**
 * "View airport": the airport panel takes over on its detail page; loading
 * the details and recording the visit run on their own, and their failures
 * stay there.
 */
export function openAirportFromSearch(item: SearchItem, isTabletUp: boolean): void {
  if (item.type !== 'airport') return;
  openPanel('airports', isTabletUp);
  openAirport(item.raw as AirportRecord).catch((error: unknown) => {
    console.warn('[search] the airport panel could not load the airport', error);
  });
}
