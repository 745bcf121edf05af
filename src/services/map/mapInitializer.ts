import { Map as MapLibreMap } from 'maplibre-gl';
import 'maplibre-gl/dist/maplibre-gl.css';
import { configureMapWorker } from './maplibreWorker';
import { bindSoftwareRenderingScaler } from './softwareRenderingScaler';
import { restoreSavedView } from './viewPersistence';

export const MAX_ENROUTE_ZOOM = 16;

/** Makes the one enroute map on its container, with an empty style until the served one arrives. */
export function createEnrouteMap(container: HTMLElement): MapLibreMap {
  configureMapWorker();
  const map = new MapLibreMap({
    container,
    center: [116.4074, 39.9042],
    zoom: 8,
    style: { version: 8, sources: {}, layers: [] },
    logoPosition: 'bottom-right',
    trackResize: false,
    // the credit line is the page's own control (components/enroute/credits), in the interface language
    attributionControl: false,
  });
  restoreSavedView(map);
  map.setMaxZoom(MAX_ENROUTE_ZOOM);
  bindSoftwareRenderingScaler(map);
  return map;
}
