import { useChartRasterOverlayStore } from '../../store/chartRasterOverlayStore';
import { useChartViewerOverlayStore } from '../../store/chartViewerOverlayStore';

/** Lays a chart over the map, or takes it off when it is already there; the viewer closes for the map. */
export function toggleChartRasterOverlay(chartId: string, airportIcao: string, name: string): void {
  const overlay = useChartRasterOverlayStore.getState();
  if (overlay.phase !== 'closed' && overlay.chartId === chartId) {
    overlay.close();
    return;
  }
  const viewer = useChartViewerOverlayStore.getState();
  if (viewer.phase !== 'closed') viewer.close();
  overlay.beginOpen(chartId, airportIcao.trim().toUpperCase(), name);
}
