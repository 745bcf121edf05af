import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { getPrimaryPanelStore } from '../../store/primaryPanelStoreRegistry';

/** On tablet-up screens, a "Back" pill for a panel header that closes the sidebar. */
export function useDesktopPanelCloseBack(panelId: PrimaryPanelId, isTabletUp: boolean, enabled = true): ReactNode {
  const { t } = useTranslation();
  if (!isTabletUp || !enabled) return null;
  return (
    <button
      type="button"
      className="ts-panel-back-pill"
      onClick={() => getPrimaryPanelStore(panelId).getState().setDesktopOpen(false)}
    >
      {t('common.back')}
    </button>
  );
}
