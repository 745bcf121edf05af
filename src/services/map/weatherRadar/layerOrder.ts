import type { Map as MapLibreMap } from 'maplibre-gl';
import { LAYER_GROUPS, type LayerGroup } from '../../../configs/map/enrouteLayerGroups';

/** Basemap groups the weather rasters go above; every other group stays above the weather. */
const BELOW_WEATHER: ReadonlySet<LayerGroup> = new Set<LayerGroup>([
  'base_background',
  'base_hydro_ifr',
  'base_hydro_extended',
  'base_built',
  'base_roads',
  'base_labels_roads',
  'base_labels_places',
  'satellite_imagery',
]);

const AVIATION_LAYER_IDS: ReadonlySet<string> = new Set(
  (Object.entries(LAYER_GROUPS) as [LayerGroup, readonly string[]][]).filter(([g]) => !BELOW_WEATHER.has(g)).flatMap(([, ids]) => ids),
);

/** The first style layer the weather rasters go below (boundaries, aeroways, aviation data); none: on top. */
export function weatherInsertionLayer(map: MapLibreMap): string | undefined {
  try {
    const layers = (map.getStyle()?.layers ?? []) as { id: string }[];
    return layers.find((l) => AVIATION_LAYER_IDS.has(l.id))?.id;
  } catch {
    return undefined;
  }
}
