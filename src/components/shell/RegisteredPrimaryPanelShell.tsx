import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { getPrimaryPanelRegistration, type PrimaryPanelId } from '../../configs/ui/primaryPanelRegistry';
import { zIndex } from '../../configs/ui/zIndex';
import { FloatingPanel, useSheetDragRegion } from '../common/sheet/FloatingPanel';
import { PanelErrorBoundary } from '../errorBoundaries/PanelErrorBoundary';
import { ShellIcon } from './icons';
import './shell.css';

export interface RegisteredPrimaryPanelShellProps {
  panelId: PrimaryPanelId;
  isTabletUp: boolean;
  desktopOpen: boolean;
  mobileOpen: boolean;
  mobileFullScreen: boolean;
  setDesktopOpen: (open: boolean) => void;
  setMobileOpen: (open: boolean) => void;
  setMobileFullScreen: (fullScreen: boolean) => void;
  headerLeft?: ReactNode;
  headerRight?: ReactNode;
  mobileSnapPoints?: readonly number[];
  mobileInitialSnap?: string;
  mobileShowBackdrop?: boolean;
  /** Changing it re-snaps the sheet to its initial snap (a page with its own layout). */
  mobileLayoutKey?: string;
  children: ReactNode;
}

function PanelHeader({ title, left, right }: { title: string; left?: ReactNode; right?: ReactNode }) {
  const dragRegion = useSheetDragRegion();
  return (
    <header className="ts-panel-header" {...dragRegion}>
      {left ? <div className="ts-panel-header-side">{left}</div> : null}
      <h2 className="ts-panel-title">{title}</h2>
      {right ? <div className="ts-panel-header-side">{right}</div> : null}
    </header>
  );
}

/** The frame every primary panel is drawn in: a sidebar on tablet-up screens, a bottom sheet on phones. */
export function RegisteredPrimaryPanelShell(props: RegisteredPrimaryPanelShellProps) {
  const { t } = useTranslation();
  const registration = getPrimaryPanelRegistration(props.panelId);
  const title = t(registration.titleKey);

  if (props.isTabletUp) {
    return (
      <aside
        className={props.desktopOpen ? 'ts-panel-sidebar is-open' : 'ts-panel-sidebar'}
        style={{ zIndex: zIndex.desktopSidebar }}
        aria-label={title}
        aria-hidden={props.desktopOpen ? undefined : true}
        inert={!props.desktopOpen}
        data-nav-id={registration.navId}
      >
        <PanelHeader title={title} left={props.headerLeft} right={props.headerRight} />
        <div className="ts-panel-body">
          <PanelErrorBoundary>{props.children}</PanelErrorBoundary>
        </div>
      </aside>
    );
  }

  const fullScreen = props.mobileFullScreen;
  const fullScreenToggle = (
    <button
      type="button"
      className="ts-panel-icon-button"
      aria-label={fullScreen ? t('panels.exitFullScreen') : t('panels.enterFullScreen')}
      aria-pressed={fullScreen}
      onClick={() => props.setMobileFullScreen(!fullScreen)}
    >
      <ShellIcon name={fullScreen ? 'collapse' : 'expand'} size={18} />
    </button>
  );

  return (
    <FloatingPanel
      id={registration.mobilePanelId}
      open={props.mobileOpen}
      onOpenChange={(open) => {
        if (open) return;
        props.setDesktopOpen(false);
        props.setMobileOpen(false);
        props.setMobileFullScreen(false);
      }}
      initialSnap={fullScreen ? '100' : (props.mobileInitialSnap ?? '70')}
      snapPoints={props.mobileSnapPoints}
      showBackdrop={props.mobileShowBackdrop ?? !fullScreen}
      zIndexBase={fullScreen ? zIndex.panelSheetFullScreen : zIndex.panelSheet}
      closeOnAction={false}
      fullScreen={fullScreen}
      layoutSnapKey={props.mobileLayoutKey}
      label={title}
    >
      <div className="ts-panel-sheet-frame" data-nav-id={registration.navId}>
        <PanelHeader
          title={title}
          left={props.headerLeft}
          right={
            <>
              {props.headerRight}
              {fullScreenToggle}
            </>
          }
        />
        <div className="ts-panel-body">
          <PanelErrorBoundary>{props.children}</PanelErrorBoundary>
        </div>
      </div>
    </FloatingPanel>
  );
}
