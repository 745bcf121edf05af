import { useEffect, useRef, useState } from 'react';
import '../enroute.css';
import { useTranslation } from 'react-i18next';
import { setAppSplashText } from '../../../boot/appSplash';
import { bootSplashMessages } from '../../../boot/bootSplashMessages';
import { hasValidSession, whenSessionReady } from '../../../boot/sessionGate';
import { useEnrouteMapLayerController } from '../../../hooks/map/useEnrouteMapLayerController';
import { useWeatherRadarMapController } from '../../../hooks/weatherRadar/useWeatherRadarMapController';
import { WeatherBottomOverlay } from '../../weatherRadar/WeatherBottomOverlay';
import { installMapContextSearchBinding } from '../../../services/map/mapContextSearchBinding';
import { exposeMapForDebugging } from '../../../services/map/mapDebugHandle';
import { addStyleImages, loadStyleImages } from '../../../services/map/styleImages';
import { fetchEnrouteStyle } from '../../../services/map/styleLoader';
import { bindViewPersistence } from '../../../services/map/viewPersistence';
import { useAppInitStore } from '../../../store/appInitStore';
import { useAppThemeStore } from '../../../store/appThemeStore';
import { useBootSplashStore } from '../../../store/bootSplashStore';
import { useEnrouteMapStore } from '../../../store/enrouteMapStore';
import { MapStyleBoot } from './mapStyleBoot';

type CreateEnrouteMap = typeof import('../../../services/map/mapInitializer').createEnrouteMap;

export const RESIZE_DEBOUNCE_MS = 220;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The one enroute map of the page: created on mount, styled once the session allows. */
export function Basemap() {
  const { t } = useTranslation();
  const containerRef = useRef<HTMLDivElement>(null);
  const bootRef = useRef<MapStyleBoot | null>(null);
  const [failed, setFailed] = useState(false);
  useEnrouteMapLayerController();
  useWeatherRadarMapController();

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    const store = useEnrouteMapStore.getState();
    const markMapBootFinished = () => useBootSplashStore.getState().markMapBootFinished();
    let unmounted = false;

    setAppSplashText(bootSplashMessages.initializingWorkspace);
    // Without a map the page stays usable: the boot is reported finished once the session is known.
    const continueWithoutMap = (error: unknown) => {
      console.error('the map could not be created:', error);
      setFailed(true);
      void whenSessionReady().then(() => {
        if (!unmounted) markMapBootFinished();
      });
    };

    const startMap = (createEnrouteMap: CreateEnrouteMap): (() => void) | null => {
      let map: ReturnType<CreateEnrouteMap>;
      try {
        map = createEnrouteMap(container);
      } catch (error) {
        // no WebGL here
        continueWithoutMap(error);
        return null;
      }
      const stopViewPersistence = bindViewPersistence(map);
      const stopContextSearch = installMapContextSearchBinding(map);
      store.setMap(map);
      exposeMapForDebugging(map);

      let resizeTimer: ReturnType<typeof setTimeout> | undefined;
      const scheduleResize = () => {
        clearTimeout(resizeTimer);
        resizeTimer = setTimeout(() => {
          if (unmounted || container.clientWidth === 0 || container.clientHeight === 0) return;
          try {
            map.resize();
          } catch {
            // a map mid-teardown
          }
        }, RESIZE_DEBOUNCE_MS);
      };
      const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(scheduleResize) : null;
      observer?.observe(container);
      window.addEventListener('resize', scheduleResize, { passive: true });

      const boot = new MapStyleBoot(map, {
        fetchStyle: fetchEnrouteStyle,
        loadImages: () => loadStyleImages(),
        sleep,
        onLoading: () => setAppSplashText(bootSplashMessages.loadingMap),
        onLoaded: (images) => {
          addStyleImages(map, images);
          scheduleResize();
          const s = useEnrouteMapStore.getState();
          s.setTheme(useAppThemeStore.getState().theme);
          s.setMapStyleLoaded(true);
          setFailed(false);
          markMapBootFinished();
        },
        onFailed: () => {
          setFailed(true);
          markMapBootFinished();
        },
      });
      bootRef.current = boot;

      void whenSessionReady().then(() => {
        if (unmounted) return;
        if (hasValidSession() || useAppInitStore.getState().renderMode === 'app') boot.start();
        else markMapBootFinished();
      });
      const stopModeWatch = useAppInitStore.subscribe((state, prev) => {
        if (state.renderMode === 'app' && prev.renderMode !== 'app') boot.start();
      });

      return () => {
        boot.dispose();
        bootRef.current = null;
        stopModeWatch();
        clearTimeout(resizeTimer);
        observer?.disconnect();
        window.removeEventListener('resize', scheduleResize);
        const s = useEnrouteMapStore.getState();
        s.setMapStyleLoaded(false);
        s.setMap(null);
        exposeMapForDebugging(null);
        stopViewPersistence();
        stopContextSearch();
        map.remove();
      };
    };

    // The map library is fetched beside the page's first script rather than inside it.
    let stopMap: (() => void) | null = null;
    import('../../../services/map/mapInitializer').then(
      ({ createEnrouteMap }) => {
        if (!unmounted) stopMap = startMap(createEnrouteMap);
      },
      (error: unknown) => {
        if (!unmounted) continueWithoutMap(error);
      },
    );

    return () => {
      unmounted = true;
      stopMap?.();
    };
  }, []);

  const retry = () => {
    setFailed(false);
    bootRef.current?.start();
  };

  return (
    <>
      <div id="enroute-chart-basemap" className="ts-enroute-basemap" data-ts-map-surface="true" ref={containerRef} />
      <WeatherBottomOverlay />
      {failed && (
        <div className="ts-map-load-failed" role="alert">
          <span>{t('enroute.mapLoadFailed')}</span>
          <button type="button" onClick={retry}>
            {t('enroute.mapLoadRetry')}
          </button>
        </div>
      )}
    </>
  );
}
