import { useTranslation } from 'react-i18next';
import { chartCategoryConfig } from '../../../configs/charts/airportChartCategoryConfig';
import type { ChartItem } from '../../../types/charts';
import { PinIcon, MapLayerIcon } from '../../chartViewer/chartIcons';

interface ChartsListItemProps {
  chart: ChartItem;
  active: boolean;
  pinned: boolean;
  onMap: boolean;
  onOpen: () => void;
  onTogglePin: () => void;
  onPreviewOnMap: () => void;
}

/** One chart of the charts tab: opens on click, with its pin and map-preview buttons. */
export function ChartsListItem({ chart, active, pinned, onMap, onOpen, onTogglePin, onPreviewOnMap }: ChartsListItemProps) {
  const { t } = useTranslation();
  const category = chartCategoryConfig(chart.category);
  return (
    <li className={`ts-chart-row ${category.colorClassName}${active ? ' is-active' : ''}`} data-chart-id={chart.chart_id}>
      <button type="button" className="ts-chart-row-open" onClick={onOpen} aria-current={active ? 'true' : undefined}>
        <span className="ts-chart-row-name">{chart.name}</span>
        <span className="ts-chart-row-meta">
          {chart.airport_icao} · {category.label}
        </span>
      </button>
      <div className="ts-chart-row-actions">
        {chart.geo_collaborated ? (
          <button
            type="button"
            className="ts-chart-icon-button"
            aria-label={t('airports.charts.previewOnMap')}
            title={t('airports.charts.previewOnMap')}
            aria-pressed={onMap}
            onClick={onPreviewOnMap}
          >
            <MapLayerIcon />
          </button>
        ) : null}
        <button
          type="button"
          className="ts-chart-icon-button"
          aria-label={pinned ? t('airports.charts.unpin') : t('airports.charts.pin')}
          title={pinned ? t('airports.charts.unpin') : t('airports.charts.pin')}
          aria-pressed={pinned}
          onClick={onTogglePin}
        >
          <PinIcon filled={pinned} />
        </button>
      </div>
    </li>
  );
}
