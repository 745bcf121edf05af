import type { Map as MapLibreMap, RasterTileSource } from 'maplibre-gl';
import { radarTileUrl } from '../../weatherRadar/rainViewerService';
import { getSourceOrNull, hasLayer, removeLayerIfPresent, removeSourceIfPresent, setLayoutSafe, setPaintSafe } from '../../../utils/map/mapLayerOps';
import { weatherInsertionLayer } from './layerOrder';

export const RADAR_SOURCE_ID = 'weather-radar-source';
export const RADAR_LAYER_ID = 'weather-radar-layer';

/** The radar raster: one frame's tiles at a time, replaced in place as the frame changes. */
export class WeatherRadarLayerManager {
  private url: string | null = null;
  private visible = false;
  private opacity = 0.78;

  constructor(private readonly map: MapLibreMap) {}

  /** Points the radar at a frame's tiles; false when the map refused. */
  updateFrame(host: string, path: string): boolean {
    const url = radarTileUrl(host, path);
    try {
      const source = getSourceOrNull(this.map, RADAR_SOURCE_ID) as RasterTileSource | null;
      if (source && this.url === url && hasLayer(this.map, RADAR_LAYER_ID)) return true;
      if (source && typeof source.setTiles === 'function' && hasLayer(this.map, RADAR_LAYER_ID)) {
        source.setTiles([url]);
      } else {
        this.remove();
        this.map.addSource(RADAR_SOURCE_ID, { type: 'raster', tiles: [url], tileSize: 512, maxzoom: 7 });
        this.map.addLayer(
          {
            id: RADAR_LAYER_ID,
            type: 'raster',
            source: RADAR_SOURCE_ID,
            layout: { visibility: this.visible ? 'visible' : 'none' },
            paint: { 'raster-opacity': this.opacity, 'raster-resampling': 'linear' },
          },
          weatherInsertionLayer(this.map),
        );
      }
      this.url = url;
      return true;
    } catch {
      this.setVisible(false);
      return false;
    }
  }

  setVisible(on: boolean): void {
    this.visible = on;
    setLayoutSafe(this.map, RADAR_LAYER_ID, 'visibility', on ? 'visible' : 'none');
  }

  setOpacity(value: number): void {
    this.opacity = value;
    setPaintSafe(this.map, RADAR_LAYER_ID, 'raster-opacity', value);
  }

  get currentUrl(): string | null {
    return this.url;
  }

  private remove(): void {
    removeLayerIfPresent(this.map, RADAR_LAYER_ID);
    removeSourceIfPresent(this.map, RADAR_SOURCE_ID);
  }

  destroy(): void {
    this.remove();
    this.url = null;
  }
}
