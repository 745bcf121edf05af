import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useAirportPanelData } from '../../hooks/airport/useAirportPanelData';
import { useAirportPanelStore } from '../../store/airportPanelStore';
import { PanelHeaderBackButton, PrimaryPanelHeaderStart, usePrimaryPanelSheetLayout } from '../shell/primaryPanelChrome';
import { AirportDetailView } from './AirportDetailView';
import { AirportSearchView } from './AirportSearchView';
import './airports.css';

const PROCEDURE_SHEET_LAYOUT = {
  snapPoints: [0.32, 0.45, 0.72, 1],
  initialSnap: '40',
  showBackdrop: false,
  layoutKey: 'procedure-map',
} as const;

/** The airports panel body: the search page or one airport's detail page. */
export function AirportPanelRoot() {
  const { t } = useTranslation();
  const { loadHistory } = useAirportPanelData();
  const open = useAirportPanelStore((s) => s.desktopOpen || s.mobileOpen);
  const page = useAirportPanelStore((s) => s.page);
  const setPage = useAirportPanelStore((s) => s.setPage);
  const procedureOnMap = useAirportPanelStore((s) => s.page === 'detail' && s.activeTab === 'procedure');
  const wasOpen = useRef(false);

  // The procedure tab leaves the map usable above a lower, backdrop-free sheet.
  usePrimaryPanelSheetLayout(procedureOnMap ? PROCEDURE_SHEET_LAYOUT : null);

  useEffect(() => {
    if (open && !wasOpen.current) void loadHistory();
    wasOpen.current = open;
  }, [open, loadHistory]);

  if (page === 'detail') {
    return (
      <div className="ts-airport-panel" role="region" aria-label={t('airports.title')}>
        <PrimaryPanelHeaderStart>
          <PanelHeaderBackButton label={t('airports.common.backToSearch')} onClick={() => setPage('search')} />
        </PrimaryPanelHeaderStart>
        <AirportDetailView />
      </div>
    );
  }
  return (
    <div className="ts-airport-panel" role="region" aria-label={t('airports.title')}>
      <AirportSearchView />
    </div>
  );
}

export default AirportPanelRoot;
