import { useEffect, useRef } from 'react';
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
/** The dock's height while shown, for map overlays that sit above it. */
const DOCK_HEIGHT_VARIABLE = '--ts-dock-height';

/** Where the map's own assist tools are portalled into the dock on phones. */
export const MAP_ASSIST_SLOT_ID = 'ts-mobile-map-assist';

/** The map page: the site root, the page file itself (how the desktop host loads it), or an enroute address. */
export function isMapPagePath(path: string): boolean {
  return path === '/' || path === '/index.html' || path.includes('/enroute');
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

  const dockRef = useRef<HTMLElement>(null);
  useEffect(() => {
    const dock = dockRef.current;
    const root = document.documentElement;
    if (!dock) return;
    const publish = () => root.style.setProperty(DOCK_HEIGHT_VARIABLE, `${view.visible ? Math.ceil(dock.getBoundingClientRect().height) : 0}px`);
    publish();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(publish) : null;
    observer?.observe(dock);
    return () => {
      observer?.disconnect();
      root.style.removeProperty(DOCK_HEIGHT_VARIABLE);
    };
  }, [view.visible]);

  return createPortal(
    <section
      ref={dockRef}
      className={view.visible ? 'ts-dock' : 'ts-dock is-hidden'}
      aria-label={t('nav.dock')}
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
          {isMapPagePath(window.location.pathname) ? <div id={MAP_ASSIST_SLOT_ID} className="ts-dock-map-assist" /> : null}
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
    </section>,
    getPortalRoot(),
  );
}
