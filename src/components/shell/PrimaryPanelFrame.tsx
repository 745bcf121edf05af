import type { ReactNode } from 'react';
import type { PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { useDesktopPanelCloseBack } from '../../hooks/shell/useDesktopPanelCloseBack';
import { usePanelVisibility } from '../../hooks/shell/usePanelVisibility';
import { RegisteredPrimaryPanelShell } from './RegisteredPrimaryPanelShell';

/** A registered panel wired to its own store's flags. */
export function PrimaryPanelFrame({ panelId, isTabletUp, children }: { panelId: PrimaryPanelId; isTabletUp: boolean; children: ReactNode }) {
  const visibility = usePanelVisibility(panelId);
  const closeBack = useDesktopPanelCloseBack(panelId, isTabletUp);
  return (
    <RegisteredPrimaryPanelShell panelId={panelId} isTabletUp={isTabletUp} {...visibility} headerRight={closeBack}>
      {children}
    </RegisteredPrimaryPanelShell>
  );
}
