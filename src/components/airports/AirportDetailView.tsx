import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { AIRPORT_DETAIL_TABS, useAirportPanelStore, type AirportDetailTab } from '../../store/airportPanelStore';
import { AirportFrequencyPage } from './pages/AirportFrequencyPage';
import { AirportInfoPage } from './pages/AirportInfoPage';
import { AirportRunwayPage } from './pages/AirportRunwayPage';
import { AirportTabNotAvailable } from './pages/AirportTabNotAvailable';
import { WeatherTabPage } from './pages/WeatherTabPage';
import { ChartsTabPage } from './pages/ChartsTabPage';
import { ProcedureTabPage } from './procedure/ProcedureTabPage';
import { AirportIcon } from './shared/AirportIcon';

const TAB_LABEL_KEYS: Record<AirportDetailTab, string> = {
  info: 'airports.tabs.info',
  runway: 'airports.tabs.runway',
  charts: 'airports.tabs.charts',
  weather: 'airports.tabs.weather',
  procedure: 'airports.tabs.procedure',
  frequency: 'airports.tabs.frequency',
  atis: 'airports.tabs.atis',
  report: 'airports.tabs.report',
};

/** The tab a key press moves to: arrows wrap over all eight tabs, Home and End jump to the ends. */
export function tabAfterKey(current: AirportDetailTab, key: string): AirportDetailTab | null {
  const index = AIRPORT_DETAIL_TABS.indexOf(current);
  const count = AIRPORT_DETAIL_TABS.length;
  switch (key) {
    case 'ArrowRight':
      return AIRPORT_DETAIL_TABS[(index + 1) % count];
    case 'ArrowLeft':
      return AIRPORT_DETAIL_TABS[(index - 1 + count) % count];
    case 'Home':
      return AIRPORT_DETAIL_TABS[0];
    case 'End':
      return AIRPORT_DETAIL_TABS[count - 1];
    default:
      return null;
  }
}

function TabBody({ tab }: { tab: AirportDetailTab }) {
  const icao = useAirportPanelStore((s) => s.selectedAirport?.airport_identifier?.trim().toUpperCase() ?? '');
  const airport = useAirportPanelStore((s) => s.selectedAirport);
  const entry = useAirportPanelStore((s) => s.detailCache[icao]);
  if (!airport) return null;
  switch (tab) {
    case 'info':
      return <AirportInfoPage airport={airport} />;
    case 'runway':
      return <AirportRunwayPage entry={entry} />;
    case 'weather':
      return <WeatherTabPage key={icao} icao={icao} />;
    case 'charts':
      return <ChartsTabPage key={icao} icao={icao} />;
    case 'procedure':
      return <ProcedureTabPage key={icao} icao={icao} />;
    case 'frequency':
      return <AirportFrequencyPage entry={entry} />;
    default:
      return <AirportTabNotAvailable />;
  }
}

export function AirportDetailView() {
  const { t } = useTranslation();
  const airport = useAirportPanelStore((s) => s.selectedAirport);
  const activeTab = useAirportPanelStore((s) => s.activeTab);
  const setActiveTab = useAirportPanelStore((s) => s.setActiveTab);
  const [chartsMounted, setChartsMounted] = useState(activeTab === 'charts');
  const tabRefs = useRef<Partial<Record<AirportDetailTab, HTMLButtonElement | null>>>({});

  if (!airport) return null;
  if (activeTab === 'charts' && !chartsMounted) setChartsMounted(true);

  const select = (tab: AirportDetailTab) => {
    setActiveTab(tab);
    // The ATIS button appears only once it is active, so focus follows after the render.
    requestAnimationFrame(() => tabRefs.current[tab]?.focus());
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const next = tabAfterKey(activeTab, event.key);
    if (!next) return;
    event.preventDefault();
    select(next);
  };

  const elevation = typeof airport.elevation === 'number' && Number.isFinite(airport.elevation) ? airport.elevation : '--';
  const ifr = airport.ifr_capability === 'Y';

  return (
    <div className="ts-airport-detail">
      <header className="ts-airport-detail-header">
        <AirportIcon size={26} ifr={ifr} />
        <div className="ts-airport-detail-titles">
          <div className="ts-airport-detail-ident">
            <span>{airport.airport_identifier}</span>
            <span className={ifr ? 'ts-airport-tag is-success' : 'ts-airport-tag'}>{ifr ? 'IFR' : 'VFR'}</span>
          </div>
          <div className="ts-airport-detail-name">{airport.airport_name}</div>
          <div className="ts-airport-detail-meta">{t('airports.common.elevation', { value: elevation })}</div>
        </div>
      </header>
      <div className="ts-airport-tabs" role="tablist" aria-label={airport.airport_identifier} onKeyDown={onKeyDown}>
        {AIRPORT_DETAIL_TABS.filter((tab) => tab !== 'atis' || activeTab === 'atis').map((tab) => (
          <button
            key={tab}
            ref={(el) => {
              tabRefs.current[tab] = el;
            }}
            type="button"
            role="tab"
            id={`ts-airport-tab-${tab}`}
            aria-selected={tab === activeTab}
            aria-controls={`ts-airport-tabpanel-${tab}`}
            tabIndex={tab === activeTab ? 0 : -1}
            className={tab === activeTab ? 'ts-airport-tab is-active' : 'ts-airport-tab'}
            onClick={() => setActiveTab(tab)}
          >
            {t(TAB_LABEL_KEYS[tab])}
          </button>
        ))}
      </div>
      {chartsMounted ? (
        <div
          className="ts-airport-tabpanel is-fixed"
          role="tabpanel"
          id="ts-airport-tabpanel-charts"
          aria-labelledby="ts-airport-tab-charts"
          hidden={activeTab !== 'charts'}
        >
          <TabBody tab="charts" />
        </div>
      ) : null}
      {activeTab !== 'charts' ? (
        <div
          className="ts-airport-tabpanel"
          role="tabpanel"
          id={`ts-airport-tabpanel-${activeTab}`}
          aria-labelledby={`ts-airport-tab-${activeTab}`}
        >
          <TabBody tab={activeTab} />
        </div>
      ) : null}
    </div>
  );
}
