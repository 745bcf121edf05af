import { useEffect } from 'react';
import { useLeftContentLayout } from '../../hooks/shell/useLeftContentLayout';
import { openPanel } from '../../hooks/shell/primaryPanelCoordinator';
import { subscribeAppEvent } from '../../services/events/appCustomEvents';
import { useAtcStore } from '../../store/atcStore';

/** A clicked sector (map or search) opens the traffic panel on that controller. */
export function TrafficPanelEvents() {
  const { isTabletUp } = useLeftContentLayout();
  useEffect(
    () =>
      subscribeAppEvent('ts-atc-sector-click', (detail) => {
        const id = typeof detail === 'object' && detail !== null ? String((detail as { sectorId?: unknown }).sectorId ?? '') : '';
        if (!id) return;
        const atc = useAtcStore.getState();
        atc.setSelectedSectorId(id);
        atc.setActiveTab('atc');
        openPanel('traffic', isTabletUp);
      }),
    [isTabletUp],
  );
  return null;
}
