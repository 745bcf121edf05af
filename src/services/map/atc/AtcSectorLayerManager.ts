import type { FeatureCollection } from 'geojson';
import type { LayerSpecification } from 'maplibre-gl';
import { FACILITY_STYLES, type AtcSectorEntry, type FacilityType } from '../../atc/types';

export const ATC_SECTOR_SOURCE_ID = 'ts-atc-sectors';
const DRAW_ORDER: FacilityType[] = ['CTR', 'APP', 'TWR', 'GND', 'APN', 'FSS'];
/** Most local first: a click takes the first sector found in this order. */
export const CLICK_ORDER: FacilityType[] = ['APN', 'GND', 'TWR', 'APP', 'CTR', 'FSS'];

export const fillLayerId = (type: FacilityType) => `ts-atc-sector-fill-${type.toLowerCase()}`;

export function atcSectorFeatures(entries: readonly AtcSectorEntry[]): FeatureCollection {
  return {
    type: 'FeatureCollection',
    features: entries
      .filter((e) => e.sector.polygon)
      .map((e) => ({
        type: 'Feature' as const,
        properties: { sectorId: e.sector.id, facility: e.sector.facility, name: e.sector.name },
        geometry: e.sector.polygon,
      })),
  };
}

/** A fill and a line layer per facility type, centres lowest. */
export function atcSectorLayers(): LayerSpecification[] {
  const layers: LayerSpecification[] = [];
  for (const type of DRAW_ORDER) {
    const style = FACILITY_STYLES[type];
    const filter = ['==', ['get', 'facility'], type] as never;
    layers.push({ id: fillLayerId(type), type: 'fill', source: ATC_SECTOR_SOURCE_ID, filter, paint: { 'fill-color': style.fill, 'fill-opacity': style.fillOpacity } });
    layers.push({
      id: `ts-atc-sector-line-${type.toLowerCase()}`,
      type: 'line',
      source: ATC_SECTOR_SOURCE_ID,
      filter,
      paint: { 'line-color': style.border, 'line-width': style.borderWidth, 'line-opacity': 1 },
    });
  }
  return layers;
}
