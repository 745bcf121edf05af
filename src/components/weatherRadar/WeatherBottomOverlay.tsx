import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useWeatherRadarStore } from '../../hooks/weatherRadar/useWeatherRadarStore';
import { RadarTimeline } from './RadarTimeline';
import { WeatherLayerPickerPanel } from './WeatherLayerPickerPanel';
import { WeatherLegend } from './WeatherLegend';
import { useWeatherOverlayPlacement } from './overlayPlacement';
import './weatherRadar.css';

/** The weather tool's panel over the bottom of the map: switches, timeline, legend, picker. */
export function WeatherBottomOverlay() {
  const { t } = useTranslation();
  const enabled = useWeatherRadarStore((s) => s.enabled);
  const pickerOpen = useWeatherRadarStore((s) => s.pickerOpen);
  const airsigmet = useWeatherRadarStore((s) => s.airsigmetEnabled);
  const airsigmetLoading = useWeatherRadarStore((s) => s.airsigmetLoading);
  const loading = useWeatherRadarStore((s) => s.detailDataLoading);
  const error = useWeatherRadarStore((s) => s.layerError);
  const layersButton = useRef<HTMLButtonElement>(null);
  const placement = useWeatherOverlayPlacement(enabled);
  if (!enabled || !placement) return null;
  const store = useWeatherRadarStore.getState;
  return (
    <section
      className={placement === 'phone' ? 'ts-wx-overlay is-phone' : 'ts-wx-overlay'}
      style={placement === 'phone' ? undefined : { left: placement.leftPx, width: placement.widthPx }}
      aria-label={t('weatherRadar.title')}
      data-testid="weather-overlay"
    >
      <header className="ts-wx-overlay__head">
        <h2>{t('weatherRadar.title')}</h2>
        <label className="ts-wx-switch">
          <input type="checkbox" checked={airsigmet} onChange={(e) => store().setAirsigmetEnabled(e.target.checked)} />
          <span>{t(airsigmetLoading ? 'weatherRadar.airsigmetLoading' : 'weatherRadar.airsigmet')}</span>
        </label>
        <button
          type="button"
          ref={layersButton}
          className="ts-wx-button ts-wx-layers-button"
          aria-expanded={pickerOpen}
          onClick={() => store().setPickerOpen(!pickerOpen)}
        >
          {t('weatherRadar.layers')}
        </button>
      </header>
      <RadarTimeline />
      {loading ? <p className="ts-wx-note">{t('weatherRadar.dataLoading')}</p> : <WeatherLegend />}
      {error ? (
        <p className="ts-wx-error" role="alert">
          {t(error.key, error.params)}
        </p>
      ) : null}
      {pickerOpen ? <WeatherLayerPickerPanel buttonRef={layersButton} /> : null}
    </section>
  );
}
