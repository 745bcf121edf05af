import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useWeatherRadarStore } from '../../hooks/weatherRadar/useWeatherRadarStore';
import { weatherLayerConfig } from './config/layerConfig';

/** One page per selected layer: name, page of pages, the colour bar and its ends. */
export function WeatherLegend() {
  const { t } = useTranslation();
  const selected = useWeatherRadarStore((s) => s.selectedLayers);
  const [page, setPage] = useState(0);
  const key = selected.join(',');
  useEffect(() => setPage(0), [key]);
  const current = selected[Math.min(page, selected.length - 1)];
  if (!current) return null;
  const config = weatherLayerConfig(current);
  const count = selected.length;
  const radarEnds = current === 'radar';
  return (
    <div className="ts-wx-legend" data-testid="wx-legend">
      <div className="ts-wx-legend__head">
        {count > 1 ? (
          <button type="button" className="ts-wx-button" aria-label={t('weatherRadar.legendPrev')} onClick={() => setPage((p) => (p - 1 + count) % count)}>
            ‹
          </button>
        ) : null}
        <span className="ts-wx-legend__name">{t(`weatherRadar.layersMeta.${current}`)}</span>
        <span className="ts-wx-legend__page">
          {Math.min(page, count - 1) + 1} / {count}
        </span>
        {count > 1 ? (
          <button type="button" className="ts-wx-button" aria-label={t('weatherRadar.legendNext')} onClick={() => setPage((p) => (p + 1) % count)}>
            ›
          </button>
        ) : null}
      </div>
      <div className="ts-wx-legend__bar" style={{ backgroundImage: config.legendGradient }} />
      <div className="ts-wx-legend__ends">
        <span>{radarEnds ? t('weatherRadar.legend.light') : config.legendMin}</span>
        <span>{radarEnds ? t('weatherRadar.legend.severe') : config.legendMax}</span>
      </div>
    </div>
  );
}
