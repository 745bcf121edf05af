import { i18n } from '../../i18n';
import { getChartFile } from '../../services/charts/chartAssetDownload';
import { loadChartGeoreference } from '../../services/charts/chartGeo';
import { useChartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import type { ChartItem } from '../../types/charts';

function stillLoading(chartId: string): boolean {
  const s = useChartViewerOverlayStore.getState();
  return s.phase === 'loading' && s.chartId === chartId;
}

function stillOpen(chartId: string): boolean {
  const s = useChartViewerOverlayStore.getState();
  return s.phase !== 'closed' && s.chartId === chartId;
}

/**
 * Shows a chart in the viewer. A result for a chart the pilot has closed or
 * replaced meanwhile is dropped. With `withGeoreference` the chart's
 * georeference is fetched afterwards (only for charts that have one).
 */
export async function openChartByItem(chart: ChartItem, options: { withGeoreference?: boolean } = {}): Promise<void> {
  const viewer = useChartViewerOverlayStore.getState();
  const { chart_id: chartId, airport_icao: airportIcao } = chart;
  viewer.beginOpen({ title: chart.name, chartId, airportIcao, geoCollaborated: chart.geo_collaborated });
  try {
    const file = await getChartFile(airportIcao, chartId);
    if (!stillLoading(chartId)) return;
    useChartViewerOverlayStore.getState().markReady(file.blob, file.variant);
  } catch (error) {
    if (!stillLoading(chartId)) return;
    const message = error instanceof Error && error.message ? error.message : i18n.t('chartErrors.loadFailed');
    useChartViewerOverlayStore.getState().markError(message);
    return;
  }
  if (!options.withGeoreference || !chart.geo_collaborated) return;
  try {
    const planview = await loadChartGeoreference(airportIcao, chartId);
    if (planview && stillOpen(chartId)) useChartViewerOverlayStore.getState().setGeoPlanview(planview);
  } catch (error) {
    console.warn('[charts] georeference of the open chart not loaded', error);
  }
}
