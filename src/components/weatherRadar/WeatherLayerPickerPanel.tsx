import { useEffect, useRef, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { useWeatherRadarStore } from '../../hooks/weatherRadar/useWeatherRadarStore';
import { WEATHER_LAYERS } from './config/layerConfig';

/** All nine layers with check marks; a press outside the panel or its button closes it. */
export function WeatherLayerPickerPanel({ buttonRef }: { buttonRef: RefObject<HTMLElement | null> }) {
  const { t } = useTranslation();
  const selected = useWeatherRadarStore((s) => s.selectedLayers);
  const panelRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node;
      if (panelRef.current?.contains(target) || buttonRef.current?.contains(target)) return;
      useWeatherRadarStore.getState().setPickerOpen(false);
    };
    document.addEventListener('pointerdown', onPress);
    return () => document.removeEventListener('pointerdown', onPress);
  }, [buttonRef]);
  return (
    <div className="ts-wx-picker" ref={panelRef} role="dialog" aria-label={t('weatherRadar.layersPanelTitle')}>
      <div className="ts-wx-picker__head">
        <span>{t('weatherRadar.layersPanelTitle')}</span>
        <button type="button" className="ts-wx-button" aria-label={t('weatherRadar.closeLayersPanel')} onClick={() => useWeatherRadarStore.getState().setPickerOpen(false)}>
          ×
        </button>
      </div>
      <ul>
        {WEATHER_LAYERS.map((layer) => {
          const on = selected.includes(layer.id);
          return (
            <li key={layer.id}>
              <button
                type="button"
                role="menuitemcheckbox"
                aria-checked={on}
                data-layer={layer.id}
                className={on ? 'ts-wx-picker__item is-on' : 'ts-wx-picker__item'}
                onClick={() => useWeatherRadarStore.getState().toggleLayer(layer.id)}
              >
                <span className="ts-wx-picker__check" aria-hidden="true">
                  {on ? '✓' : ''}
                </span>
                {t(`weatherRadar.layersMeta.${layer.id}`)}
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}
