import { useEffect, useRef, useState } from 'react';
import { isScalarLayerId, type ScalarLayerId } from '../../components/weatherRadar/config/layerConfig';
import { weatherAirsegmet } from '../../services/api/services/weather';
import { dispatchAppEvent } from '../../services/events/appCustomEvents';
import { AirSigmetLayerManager, keepAreas } from '../../services/map/weatherRadar/AirSigmetLayerManager';
import { ScalarWeatherLayerManager, type ScalarRenderer } from '../../services/map/weatherRadar/ScalarWeatherLayerManager';
import { WeatherRadarLayerManager } from '../../services/map/weatherRadar/WeatherRadarLayerManager';
import { WindLayerManager } from '../../services/map/weatherRadar/WindLayerManager';
import { airSigmetSearchItem, matchAirSigmetRecord } from '../../services/weatherRadar/airSigmetSearchItem';
import {
  fetchWeatherGeojson,
  fetchWeatherManifest,
  fetchWeatherWind,
  manifestFile,
  type WeatherPointCollection,
  type WindRecord,
} from '../../services/weatherRadar/localWeatherService';
import { fetchRadarFrames } from '../../services/weatherRadar/rainViewerService';
import { WeatherRadarError } from '../../services/weatherRadar/weatherRadarError';
import { startWeatherRefresh } from '../../services/weatherRadar/weatherRefresh';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { useWeatherRadarPlayback } from './useWeatherRadarPlayback';
import { useWeatherRadarStore } from './useWeatherRadarStore';

interface Managers {
  radar: WeatherRadarLayerManager;
  scalar: ScalarWeatherLayerManager;
  wind: WindLayerManager;
  airsigmet: AirSigmetLayerManager;
}

/** The faster engine, measured side by side: the WebAssembly module, loaded on first use. */
async function loadScalarRenderer(): Promise<ScalarRenderer> {
  try {
    const { loadTarselRaster } = await import('../../utils/wasm/tarsel-raster');
    return await loadTarselRaster();
  } catch (error) {
    console.warn('the raster module could not be loaded; drawing in TypeScript', error);
    const { renderScalarRaster } = await import('../../services/map/weatherRadar/scalarRaster');
    return renderScalarRaster;
  }
}

function reportError(error: unknown): void {
  if (error instanceof DOMException && error.name === 'AbortError') return;
  const store = useWeatherRadarStore.getState();
  if (error instanceof WeatherRadarError) store.setLayerError({ key: error.i18nKey, params: error.params });
  else store.setLayerError({ key: 'weatherRadar.errors.requestFailed', params: { name: 'weather', status: String((error as Error)?.message ?? error) } });
}

/** Mounted by the basemap: keeps the weather layers on the enroute map in step with the weather store. */
export function useWeatherRadarMapController(): void {
  const map = useEnrouteMapStore((s) => s.map);
  const styleLoaded = useEnrouteMapStore((s) => s.mapStyleLoaded);
  const enabled = useWeatherRadarStore((s) => s.enabled);
  const selected = useWeatherRadarStore((s) => s.selectedLayers);
  const frames = useWeatherRadarStore((s) => s.radarFrames);
  const frameIndex = useWeatherRadarStore((s) => s.radarFrameIndex);
  const host = useWeatherRadarStore((s) => s.radarHost);
  const radarOpacity = useWeatherRadarStore((s) => s.radarOpacity);
  const detailOpacity = useWeatherRadarStore((s) => s.detailOpacity);
  const manifest = useWeatherRadarStore((s) => s.latestManifest);
  const airsigmetEnabled = useWeatherRadarStore((s) => s.airsigmetEnabled);
  const [managers, setManagers] = useState<Managers | null>(null);
  const [cycle, setCycle] = useState(0);
  const files = useRef(new Map<string, Promise<WeatherPointCollection>>());
  const wind = useRef<{ version: string; data: Promise<WindRecord[]> } | null>(null);
  useWeatherRadarPlayback();

  useEffect(() => {
    if (!map || !styleLoaded) return;
    let created: Managers;
    try {
      created = {
        radar: new WeatherRadarLayerManager(map),
        scalar: new ScalarWeatherLayerManager(map, { renderer: loadScalarRenderer, onLoadError: (_id, error) => reportError(error) }),
        wind: new WindLayerManager(map, 14),
        airsigmet: new AirSigmetLayerManager(map),
      };
    } catch (error) {
      reportError(error);
      return;
    }
    created.airsigmet.bindClick((properties) => {
      const record = matchAirSigmetRecord(properties, useWeatherRadarStore.getState().airsigmetFeatures);
      dispatchAppEvent('ts-map-open-search-item', airSigmetSearchItem(record));
    });
    setManagers(created);
    return () => {
      setManagers(null);
      created.radar.destroy();
      created.scalar.destroy();
      created.wind.destroy();
      created.airsigmet.destroy();
    };
  }, [map, styleLoaded]);

  // Refresh cycle while the tool is on.
  useEffect(() => {
    if (!enabled) return;
    return startWeatherRefresh({
      fetchManifest: (signal) => fetchWeatherManifest(signal),
      fetchFrames: (signal) => fetchRadarFrames(signal),
      getState: () => useWeatherRadarStore.getState(),
      onVersionChange: () => {
        files.current.clear();
        wind.current = null;
      },
      onCycle: () => setCycle((n) => n + 1),
    });
  }, [enabled]);

  // Selection hygiene and the radar.
  useEffect(() => {
    if (!managers) return;
    if (!enabled) {
      managers.radar.setVisible(false);
      managers.scalar.clear();
      managers.wind.setVisible(false);
      useWeatherRadarStore.getState().setDetailDataLoading(false);
      return;
    }
    const frame = frames[frameIndex];
    if (selected.includes('radar') && frame && host) {
      managers.radar.setOpacity(radarOpacity);
      managers.radar.setVisible(managers.radar.updateFrame(host, frame.path));
    } else {
      managers.radar.setVisible(false);
    }
  }, [managers, enabled, selected, frames, frameIndex, host, radarOpacity]);

  // Data fields and wind.
  useEffect(() => {
    if (!managers || !enabled) return;
    managers.scalar.setOpacity(detailOpacity);
    managers.wind.setOpacity(detailOpacity);
    const scalarIds = selected.filter(isScalarLayerId);
    const wantWind = selected.includes('wind');
    if (!manifest) {
      if (!scalarIds.length) managers.scalar.setVisible(false);
      if (!wantWind) managers.wind.setVisible(false);
      return;
    }
    let cancelled = false;
    const controller = new AbortController();
    const version = manifest.updatedAtUtc;
    const store = useWeatherRadarStore.getState();
    store.setLayerError(null);
    const loads: Promise<unknown>[] = [];
    const loader = (id: ScalarLayerId) => {
      let file = files.current.get(id);
      if (!file) {
        file = Promise.resolve().then(() => fetchWeatherGeojson(manifestFile(manifest, id), version, controller.signal, id));
        file.catch(() => files.current.delete(id));
        files.current.set(id, file);
      }
      return file;
    };
    if (scalarIds.length) loads.push(managers.scalar.syncVisibleLayers(selected, loader, version));
    else managers.scalar.setVisible(false);
    if (wantWind) {
      if (!wind.current || wind.current.version !== version) {
        const data = Promise.resolve().then(() => fetchWeatherWind(manifestFile(manifest, 'wind'), version, controller.signal));
        wind.current = { version, data };
        data.catch(() => {
          if (wind.current?.data === data) wind.current = null;
        });
      }
      const data = wind.current.data;
      loads.push(
        managers.wind.ensureLoaded(() => data).then(() => {
          if (!cancelled) managers.wind.setVisible(true);
        }),
      );
    } else {
      managers.wind.setVisible(false);
    }
    if (loads.length) {
      store.setDetailDataLoading(true);
      void Promise.allSettled(loads).then((results) => {
        if (cancelled) return;
        useWeatherRadarStore.getState().setDetailDataLoading(false);
        for (const r of results) if (r.status === 'rejected') reportError(r.reason);
      });
    }
    return () => {
      cancelled = true;
      controller.abort();
      useWeatherRadarStore.getState().setDetailDataLoading(false);
    };
  }, [managers, enabled, selected, manifest, detailOpacity]);

  // AIRMET/SIGMET: a backend call, loaded when switched on and on each refresh cycle; a failed
  // fetch keeps the areas on screen.
  useEffect(() => {
    if (!managers) return;
    if (!enabled || !airsigmetEnabled) {
      managers.airsigmet.setVisible(false);
      return;
    }
    managers.airsigmet.setVisible(true);
    const controller = new AbortController();
    const store = useWeatherRadarStore.getState();
    store.setAirsigmetLoading(true);
    weatherAirsegmet({ signal: controller.signal })
      .then((envelope) => {
        if (controller.signal.aborted) return;
        const areas = keepAreas(envelope.data ?? null);
        managers.airsigmet.setData(areas);
        useWeatherRadarStore.getState().setAirsigmetFeatures(areas.map((f) => f.properties));
      })
      .catch((error: unknown) => {
        if (!controller.signal.aborted) reportError(error);
      })
      .finally(() => {
        if (!controller.signal.aborted) useWeatherRadarStore.getState().setAirsigmetLoading(false);
      });
    return () => {
      controller.abort();
      useWeatherRadarStore.getState().setAirsigmetLoading(false);
    };
  }, [managers, enabled, airsigmetEnabled, cycle]);
}
