import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { presetEntry } from '../../configs/map/enrouteMapPresets';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { DESKTOP_MENU_ORDER, LAYER_MENUS, TOOLS, type LayerMenuId, type ToolId } from './customControlPanel/controlMenus';
import { LayerMenuContent, PresetMenuContent } from './customControlPanel/LayerMenuContent';

type OpenMenu = LayerMenuId | 'presets' | null;

export function useToolState(openMenu: OpenMenu, setOpenMenu: (m: OpenMenu) => void) {
  const s = useEnrouteMapStore();
  const active: Record<ToolId, boolean> = {
    traffic: s.trafficEnabled,
    measure: s.measureEnabled,
    locate: openMenu === 'traffic',
  };
  const press = (tool: ToolId) => {
    if (tool === 'traffic') s.toggleTrafficEnabled();
    else if (tool === 'measure') s.toggleMeasureEnabled();
    else setOpenMenu(openMenu === 'traffic' ? null : 'traffic');
  };
  return { active, press };
}

/** The bottom toolbar of tablet and wider screens: preset, six layer menus and the map tools. */
export function EnrouteControlPanelCustom() {
  const { t } = useTranslation();
  const preset = useEnrouteMapStore((s) => s.preset);
  const [openMenu, setOpenMenu] = useState<OpenMenu>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const tools = useToolState(openMenu, setOpenMenu);

  useEffect(() => {
    if (!openMenu) return;
    const onPointer = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpenMenu(null);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpenMenu(null);
    };
    document.addEventListener('pointerdown', onPointer);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('pointerdown', onPointer);
      document.removeEventListener('keydown', onKey);
    };
  }, [openMenu]);

  const toggle = (menu: OpenMenu) => setOpenMenu(openMenu === menu ? null : menu);

  return (
    <div className="ts-enroute-toolbar" ref={rootRef} data-testid="enroute-toolbar">
      {openMenu ? (
        <div className="ts-enroute-popover">
          {openMenu === 'presets' ? (
            <PresetMenuContent onChosen={() => setOpenMenu(null)} />
          ) : (
            <LayerMenuContent menu={LAYER_MENUS[openMenu]} />
          )}
        </div>
      ) : null}
      <button
        type="button"
        className={openMenu === 'presets' ? 'ts-enroute-tb-button is-open' : 'ts-enroute-tb-button'}
        aria-haspopup="menu"
        aria-expanded={openMenu === 'presets'}
        aria-label={t('enroute.layers.layerPreset')}
        data-testid="enroute-preset-button"
        onClick={() => toggle('presets')}>
        <span>{t(presetEntry(preset).i18nKey)}</span>
        <span aria-hidden="true">▾</span>
      </button>
      <span className="ts-enroute-tb-sep" aria-hidden="true" />
      {DESKTOP_MENU_ORDER.map((id) => (
        <button
          key={id}
          type="button"
          className={openMenu === id ? 'ts-enroute-tb-button is-open' : 'ts-enroute-tb-button'}
          aria-haspopup="menu"
          aria-expanded={openMenu === id}
          data-menu-button={id}
          onClick={() => toggle(id)}>
          {t(LAYER_MENUS[id].title)}
        </button>
      ))}
      <span className="ts-enroute-tb-sep" aria-hidden="true" />
      {TOOLS.map((tool) => (
        <button
          key={tool.id}
          type="button"
          aria-pressed={tools.active[tool.id]}
          className={tools.active[tool.id] ? 'ts-enroute-tb-button is-active' : 'ts-enroute-tb-button'}
          data-tool={tool.id}
          onClick={() => tools.press(tool.id)}>
          {t(tool.label)}
        </button>
      ))}
    </div>
  );
}
