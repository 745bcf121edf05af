import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useTrafficPanelStore } from '../../store/trafficPanelStore';
import { useUserStore } from '../../store/userStore';
import { resolveOwnshipPilot } from '../../utils/ownship/resolveOwnshipPilot';
import { AtcPanelView } from '../atc/AtcPanelView';
import { OwnshipPanelView } from './OwnshipPanelView';
import './trafficPanel.css';

/** The traffic panel: the own aircraft, or the online controllers. */
export function TrafficPanelRoot() {
  const { t } = useTranslation();
  const tab = useAtcStore((s) => s.activeTab);
  const setTab = useAtcStore((s) => s.setActiveTab);
  const view = useAtcStore((s) => s.atcViewTab);
  const select = useAtcStore((s) => s.setSelectedSectorId);

  const open = useTrafficPanelStore((s) => s.desktopOpen || s.mobileOpen);
  // Opened by itself, the panel shows the own aircraft when there is one; a sector click keeps ATC.
  useEffect(() => {
    if (!open || useAtcStore.getState().selectedSectorId) return;
    const map = useEnrouteMapStore.getState();
    setTab(resolveOwnshipPilot(map.pilots, useUserStore.getState().userId, map.ownshipCallsign) ? 'ownship' : 'atc');
  }, [open, setTab]);

  return (
    <div className="ts-traffic-panel">
      <div className="ts-traffic-panel__switch" role="tablist" aria-label={t('traffic.switchLabel')}>
        <button type="button" role="tab" aria-selected={tab === 'ownship'} onClick={() => setTab('ownship')}>
          OwnShip
        </button>
        <button type="button" role="tab" aria-selected={tab === 'atc'} onClick={() => setTab('atc')}>
          {t('atc.tab')}
        </button>
        {tab === 'atc' && view === 'detail' ? (
          <button type="button" className="ts-traffic-panel__back" onClick={() => select(null)}>
            {t('common.back')}
          </button>
        ) : null}
      </div>
      {tab === 'ownship' ? <OwnshipPanelView /> : <AtcPanelView />}
    </div>
  );
}

export default TrafficPanelRoot;
