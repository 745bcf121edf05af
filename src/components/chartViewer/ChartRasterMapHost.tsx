import type { ImageSource, Map as MapLibreMap, RasterLayerSpecification } from 'maplibre-gl';
import { useEffect, useRef } from 'react';
import { addSlotLayer, forgetSlotLayer } from '../../hooks/map/overlaySync';
import { i18n } from '../../i18n';
import { getChartFile } from '../../services/charts/chartAssetDownload';
import { chartImageBounds, loadChartGeoreference, type ChartImageBounds } from '../../services/charts/chartGeo';
import { chartRasterOpacity, decodeImage, renderNightCopy } from '../../services/charts/chartImageTheme';
import { useChartRasterOverlayStore } from '../../store/chartRasterOverlayStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import type { AppTheme } from '../../store/appThemeStore';
import { hasLayer, hasSource, removeLayersAndSource, setPaintSafe } from '../../utils/map/mapLayerOps';

export const CHART_RASTER_SOURCE_ID = 'ts-chart-raster-source';
export const CHART_RASTER_LAYER_ID = 'ts-chart-raster-layer';
const FLIGHT_PATH_SID_LAYER_ID = 'ts-dispatch-flight-path-sid';
const FIT_PADDING = 50;
const FIT = { duration: 800, maxZoom: 14 } as const;

/** The side panel covers the map's left part: the chart is fitted into the rest. */
function fitPadding() {
  const inset = parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--ts-overlay-left-inset')) || 0;
  return { top: FIT_PADDING, right: FIT_PADDING, bottom: FIT_PADDING, left: FIT_PADDING + inset };
}

interface LoadedChart {
  chartId: string;
  image: HTMLImageElement;
  dayUrl: string;
  nightUrl: string | null;
  bounds: ChartImageBounds;
  fitted: boolean;
}

function message(error: unknown, fallbackKey: string): string {
  return error instanceof Error && error.message ? error.message : i18n.t(fallbackKey);
}

function revoke(chart: LoadedChart | null): void {
  if (!chart) return;
  URL.revokeObjectURL(chart.dayUrl);
  if (chart.nightUrl) URL.revokeObjectURL(chart.nightUrl);
}

function removeRaster(map: MapLibreMap): void {
  removeLayersAndSource(map, [CHART_RASTER_LAYER_ID], CHART_RASTER_SOURCE_ID);
  forgetSlotLayer(map, 'georef-chart', CHART_RASTER_LAYER_ID);
}

async function nightUrlOf(chart: LoadedChart): Promise<string> {
  chart.nightUrl ??= await renderNightCopy(chart.image);
  return chart.nightUrl;
}

/** Lays the chosen georeferenced chart over the enroute map, under every other overlay. */
export function ChartRasterMapHost() {
  const map = useEnrouteMapStore((s) => s.map);
  const styled = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const theme = useEnrouteMapStore((s) => s.theme);
  const phase = useChartRasterOverlayStore((s) => s.phase);
  const chartId = useChartRasterOverlayStore((s) => s.chartId);
  const airportIcao = useChartRasterOverlayStore((s) => s.airportIcao);
  const opacity = useChartRasterOverlayStore((s) => s.opacity);
  const loaded = useRef<LoadedChart | null>(null);
  const loadToken = useRef(0);
  const themeRef = useRef<AppTheme>(theme);
  themeRef.current = theme;

  // Loading: the file and the georeference together; a result for a chart no longer wanted is dropped.
  useEffect(() => {
    if (phase === 'closed') {
      loadToken.current++;
      if (map) removeRaster(map);
      revoke(loaded.current);
      loaded.current = null;
      return;
    }
    if (phase !== 'loading' || loaded.current?.chartId === chartId) {
      if (phase === 'loading') useChartRasterOverlayStore.getState().markReady();
      return;
    }
    const token = ++loadToken.current;
    const wanted = () => {
      const s = useChartRasterOverlayStore.getState();
      return token === loadToken.current && s.phase === 'loading' && s.chartId === chartId;
    };
    const store = useChartRasterOverlayStore.getState;
    void (async () => {
      let file: Awaited<ReturnType<typeof getChartFile>>;
      let planview: Awaited<ReturnType<typeof loadChartGeoreference>>;
      try {
        [file, planview] = await Promise.all([getChartFile(airportIcao, chartId), loadChartGeoreference(airportIcao, chartId)]);
      } catch (error) {
        if (wanted()) store().markError(message(error, 'chartViewer.errors.geoLoadFailed'));
        return;
      }
      if (!wanted()) return;
      if (!planview) {
        store().markError(i18n.t('chartViewer.errors.geoRefMissing'));
        return;
      }
      const dayUrl = URL.createObjectURL(file.blob);
      let image: HTMLImageElement;
      try {
        image = await decodeImage(dayUrl);
      } catch {
        URL.revokeObjectURL(dayUrl);
        if (wanted()) store().markError(i18n.t('chartViewer.errors.imageDecode'));
        return;
      }
      const chart: LoadedChart = { chartId, image, dayUrl, nightUrl: null, bounds: chartImageBounds(planview, image.naturalWidth, image.naturalHeight), fitted: false };
      if (themeRef.current === 'dark') {
        try {
          await nightUrlOf(chart);
        } catch (error) {
          console.warn('[chartRaster] night copy not rendered', error);
        }
      }
      if (!wanted()) {
        revoke(chart);
        return;
      }
      revoke(loaded.current);
      loaded.current = chart;
      store().markReady();
    })();
  }, [phase, chartId, airportIcao, map]);

  // Ready: the image source and layer in place, the day or night copy by theme.
  useEffect(() => {
    const chart = loaded.current;
    if (!map || !styled || phase !== 'ready' || !chart || chart.chartId !== chartId) return;
    let live = true;
    void (async () => {
      let url = chart.dayUrl;
      if (theme === 'dark') {
        try {
          url = await nightUrlOf(chart);
        } catch (error) {
          console.warn('[chartRaster] night copy not rendered; keeping the current image', error);
          const current = (map.getSource(CHART_RASTER_SOURCE_ID) as ImageSource | undefined)?.url;
          url = current ?? chart.dayUrl;
        }
      }
      if (!live || loaded.current !== chart) return;
      const coordinates = chart.bounds.corners;
      try {
        const source = map.getSource(CHART_RASTER_SOURCE_ID) as ImageSource | undefined;
        if (source && hasLayer(map, CHART_RASTER_LAYER_ID)) {
          source.updateImage({ url, coordinates });
        } else {
          removeRaster(map);
          map.addSource(CHART_RASTER_SOURCE_ID, { type: 'image', url, coordinates });
          const layer: RasterLayerSpecification = {
            id: CHART_RASTER_LAYER_ID,
            type: 'raster',
            source: CHART_RASTER_SOURCE_ID,
            paint: {
              'raster-opacity': chartRasterOpacity(useChartRasterOverlayStore.getState().opacity, theme),
              'raster-resampling': 'linear',
              'raster-fade-duration': 0,
            },
          };
          addSlotLayer(map, 'georef-chart', layer, FLIGHT_PATH_SID_LAYER_ID);
        }
        setPaintSafe(map, CHART_RASTER_LAYER_ID, 'raster-opacity', chartRasterOpacity(useChartRasterOverlayStore.getState().opacity, theme));
      } catch (error) {
        console.warn('[chartRaster] chart not placed on the map', error);
        removeRaster(map);
        return;
      }
      if (!chart.fitted) {
        chart.fitted = true;
        const { west, south, east, north } = chart.bounds;
        map.fitBounds([[west, south], [east, north]], { ...FIT, padding: fitPadding() });
      }
    })();
    return () => {
      live = false;
    };
  }, [map, styled, phase, chartId, theme]);

  useEffect(() => {
    if (map && phase === 'ready' && hasSource(map, CHART_RASTER_SOURCE_ID)) {
      setPaintSafe(map, CHART_RASTER_LAYER_ID, 'raster-opacity', chartRasterOpacity(opacity, theme));
    }
  }, [map, phase, opacity, theme]);

  useEffect(
    () => () => {
      loadToken.current++;
      if (map) removeRaster(map);
      revoke(loaded.current);
      loaded.current = null;
    },
    [map],
  );

  return null;
}
