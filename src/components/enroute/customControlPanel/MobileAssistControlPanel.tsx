import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { useAppThemeStore } from '../../../store/appThemeStore';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { MAP_ASSIST_SLOT_ID } from '../../shell/MobileFloatingNavigation';
import { useToolState } from '../EnrouteControlPanelCustom';
import { LAYER_MENUS, TOOLS, type LayerMenuId } from './controlMenus';
import { LayerMenuContent, PresetMenuContent } from './LayerMenuContent';

type Sheet = LayerMenuId | 'presets' | 'more' | null;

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

/** The phone row of map buttons in the dock, each opening a sheet with its menu. */
export function MobileAssistControlPanel() {
  const { t } = useTranslation();
  const slot = useAssistSlot();
  const [sheet, setSheet] = useState<Sheet>(null);
  const appTheme = useAppThemeStore((s) => s.theme);
  const toggleAppTheme = useAppThemeStore((s) => s.toggleTheme);
  const resetOverrides = useEnrouteMapStore((s) => s.resetOverrides);
  const tools = useToolState(sheet === 'traffic' ? 'traffic' : null, (m) => setSheet(m));
  if (!slot) return null;

  const row: { id: Sheet; label: string }[] = [
    { id: 'presets', label: 'enroute.layers.layerPreset' },
    { id: 'airports', label: 'enroute.layers.airports' },
    { id: 'airspace', label: 'enroute.layers.airspace' },
    { id: 'navaids', label: 'enroute.layers.navaids' },
    { id: 'airways', label: 'enroute.layers.airways' },
  ];

  return createPortal(
    <>
      <div className="ts-enroute-assist-row" data-testid="enroute-mobile-assist">
        {row.map((b) => (
          <button key={b.id} type="button" className="ts-enroute-assist-button" onClick={() => setSheet(sheet === b.id ? null : b.id)}>
            {t(b.label)}
          </button>
        ))}
        <button type="button" className="ts-enroute-assist-button" onClick={toggleAppTheme}>
          {t(appTheme === 'dark' ? 'enroute.mapTheme.switchToDay' : 'enroute.mapTheme.switchToNight')}
        </button>
        <button type="button" className="ts-enroute-assist-button" onClick={() => setSheet(sheet === 'more' ? null : 'more')}>
          {t('enroute.layers.more')}
        </button>
      </div>
      {sheet ? (
        <div className="ts-enroute-assist-sheet" id="enroute-mobile-assist-root">
          <button type="button" className="ts-enroute-sheet-close" aria-label={t('enroute.layers.close')} onClick={() => setSheet(null)}>
            ×
          </button>
          {sheet === 'presets' ? (
            <PresetMenuContent onChosen={() => setSheet(null)} />
          ) : sheet === 'more' ? (
            <div className="ts-enroute-menu">
              <div className="ts-enroute-menu-title">{t('enroute.layers.mainBlock')}</div>
              {(['navaids', 'airways', 'waypoints', 'geography'] as const).map((id) => (
                <button key={id} type="button" className="ts-enroute-menu-item" onClick={() => setSheet(id)}>
                  <span className="ts-enroute-menu-label">{t(LAYER_MENUS[id].title)}</span>
                </button>
              ))}
              <div className="ts-enroute-menu-title">{t('enroute.layers.toolsBlock')}</div>
              {TOOLS.map((tool) => (
                <button key={tool.id} type="button" aria-pressed={tools.active[tool.id]} className="ts-enroute-menu-item" onClick={() => tools.press(tool.id)}>
                  <span className="ts-enroute-menu-label">{t(tool.label)}</span>
                </button>
              ))}
              <hr className="ts-enroute-menu-divider" />
              <button type="button" className="ts-enroute-menu-item" onClick={resetOverrides}>
                <span className="ts-enroute-menu-label">{t('enroute.layers.resetDefault')}</span>
              </button>
            </div>
          ) : (
            <LayerMenuContent menu={LAYER_MENUS[sheet]} />
          )}
        </div>
      ) : null}
    </>,
    slot,
  );
}
