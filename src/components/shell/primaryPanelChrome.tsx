import { createContext, useContext, useEffect, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { ShellIcon } from './icons';

/** How a panel's phone sheet sits, when the panel's current page needs other than the default. */
export interface PrimaryPanelSheetLayout {
  snapPoints: readonly number[];
  initialSnap: string;
  showBackdrop: boolean;
  layoutKey: string;
}

interface PrimaryPanelChrome {
  headerStart: HTMLElement | null;
  setSheetLayout: (layout: PrimaryPanelSheetLayout | null) => void;
  /** Marks the header start as taken by the body's own control; returns the release. */
  claimHeaderStart: () => () => void;
}

export const PrimaryPanelChromeContext = createContext<PrimaryPanelChrome | null>(null);

/**
 * Puts its children at the start of the panel's header (a back button, for
 * instance); outside a panel frame they stay where they are.
 */
export function PrimaryPanelHeaderStart({ children }: { children: ReactNode }) {
  const chrome = useContext(PrimaryPanelChromeContext);
  const claim = chrome?.claimHeaderStart;
  useEffect(() => claim?.(), [claim]);
  if (!chrome) return <>{children}</>;
  return chrome.headerStart ? createPortal(children, chrome.headerStart) : null;
}

/** While mounted with a layout, the panel's phone sheet uses it; null or unmounting restores the default. */
export function usePrimaryPanelSheetLayout(layout: PrimaryPanelSheetLayout | null): void {
  const setSheetLayout = useContext(PrimaryPanelChromeContext)?.setSheetLayout;
  const key = layout ? JSON.stringify(layout) : '';
  useEffect(() => {
    if (!setSheetLayout) return undefined;
    setSheetLayout(key ? (JSON.parse(key) as PrimaryPanelSheetLayout) : null);
    return () => setSheetLayout(null);
  }, [key, setSheetLayout]);
}

/** The back button a panel page puts at the start of the header. */
export function PanelHeaderBackButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button type="button" className="ts-panel-header-back" onClick={onClick}>
      <ShellIcon name="back" size={16} />
      <span>{label}</span>
    </button>
  );
}
