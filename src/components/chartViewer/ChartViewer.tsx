import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useAirportPanelStore } from '../../store/airportPanelStore';
import { useChartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { usePinboardOverlayStore } from '../../store/pinboardOverlayStore';
import { ToolbarIcons } from './chartIcons';
import { ImageChartStage } from './ImageChartStage';
import { PdfChartStage } from './PdfChartStage';
import { resolveVariant } from './resolveVariant';
import './charts.css';

/** The open chart beside the panels (the whole screen on phones); Escape closes it. */
export function ChartViewer() {
  const { t } = useTranslation();
  const s = useChartViewerOverlayStore();
  const rootRef = useRef<HTMLDivElement>(null);
  const open = s.phase !== 'closed';

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || usePinboardOverlayStore.getState().open) return;
      useChartViewerOverlayStore.getState().close();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open]);

  useEffect(() => {
    if (open) rootRef.current?.focus();
  }, [open, s.chartId]);

  // The procedure tab draws on the map: the chart makes way for it.
  useEffect(
    () =>
      useAirportPanelStore.subscribe((state, previous) => {
        if (state.activeTab === 'procedure' && previous.activeTab !== 'procedure') useChartViewerOverlayStore.getState().close();
      }),
    [],
  );

  if (!open) return null;
  const variant = s.phase === 'ready' ? resolveVariant(s.variant, s.source) : null;

  return (
    <div ref={rootRef} className="ts-chart-viewer" role="dialog" aria-label={s.title} tabIndex={-1} data-variant={variant ?? s.phase}>
      <header className="ts-chart-viewer-header">
        <button type="button" className="ts-chart-icon-button" aria-label={t('chartViewer.close')} title={t('chartViewer.close')} onClick={s.close}>
          {ToolbarIcons.close}
        </button>
        <span className="ts-chart-viewer-title">{s.title}</span>
      </header>
      {s.phase === 'loading' ? (
        <p className="ts-chart-viewer-status" role="status">
          {t('chartViewer.loading')}
        </p>
      ) : null}
      {s.phase === 'error' ? (
        <p className="ts-chart-viewer-status is-error" role="alert">
          {s.error}
        </p>
      ) : null}
      {s.phase === 'ready' && s.source && variant === 'image' ? (
        <ImageChartStage key={s.chartId} source={s.source} chartId={s.chartId} airportIcao={s.airportIcao} title={s.title} geoCollaborated={s.geoCollaborated} />
      ) : null}
      {s.phase === 'ready' && s.source && variant === 'pdf' ? (
        <PdfChartStage key={s.chartId} source={s.source} title={s.title} onLoaded={() => rootRef.current?.focus()} />
      ) : null}
    </div>
  );
}
