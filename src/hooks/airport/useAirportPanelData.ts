import { useMemo } from 'react';
import { loadAirportDetail, loadHistory, searchAirports } from '../../services/airport/airportPanelService';

/** The airport panel's loading operations (they write the airport panel store). */
export function useAirportPanelData() {
  return useMemo(() => ({ loadHistory, searchAirports, loadAirportDetail }), []);
}
