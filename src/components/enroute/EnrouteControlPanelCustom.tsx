import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { presetEntry } from '../../configs/map/enrouteMapPresets';
import { useBottomFloatingAnchor } from '../../hooks/enroute/useBottomFloatingAnchor';
import { useScrollEdges } from '../../hooks/enroute/useScrollEdges';
import { useToolbarDragScroll, useToolbarFit } from '../../hooks/enroute/useToolbarFit';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { DESKTOP_MENU_ORDER, LAYER_MENUS, TOOLS, menuHasEntries, type LayerMenuId, type ToolId } from './customControlPanel/controlMenus';
import { LayerMenuContent, PresetMenuContent } from './customControlPanel/LayerMenuContent';
import { MapControlIcon, type MapControlIconName } from './customControlPanel/toolbarIcons';
import { useToolState } from './customControlPanel/usePanelState';
import { useStyleMenus } from './customControlPanel/useStyleMenus';

type OpenMenu = LayerMenuId | 'presets' | null;

interface ItemProps {
  icon: MapControlIconName;
  label: string;
  labels: boolean;
  className: string;
  /** Off-screen copies are plain spans, so they add nothing to the page's controls. */
  live: boolean;
  attributes?: Record<string, string | boolean | undefined>;
  onClick?: () => void;
  trailing?: ReactNode;
}

function ToolbarItem({ icon, label, labels, className, live, attributes, onClick, trailing }: ItemProps) {
  const content = (
    <>
      <MapControlIcon name={icon} />
      {labels ? <span className="ts-enroute-tb-label">{label}</span> : null}
      {trailing}
    </>
  );
  if (!live) return <span className={className}>{content}</span>;
  return (
    <button type="button" className={className} aria-label={labels ? undefined : label} title={labels ? undefined : label} onClick={onClick} {...attributes}>
      {content}
    </button>
  );
}

interface ItemsProps {
  labels: boolean;
  live: boolean;
  openMenu: OpenMenu;
  toggle: (menu: OpenMenu) => void;
  tools: { active: Record<ToolId, boolean>; press: (tool: ToolId) => void };
}

function ToolbarItems({ labels, live, openMenu, toggle, tools }: ItemsProps) {
  const { t } = useTranslation();
  const menus = useStyleMenus();
  const preset = useEnrouteMapStore((s) => s.preset);
  const menuClass = (open: boolean) => (open ? 'ts-enroute-tb-button is-open' : 'ts-enroute-tb-button');
  return (
    <>
      <ToolbarItem
        icon="presets"
        label={t(presetEntry(preset).i18nKey)}
        labels={labels}
        live={live}
        className={menuClass(openMenu === 'presets')}
        attributes={{
          'aria-haspopup': 'menu',
          'aria-expanded': openMenu === 'presets',
          'aria-label': `${t('enroute.layers.layerPreset')}: ${t(presetEntry(preset).i18nKey)}`,
          'data-testid': 'enroute-preset-button',
        }}
        onClick={() => toggle('presets')}
        trailing={labels ? <span aria-hidden="true">▾</span> : null}
      />
      <span className="ts-enroute-tb-sep" aria-hidden="true" />
      {DESKTOP_MENU_ORDER.filter((id) => menuHasEntries(menus[id])).map((id) => (
        <ToolbarItem
          key={id}
          icon={id}
          label={t(LAYER_MENUS[id].title)}
          labels={labels}
          live={live}
          className={menuClass(openMenu === id)}
          attributes={{ 'aria-haspopup': 'menu', 'aria-expanded': openMenu === id, 'data-menu-button': id }}
          onClick={() => toggle(id)}
        />
      ))}
      <span className="ts-enroute-tb-sep" aria-hidden="true" />
      {TOOLS.map((tool) => (
        <ToolbarItem
          key={tool.id}
          icon={tool.id}
          label={t(tool.label)}
          labels={labels}
          live={live}
          className={tools.active[tool.id] ? 'ts-enroute-tb-button is-active' : 'ts-enroute-tb-button'}
          attributes={{ 'aria-pressed': tools.active[tool.id], 'data-tool': tool.id }}
          onClick={() => tools.press(tool.id)}
        />
      ))}
    </>
  );
}

/** The bottom toolbar of tablet and wider screens: preset, six layer menus and the map tools. */
export function EnrouteControlPanelCustom() {
  const [openMenu, setOpenMenu] = useState<OpenMenu>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const rowRef = useRef<HTMLDivElement>(null);
  const labelledRef = useRef<HTMLDivElement>(null);
  const iconOnlyRef = useRef<HTMLDivElement>(null);
  const tools = useToolState(openMenu === 'traffic', (open) => setOpenMenu(open ? 'traffic' : null));
  const anchor = useBottomFloatingAnchor();
  const fit = useToolbarFit(labelledRef, iconOnlyRef, anchor.availableWidthPx, anchor.showLabels);
  useToolbarDragScroll(rowRef, fit.scrollable);
  const [row, setRow] = useState<HTMLDivElement | null>(null);
  const attachRow = useCallback((element: HTMLDivElement | null) => {
    rowRef.current = element;
    setRow(element);
  }, []);
  const edges = useScrollEdges(row);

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
  const items = { openMenu, toggle, tools };

  return (
    <div className="ts-enroute-toolbar-band" ref={rootRef} style={{ left: anchor.leftPx, right: anchor.rightPx }}>
      {openMenu ? (
        <div className="ts-enroute-popover">
          {openMenu === 'presets' ? (
            <PresetMenuContent onChosen={() => setOpenMenu(null)} />
          ) : (
            <LayerMenuContent menu={LAYER_MENUS[openMenu]} />
          )}
        </div>
      ) : null}
      <div
        className={fit.scrollable ? 'ts-enroute-toolbar ts-scroll-fades is-scrollable' : 'ts-enroute-toolbar'}
        ref={attachRow}
        data-more-start={fit.scrollable && edges.start}
        data-more-end={fit.scrollable && edges.end}
        style={{ maxWidth: Math.min(anchor.maxWidthPx, fit.contentMaxPx) }}
        data-testid="enroute-toolbar"
        data-display-mode={anchor.displayMode}
        data-labels={fit.showLabels ? 'shown' : 'hidden'}
      >
        <ToolbarItems labels={fit.showLabels} live {...items} />
      </div>
      <div className="ts-enroute-toolbar-measure" aria-hidden="true" inert>
        <div className="ts-enroute-toolbar" ref={labelledRef}>
          <ToolbarItems labels live={false} {...items} />
        </div>
        <div className="ts-enroute-toolbar" ref={iconOnlyRef}>
          <ToolbarItems labels={false} live={false} {...items} />
        </div>
      </div>
    </div>
  );
}
