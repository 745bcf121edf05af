import { useDeferredValue, useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { AIRPORT_CHART_CATEGORIES } from '../../../configs/charts/airportChartCategoryConfig';
import { usePinboardList } from '../../../hooks/charts/usePinboardList';
import { loadAirportCharts } from '../../../services/charts/chartCatalogue';
import { getPinboard, setChartPinned } from '../../../services/charts/pinboard';
import { filterCharts, groupCharts, type ChartGroup } from '../../../services/infoParse/chartsParse';
import { useChartRasterOverlayStore } from '../../../store/chartRasterOverlayStore';
import { useChartViewerOverlayStore } from '../../../store/chartViewerOverlayStore';
import type { ChartCategory, ChartItem } from '../../../types/charts';
import { openChartByItem } from '../../../viewModels/charts/openChartByItem';
import { toggleChartRasterOverlay } from '../../../viewModels/charts/toggleChartRasterOverlay';
import { FoldingGroup } from '../shared/FoldingGroup';
import { ChartsListItem } from './ChartsListItem';
import '../../chartViewer/charts.css';

type ListState = { phase: 'loading' } | { phase: 'ready'; charts: ChartItem[] } | { phase: 'error'; message: string };

function useAirportCharts(icao: string): [ListState, () => void] {
  const [state, setState] = useState<ListState>({ phase: 'loading' });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let live = true;
    setState({ phase: 'loading' });
    loadAirportCharts(icao).then(
      (charts) => live && setState({ phase: 'ready', charts }),
      (error: unknown) => live && setState({ phase: 'error', message: error instanceof Error ? error.message : String(error) }),
    );
    return () => {
      live = false;
    };
  }, [icao, attempt]);
  return [state, () => setAttempt((n) => n + 1)];
}

function groupTitle(group: ChartGroup, t: (key: string) => string): string {
  if (group.kind === 'apt-all') return t('airports.charts.groups.airport');
  if (group.kind === 'general') return t('airports.charts.groups.general');
  return group.key;
}

/** The airport's charts by category and runway; a row opens the chart in the viewer. */
export function ChartsTabPage({ icao }: { icao: string }) {
  const { t } = useTranslation();
  const [list, retry] = useAirportCharts(icao);
  const pins = usePinboardList();
  const [category, setCategory] = useState<ChartCategory>('APT');
  const [query, setQuery] = useState('');
  const deferredQuery = useDeferredValue(query);
  const viewerChartId = useChartViewerOverlayStore((s) => (s.phase === 'closed' ? '' : s.chartId));
  const mapChartId = useChartRasterOverlayStore((s) => (s.phase === 'closed' ? '' : s.chartId));

  useEffect(() => {
    // The pinboard loads on its own: a failure leaves the pins unmarked, never the list empty.
    getPinboard().catch((error: unknown) => console.warn('[charts] pinboard not loaded', error));
  }, []);

  const pinnedIds = useMemo(() => new Set((pins ?? []).map((p) => p.chart_id)), [pins]);
  const charts = list.phase === 'ready' ? list.charts : [];
  const groups = useMemo(
    () => groupCharts(filterCharts(charts.filter((c) => c.category === category), deferredQuery)),
    [charts, category, deferredQuery],
  );

  if (list.phase === 'loading') {
    return (
      <p className="ts-airport-status" role="status">
        {t('airports.charts.loading')}
      </p>
    );
  }
  if (list.phase === 'error') {
    return (
      <div className="ts-airport-page">
        <p className="ts-airport-status is-error" role="alert">
          {list.message}
        </p>
        <button type="button" className="ts-airport-chip-button" onClick={retry}>
          {t('airports.charts.retry')}
        </button>
      </div>
    );
  }

  return (
    <div className="ts-airport-page ts-charts-page">
      <div className="ts-chart-categories" role="group" aria-label={t('airports.tabs.charts')}>
        {AIRPORT_CHART_CATEGORIES.map((c) => (
          <button
            key={c.category}
            type="button"
            className={`ts-chart-category ${c.colorClassName}${c.category === category ? ' is-active' : ''}`}
            aria-pressed={c.category === category}
            onClick={() => setCategory(c.category)}
          >
            {c.label}
          </button>
        ))}
      </div>
      <input
        type="search"
        className="ts-airport-search-input"
        value={query}
        placeholder={t('airports.charts.search')}
        aria-label={t('airports.charts.search')}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => setQuery(event.target.value)}
      />
      {groups.length === 0 ? <p className="ts-airport-summary">{t('airports.charts.emptyCategory')}</p> : null}
      {groups.map((group) => (
        <FoldingGroup key={`${category}:${group.key}`} title={groupTitle(group, t)} badge={group.charts.length}>
          <ul className="ts-airport-list ts-chart-list">
            {group.charts.map((chart) => (
              <ChartsListItem
                key={chart.chart_id}
                chart={chart}
                active={chart.chart_id === viewerChartId || chart.chart_id === mapChartId}
                pinned={pinnedIds.has(chart.chart_id)}
                onMap={chart.chart_id === mapChartId}
                onOpen={() => void openChartByItem(chart, { withGeoreference: true })}
                onTogglePin={() =>
                  void setChartPinned(chart.chart_id, !pinnedIds.has(chart.chart_id), chart).catch((error: unknown) =>
                    console.warn('[charts] pin change refused', error),
                  )
                }
                onPreviewOnMap={() => toggleChartRasterOverlay(chart.chart_id, chart.airport_icao, chart.name)}
              />
            ))}
          </ul>
        </FoldingGroup>
      ))}
    </div>
  );
}
