import { useCallback, useMemo, useState, type ReactNode } from 'react';
import type { PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { useDesktopPanelCloseBack } from '../../hooks/shell/useDesktopPanelCloseBack';
import { usePanelVisibility } from '../../hooks/shell/usePanelVisibility';
import { PrimaryPanelChromeContext, type PrimaryPanelSheetLayout } from './primaryPanelChrome';
import { RegisteredPrimaryPanelShell } from './RegisteredPrimaryPanelShell';

/** A registered panel wired to its own store's flags; its body can add header content and a sheet layout. */
export function PrimaryPanelFrame({ panelId, isTabletUp, children }: { panelId: PrimaryPanelId; isTabletUp: boolean; children: ReactNode }) {
  const visibility = usePanelVisibility(panelId);
  const [headerStart, setHeaderStart] = useState<HTMLElement | null>(null);
  const [headerStartClaims, setHeaderStartClaims] = useState(0);
  const [sheetLayout, setSheetLayout] = useState<PrimaryPanelSheetLayout | null>(null);
  const claimHeaderStart = useCallback(() => {
    setHeaderStartClaims((n) => n + 1);
    return () => setHeaderStartClaims((n) => n - 1);
  }, []);
  const chrome = useMemo(() => ({ headerStart, setSheetLayout, claimHeaderStart }), [headerStart, claimHeaderStart]);
  // A page with its own back control in the header gets no second "Back".
  const closeBack = useDesktopPanelCloseBack(panelId, isTabletUp, headerStartClaims === 0);
  return (
    <PrimaryPanelChromeContext.Provider value={chrome}>
      <RegisteredPrimaryPanelShell
        panelId={panelId}
        isTabletUp={isTabletUp}
        {...visibility}
        headerLeft={<span ref={setHeaderStart} className="ts-panel-header-start" />}
        headerRight={closeBack}
        mobileSnapPoints={sheetLayout?.snapPoints}
        mobileInitialSnap={sheetLayout?.initialSnap}
        mobileShowBackdrop={sheetLayout?.showBackdrop}
        mobileLayoutKey={sheetLayout?.layoutKey}
      >
        {children}
      </RegisteredPrimaryPanelShell>
    </PrimaryPanelChromeContext.Provider>
  );
}
