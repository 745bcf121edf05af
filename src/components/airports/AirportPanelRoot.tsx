import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useAirportPanelData } from '../../hooks/airport/useAirportPanelData';
import { useAirportPanelStore } from '../../store/airportPanelStore';
import { ShellIcon } from '../shell/icons';
import { AirportDetailView } from './AirportDetailView';
import { AirportSearchView } from './AirportSearchView';
import './airports.css';

/** The airports panel body: the search page or one airport's detail page. */
export function AirportPanelRoot() {
  const { t } = useTranslation();
  const { loadHistory } = useAirportPanelData();
  const open = useAirportPanelStore((s) => s.desktopOpen || s.mobileOpen);
  const page = useAirportPanelStore((s) => s.page);
  const setPage = useAirportPanelStore((s) => s.setPage);
  const wasOpen = useRef(false);

  useEffect(() => {
    if (open && !wasOpen.current) void loadHistory();
    wasOpen.current = open;
  }, [open, loadHistory]);

  if (page === 'detail') {
    return (
      <div className="ts-airport-panel" role="region" aria-label={t('airports.title')}>
        <button type="button" className="ts-airport-back" onClick={() => setPage('search')}>
          <ShellIcon name="back" size={16} />
          {t('airports.common.backToSearch')}
        </button>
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
