import { useEffect, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { useAppThemeStore } from '../../../store/appThemeStore';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { FloatingPanel } from '../../common/sheet/FloatingPanel';
import { MAP_ASSIST_SLOT_ID } from '../../shell/MobileFloatingNavigation';
import { LAYER_MENUS, TOOLS, menuHasEntries, type LayerMenuId } from './controlMenus';
import { useStyleMenus } from './useStyleMenus';
import { LayerMenuContent, PresetMenuContent } from './LayerMenuContent';
import { useToolState } from './usePanelState';
import { MapControlIcon, type MapControlIconName } from './toolbarIcons';
import { ShellIcon } from '../../shell/icons';
import { useScrollEdges } from '../../../hooks/enroute/useScrollEdges';

export const ASSIST_ROOT_SHEET_ID = 'enroute-mobile-assist-root';
export const ASSIST_CHILD_SHEET_ID = 'enroute-mobile-assist-child';
export const ASSIST_TRAFFIC_SHEET_ID = 'enroute-mobile-traffic';

type RootSheet = 'presets' | 'airports' | 'airspace' | 'navaids' | 'airways' | 'more';
type ChildSheet = 'navaids' | 'airways' | 'waypoints' | 'geography';

const ROW: { id: RootSheet; label: string; icon: MapControlIconName }[] = [
  { id: 'presets', label: 'enroute.layers.layerPreset', icon: 'presets' },
  { id: 'airports', label: 'enroute.layers.airports', icon: 'airports' },
  { id: 'airspace', label: 'enroute.layers.airspace', icon: 'airspace' },
  { id: 'navaids', label: 'enroute.layers.navaids', icon: 'navaids' },
  { id: 'airways', label: 'enroute.layers.airways', icon: 'airways' },
];

/** How far the "more" chevron moves the row: most of a screen, keeping a button of context. */
const SCROLL_STEP_RATIO = 0.7;
const MORE_MENUS: ChildSheet[] = ['navaids', 'airways', 'waypoints', 'geography'];

/** Waits for the dock's map slot, which mounts with the phone navigation. */
function useAssistSlot(): HTMLElement | null {
  const [slot, setSlot] = useState<HTMLElement | null>(() => document.getElementById(MAP_ASSIST_SLOT_ID));
  useEffect(() => {
    const find = () => setSlot(document.getElementById(MAP_ASSIST_SLOT_ID));
    const observer = new MutationObserver(find);
    observer.observe(document.body, { childList: true, subtree: true });
    find();
    return () => observer.disconnect();
  }, []);
  return slot;
}

function SheetBody({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="ts-enroute-sheet-body">
      <button type="button" className="ts-enroute-sheet-close" aria-label={t('enroute.layers.close')} onClick={onClose}>
        ×
      </button>
      {children}
    </div>
  );
}

function sheetTitle(t: (key: string) => string, sheet: RootSheet | ChildSheet): string {
  if (sheet === 'presets') return t('enroute.layers.preset');
  if (sheet === 'more') return t('enroute.layers.more');
  return t(LAYER_MENUS[sheet].title);
}

/**
 * The phone row of map buttons in the dock. Each opens its menu in a bottom
 * sheet; "More" leads on to child sheets and to the Traffic sheet.
 */
export function MobileAssistControlPanel() {
  const { t } = useTranslation();
  const slot = useAssistSlot();
  const [root, setRoot] = useState<RootSheet | null>(null);
  const [child, setChild] = useState<ChildSheet | null>(null);
  const [trafficOpen, setTrafficOpen] = useState(false);
  // Closing animates out; the sheet keeps showing what it showed until then.
  const [rootShown, setRootShown] = useState<RootSheet>('presets');
  const [childShown, setChildShown] = useState<ChildSheet>('navaids');
  const appTheme = useAppThemeStore((s) => s.theme);
  const toggleAppTheme = useAppThemeStore((s) => s.toggleTheme);
  const resetOverrides = useEnrouteMapStore((s) => s.resetOverrides);
  const tools = useToolState(trafficOpen, setTrafficOpen);
  const menus = useStyleMenus();
  const offered = (id: RootSheet | ChildSheet) => id === 'presets' || id === 'more' || menuHasEntries(menus[id]);
  const [row, setRow] = useState<HTMLDivElement | null>(null);
  const edges = useScrollEdges(row);

  const openRoot = (sheet: RootSheet) => {
    setRootShown(sheet);
    setRoot(sheet);
  };
  const openChild = (sheet: ChildSheet) => {
    setChildShown(sheet);
    setChild(sheet);
  };
  const closeAll = () => {
    setTrafficOpen(false);
    setChild(null);
    setRoot(null);
  };

  if (!slot) return null;

  return (
    <>
      {createPortal(
        <div className="ts-enroute-assist-scroller">
          <div
            ref={setRow}
            className="ts-enroute-assist-row ts-scroll-fades"
            data-more-start={edges.start}
            data-more-end={edges.end}
            role="group"
            aria-label={t('enroute.assistRow')}
            data-testid="enroute-mobile-assist">
            {ROW.filter((b) => offered(b.id)).map((b) => (
              <button key={b.id} type="button" className="ts-enroute-assist-button" data-assist-button={b.id} onClick={() => openRoot(b.id)}>
                <MapControlIcon name={b.icon} size={16} />
                <span>{t(b.label)}</span>
              </button>
            ))}
            <button type="button" className="ts-enroute-assist-button" data-assist-button="theme" onClick={toggleAppTheme}>
              <ShellIcon name={appTheme === 'dark' ? 'sun' : 'moon'} size={16} />
              <span>{t(appTheme === 'dark' ? 'enroute.mapTheme.switchToDay' : 'enroute.mapTheme.switchToNight')}</span>
            </button>
            <button type="button" className="ts-enroute-assist-button" data-assist-button="more" onClick={() => openRoot('more')}>
              <MapControlIcon name="more" size={16} />
              <span>{t('enroute.layers.more')}</span>
            </button>
          </div>
          {edges.end ? (
            <button
              type="button"
              className="ts-enroute-assist-next"
              aria-label={t('enroute.scrollMore')}
              data-toolbar-no-drag=""
              onClick={() => row?.scrollBy({ left: row.clientWidth * SCROLL_STEP_RATIO, behavior: 'smooth' })}>
              <ShellIcon name="forward" size={16} />
            </button>
          ) : null}
        </div>,
        slot,
      )}

      <FloatingPanel
        id={ASSIST_ROOT_SHEET_ID}
        open={root !== null}
        onOpenChange={(open) => {
          if (!open) closeAll();
        }}
        initialSnap="70"
        label={sheetTitle(t, rootShown)}
      >
        <SheetBody onClose={closeAll}>
          {rootShown === 'presets' ? (
            <PresetMenuContent onChosen={closeAll} />
          ) : rootShown === 'more' ? (
            <div className="ts-enroute-menu">
              <div className="ts-enroute-menu-title">{t('enroute.layers.mainBlock')}</div>
              {MORE_MENUS.filter(offered).map((id) => (
                <button key={id} type="button" className="ts-enroute-menu-item" data-more-menu={id} onClick={() => openChild(id)}>
                  <span className="ts-enroute-menu-label">{t(LAYER_MENUS[id].title)}</span>
                  <span aria-hidden="true">›</span>
                </button>
              ))}
              <div className="ts-enroute-menu-title">{t('enroute.layers.toolsBlock')}</div>
              {TOOLS.map((tool) => (
                <button
                  key={tool.id}
                  type="button"
                  aria-pressed={tools.active[tool.id]}
                  className={tools.active[tool.id] ? 'ts-enroute-menu-item is-current' : 'ts-enroute-menu-item'}
                  data-tool={tool.id}
                  onClick={() => tools.press(tool.id)}>
                  <span className="ts-enroute-menu-label">{t(tool.label)}</span>
                </button>
              ))}
              <hr className="ts-enroute-menu-divider" />
              <button type="button" className="ts-enroute-menu-item" onClick={resetOverrides}>
                <span className="ts-enroute-menu-label">{t('enroute.layers.resetDefault')}</span>
              </button>
            </div>
          ) : (
            <LayerMenuContent menu={LAYER_MENUS[rootShown as LayerMenuId]} />
          )}
        </SheetBody>
      </FloatingPanel>

      <FloatingPanel
        id={ASSIST_CHILD_SHEET_ID}
        open={child !== null}
        onOpenChange={(open) => {
          if (!open) setChild(null);
        }}
        mode="child"
        parentId={ASSIST_ROOT_SHEET_ID}
        initialSnap="70"
        label={sheetTitle(t, childShown)}
      >
        <SheetBody onClose={() => setChild(null)}>
          <LayerMenuContent menu={LAYER_MENUS[childShown]} />
        </SheetBody>
      </FloatingPanel>

      <FloatingPanel
        id={ASSIST_TRAFFIC_SHEET_ID}
        open={trafficOpen}
        onOpenChange={(open) => {
          if (!open) setTrafficOpen(false);
        }}
        mode="child"
        parentId={ASSIST_ROOT_SHEET_ID}
        initialSnap="40"
        label={t(LAYER_MENUS.traffic.title)}
      >
        <SheetBody onClose={() => setTrafficOpen(false)}>
          <LayerMenuContent menu={LAYER_MENUS.traffic} />
        </SheetBody>
      </FloatingPanel>
    </>
  );
}
