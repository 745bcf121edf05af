import { useTranslation } from 'react-i18next';
import { openPanel } from '../../../hooks/shell/primaryPanelCoordinator';
import { useLeftContentLayout } from '../../../hooks/shell/useLeftContentLayout';
import { useAirportPanelStore } from '../../../store/airportPanelStore';
import { useAirportProcedureOverlayStore } from '../../../store/airportProcedureOverlayStore';

/** On phones: brings the airport sheet back while its procedures stay drawn on the map. */
export function AirportProcedurePanelReopenChip() {
  const { t } = useTranslation();
  const { isTabletUp } = useLeftContentLayout();
  const overlayActive = useAirportProcedureOverlayStore((s) => s.active);
  const closedOnProcedures = useAirportPanelStore((s) => !s.mobileOpen && s.page === 'detail' && s.activeTab === 'procedure');
  if (isTabletUp || !overlayActive || !closedOnProcedures) return null;
  return (
    <button type="button" className="ts-procedure-reopen-chip" aria-label={t('airports.procedure.openPanel')} onClick={() => openPanel('airports', false)}>
      {t('airports.procedure.chip')}
    </button>
  );
}
