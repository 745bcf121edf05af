import { useEffect } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import type { PrimaryNavItem } from '../../configs/ui/primaryPanelRegistry';
import { zIndex } from '../../configs/ui/zIndex';
import { LiquidGlassSurface } from '../common/liquidGlass/LiquidGlassSurface';
import { dispatchAppEvent } from '../../services/events/appCustomEvents';
import { dockView } from '../../hooks/shell/dockVisibility';
import type { PinboardButton } from '../../hooks/shell/usePinboardButton';
import { ShellIcon } from './icons';
import './shell.css';
import { getPortalRoot } from '../common/sheet/portalRoot';

interface MobileFloatingNavigationProps {
  items: PrimaryNavItem[];
  activeNavId: string | null;
  onChoose: (navId: string) => void;
  onOpenSearch: () => void;
  onCloseAll: () => void;
  pinboard: PinboardButton;
  chartViewerOpen: boolean;
  scrolledDown: boolean;
  hasMobileNonFullScreenPanelOpen: boolean;
  hasMobileFullScreenPanelOpen: boolean;
}

const COLLAPSED_ATTRIBUTE = 'data-ts-mobile-nav-collapsed';

/** Where the map's own assist tools are portalled into the dock on phones. */
export const MAP_ASSIST_SLOT_ID = 'ts-mobile-map-assist';

function onMapPage(): boolean {
  const path = window.location.pathname;
  return path === '/' || path.includes('/enroute');
}

/** The floating dock of phone screens, drawn in its own layer on the page body. */
export function MobileFloatingNavigation(props: MobileFloatingNavigationProps) {
  const { t } = useTranslation();
  const view = dockView({
    hasMobileNonFullScreenPanelOpen: props.hasMobileNonFullScreenPanelOpen,
    hasMobileFullScreenPanelOpen: props.hasMobileFullScreenPanelOpen,
    scrolledDown: props.scrolledDown,
    chartViewerOpen: props.chartViewerOpen,
    assistHasContent: true, // the search button is always there
  });

  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute(COLLAPSED_ATTRIBUTE, 'false');
    dispatchAppEvent('ts-mobile-nav-state-change');
    return () => {
      root.removeAttribute(COLLAPSED_ATTRIBUTE);
      dispatchAppEvent('ts-mobile-nav-state-change');
    };
  }, []);

  return createPortal(
    <div
      className={view.visible ? 'ts-dock' : 'ts-dock is-hidden'}
      style={{ zIndex: zIndex.mobileDock }} aria-hidden={view.visible ? undefined : true} inert={!view.visible}>
      {view.showAssistRow ? (
        <div className="ts-dock-assist">
          <LiquidGlassSurface>
            <button type="button" className="ts-dock-assist-search ts-dock-glass" onClick={props.onOpenSearch}>
              <ShellIcon name="magnifier" size={18} />
              <span>{t('nav.search')}</span>
            </button>
          </LiquidGlassSurface>
          {props.pinboard.offered ? (
            <LiquidGlassSurface>
              <button type="button" className="ts-dock-round ts-dock-glass" aria-label={t('nav.openPinboard')} onClick={props.pinboard.open}>
                <ShellIcon name="pin" size={20} />
              </button>
            </LiquidGlassSurface>
          ) : null}
          {onMapPage() ? <div id={MAP_ASSIST_SLOT_ID} className="ts-dock-map-assist" /> : null}
        </div>
      ) : null}
      <div className="ts-dock-row">
        <LiquidGlassSurface>
          <nav className="ts-dock-bar ts-dock-glass" aria-label={t('nav.mobileNav')}>
            {props.items.map((item) => (
              <button
                key={item.id}
                type="button"
                className={item.id === props.activeNavId ? 'ts-dock-item is-active' : 'ts-dock-item'}
                aria-pressed={item.id === props.activeNavId}
                data-nav-id={item.id}
                onClick={() => props.onChoose(item.id)}
              >
                <ShellIcon name={item.icon} size={20} />
                <span className="ts-dock-label">{item.shortLabel ?? item.label}</span>
              </button>
            ))}
          </nav>
        </LiquidGlassSurface>
        {view.showCloseButton ? (
          <LiquidGlassSurface>
            <button type="button" className="ts-dock-round ts-dock-glass" aria-label={t('common.closePanel')} onClick={props.onCloseAll}>
              <ShellIcon name="close" size={20} />
            </button>
          </LiquidGlassSurface>
        ) : null}
      </div>
    </div>,
    getPortalRoot(),
  );
}
