import { useTranslation } from 'react-i18next';
import { isLayerGroupVisible } from '../../../configs/map/enrouteLayerGroups';
import { AIRWAY_BANDS } from '../../../configs/map/enrouteMapFilters';
import { ENROUTE_MAP_PRESETS } from '../../../configs/map/enrouteMapPresets';
import { layersCustomised, useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { AIRPORT_CATEGORY_LABELS, AIRWAY_BAND_LABELS, type LayerMenu, type MenuEntry } from './controlMenus';
import { useStyleMenus } from './useStyleMenus';

function Check({ on }: { on: boolean }) {
  return <span className={on ? 'ts-enroute-check is-on' : 'ts-enroute-check'} aria-hidden="true">{on ? '✓' : ''}</span>;
}

function Entry({ entry }: { entry: MenuEntry }) {
  const { t } = useTranslation();
  const s = useEnrouteMapStore();
  switch (entry.kind) {
    case 'heading':
      return <div className="ts-enroute-menu-heading">{t(entry.label)}</div>;
    case 'group': {
      const visible = isLayerGroupVisible(entry.group, s.preset, s.overrides);
      return (
        <button
          type="button"
          role="menuitemcheckbox"
          aria-checked={visible}
          data-layer-group={entry.group}
          className="ts-enroute-menu-item"
          onClick={() => s.setLayerGroupOverride(entry.group, !visible)}>
          <Check on={visible} />
          <span className="ts-enroute-menu-label">
            {entry.literal ? entry.label : t(entry.label)}
            {entry.description ? <small>{t(entry.description)}</small> : null}
          </span>
        </button>
      );
    }
    case 'categories':
      return (
        <div className="ts-enroute-menu-chips">
          {AIRPORT_CATEGORY_LABELS.map(({ category, label, literal }) => (
            <button
              key={category}
              type="button"
              aria-pressed={s.airportCategories[category]}
              className={s.airportCategories[category] ? 'ts-enroute-chip is-on' : 'ts-enroute-chip'}
              onClick={() => s.setAirportCategory(category, !s.airportCategories[category])}>
              {literal ? label : t(label)}
            </button>
          ))}
          <button type="button" className="ts-enroute-chip" onClick={s.selectAllAirportCategories}>
            {t('enroute.layerMenus.selectAll')}
          </button>
        </div>
      );
    case 'airwayBands':
      return (
        <div className="ts-enroute-menu-chips">
          {AIRWAY_BANDS.map((band) => (
            <button
              key={band}
              type="button"
              aria-pressed={s.airwayBand === band}
              className={s.airwayBand === band ? 'ts-enroute-chip is-on' : 'ts-enroute-chip'}
              onClick={() => s.setAirwayBand(band)}>
              {t(AIRWAY_BAND_LABELS[band])}
            </button>
          ))}
        </div>
      );
    case 'trafficSwitches':
      return (
        <>
          <button type="button" role="menuitemcheckbox" aria-checked={s.trafficEnabled} className="ts-enroute-menu-item" onClick={s.toggleTrafficEnabled}>
            <Check on={s.trafficEnabled} />
            <span className="ts-enroute-menu-label">{t('enroute.tools.traffic')}</span>
          </button>
          <button type="button" role="menuitemcheckbox" aria-checked={s.atcEnabled} className="ts-enroute-menu-item" onClick={s.toggleAtcEnabled}>
            <Check on={s.atcEnabled} />
            <span className="ts-enroute-menu-label">ATC</span>
          </button>
        </>
      );
  }
}

export function LayerMenuContent({ menu: whole }: { menu: LayerMenu }) {
  const { t } = useTranslation();
  const menu = useStyleMenus()[whole.id];
  return (
    <div className="ts-enroute-menu" role="menu" aria-label={t(menu.title)} data-menu={menu.id}>
      <div className="ts-enroute-menu-title">{t(menu.title)}</div>
      {menu.entries.map((entry, i) => (
        <Entry key={i} entry={entry} />
      ))}
    </div>
  );
}

export function PresetMenuContent({ onChosen }: { onChosen: () => void }) {
  const { t } = useTranslation();
  const s = useEnrouteMapStore();
  return (
    <div className="ts-enroute-menu" role="menu" aria-label={t('enroute.layers.preset')} data-menu="presets">
      <div className="ts-enroute-menu-title">{t('enroute.layers.preset')}</div>
      {ENROUTE_MAP_PRESETS.map((p) => (
        <button
          key={p.key}
          type="button"
          role="menuitemradio"
          aria-checked={s.preset === p.key}
          data-preset-id={p.pickerId}
          className={s.preset === p.key ? 'ts-enroute-menu-item is-current' : 'ts-enroute-menu-item'}
          onClick={() => {
            s.setPreset(p.key);
            onChosen();
          }}>
          <Check on={s.preset === p.key} />
          <span className="ts-enroute-menu-label">{t(p.i18nKey)}</span>
        </button>
      ))}
      {layersCustomised(s) ? (
        <>
          <hr className="ts-enroute-menu-divider" />
          <button type="button" className="ts-enroute-menu-item" onClick={s.resetOverrides}>
            <span className="ts-enroute-menu-label">{t('enroute.layers.resetOverrides')}</span>
          </button>
        </>
      ) : null}
    </div>
  );
}
