import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { CHART_RASTER_OPACITY_RANGE, useChartRasterOverlayStore } from '../../store/chartRasterOverlayStore';
import { ToolbarIcons } from './chartIcons';
import './charts.css';

/** The chart on the map: its title, opacity and a close button, while it is shown. */
export function ChartRasterOverlayControl() {
  const { t } = useTranslation();
  const { phase, title, opacity, setOpacity, close } = useChartRasterOverlayStore();
  const [expanded, setExpanded] = useState(true);
  if (phase !== 'ready') return null;
  const percent = Math.round(opacity * 100);
  return (
    <div className="ts-chart-raster-control" role="group" aria-label={title}>
      <div className="ts-chart-raster-control-head">
        <span title={title}>{title}</span>
        <button
          type="button"
          className="ts-chart-icon-button"
          aria-expanded={expanded}
          aria-label={expanded ? t('chartViewer.collapse') : t('chartViewer.expand')}
          onClick={() => setExpanded((v) => !v)}
        >
          {expanded ? '▲' : '▼'}
        </button>
        <button type="button" className="ts-chart-icon-button" aria-label={t('chartViewer.closeOverlay')} onClick={close}>
          {ToolbarIcons.close}
        </button>
      </div>
      {expanded ? (
        <label>
          {t('chartViewer.opacity')}
          <input
            type="range"
            min={CHART_RASTER_OPACITY_RANGE[0] * 100}
            max={CHART_RASTER_OPACITY_RANGE[1] * 100}
            value={percent}
            onChange={(event) => setOpacity(Number(event.target.value) / 100)}
          />
          <output>{percent}%</output>
        </label>
      ) : null}
    </div>
  );
}
