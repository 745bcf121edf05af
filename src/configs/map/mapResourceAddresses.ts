import { serviceAddresses } from '../app/serviceAddresses';

const env = import.meta.env as Record<string, string | undefined>;

/** Root of the map resources: the origin of the backend, which serves them too. */
function serviceRoot(): string {
  try {
    return new URL(serviceAddresses.backendBase).origin;
  } catch {
    return 'http://127.0.0.1:6590';
  }
}

function setting(name: string, fallback: string): string {
  return env[name]?.trim() || fallback;
}

/** Map resources that maps outside the served style build on; build settings, defaulting to the service. */
export const mapResourceAddresses = {
  imageryTiles: setting('VITE_MAP_IMAGERY_TILES', `${serviceRoot()}/map-data/imagery/tile/{z}/{y}/{x}`),
  imageryAttribution: setting('VITE_MAP_IMAGERY_ATTRIBUTION', 'Vireo imagery (demo)'),
  terrainTileJson: setting('VITE_MAP_TERRAIN_TILEJSON', `${serviceRoot()}/map-data/terrain/dem.json`),
  /** The radar index (`/public/weather-maps.json` below it). */
  radarApi: setting('VITE_WEATHER_RADAR_API', `${serviceRoot()}/radar`),
  /** Radar tile host when the index names none. */
  radarTileHost: setting('VITE_WEATHER_RADAR_TILE_HOST', serviceRoot()),
  /** The weather data files (`/latest.json` and the files it names); empty turns the data layers off. */
  weatherData: env.VITE_WEATHER_DATA_BASE?.trim() ?? `${serviceRoot()}/efb/mapbox-enroute-beta/weather`,
} as const;
