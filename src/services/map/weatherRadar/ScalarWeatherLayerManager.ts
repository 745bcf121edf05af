import type { CanvasSource, Map as MapLibreMap } from 'maplibre-gl';
import { isScalarLayerId, weatherLayerConfig, type ScalarLayerId } from '../../../components/weatherRadar/config/layerConfig';
import type { WeatherPointCollection } from '../../weatherRadar/localWeatherService';
import { WeatherRadarError } from '../../weatherRadar/weatherRadarError';
import { removeLayerIfPresent, removeSourceIfPresent, setLayoutSafe, setPaintSafe } from '../../../utils/map/mapLayerOps';
import { weatherInsertionLayer } from './layerOrder';
import {
  RASTER_HEIGHT,
  RASTER_WIDTH,
  alphaRuleOf,
  buildColorTable,
  buildScalarGrid,
  renderScalarRaster,
  smoothingOf,
  type RasterLayer,
} from './scalarRaster';

export const SCALAR_SOURCE_ID = 'weather-scalar-canvas-source';
export const SCALAR_LAYER_ID = 'weather-scalar-canvas-layer';
const CORNERS: [[number, number], [number, number], [number, number], [number, number]] = [
  [-180, 85],
  [180, 85],
  [180, -85],
  [-180, -85],
];
const MAX_CACHED_IMAGES = 6;

export type ScalarRenderer = (layers: readonly RasterLayer[], width: number, height: number) => Uint8ClampedArray;
export type ScalarLoader = (id: ScalarLayerId) => Promise<WeatherPointCollection>;

export interface ScalarManagerOptions {
  /** The raster engine (TypeScript by default); awaited on first use. */
  renderer?: () => Promise<ScalarRenderer>;
  createCanvas?: () => HTMLCanvasElement;
  onLoadError?: (id: ScalarLayerId, error: unknown) => void;
}

/** The seven gridded data fields, painted into one canvas raster in selection order. */
export class ScalarWeatherLayerManager {
  private readonly canvas: HTMLCanvasElement;
  private readonly context: CanvasRenderingContext2D;
  private readonly layers = new Map<ScalarLayerId, RasterLayer>();
  /** Images by the selection in order: the order changes which layer is on top. */
  private readonly images = new Map<string, ImageData>();
  private version: string | null = null;
  private epoch = 0;
  private added = false;
  private visible = false;
  private opacity = 1;
  private renderer: Promise<ScalarRenderer> | null = null;
  /** Selection key of the image on the canvas. */
  drawnKey: string | null = null;

  constructor(
    private readonly map: MapLibreMap,
    private readonly options: ScalarManagerOptions = {},
  ) {
    this.canvas = (options.createCanvas ?? (() => document.createElement('canvas')))();
    this.canvas.width = RASTER_WIDTH;
    this.canvas.height = RASTER_HEIGHT;
    const context = this.canvas.getContext('2d');
    if (!context) throw new WeatherRadarError('scalarContextFailed');
    this.context = context;
  }

  /** Loads what the selection needs and draws it; resolves when drawn (or superseded). */
  async syncVisibleLayers(selected: readonly string[], loader: ScalarLoader, dataVersion: string): Promise<void> {
    if (dataVersion !== this.version) {
      this.version = dataVersion;
      this.epoch += 1;
      this.layers.clear();
      this.images.clear();
    }
    const epoch = this.epoch;
    const ids = selected.filter(isScalarLayerId);
    const missing = ids.filter((id) => !this.layers.has(id));
    await Promise.all(
      missing.map(async (id) => {
        try {
          const collection = await loader(id);
          if (epoch !== this.epoch) return;
          const config = weatherLayerConfig(id);
          const [min, max] = config.range ?? [0, 1];
          this.layers.set(id, {
            grid: buildScalarGrid(collection, config.property ?? ''),
            min,
            max,
            opacity: config.opacity ?? 1,
            lut: buildColorTable(config.ramp ?? []),
            alphaRule: alphaRuleOf(id),
            smoothing: smoothingOf(id),
          });
        } catch (error) {
          if (epoch === this.epoch) this.options.onLoadError?.(id, error);
        }
      }),
    );
    if (epoch !== this.epoch) return;
    const drawable = ids.filter((id) => this.layers.has(id));
    if (!drawable.length) {
      this.setVisible(false);
      return;
    }
    await this.draw(drawable, epoch);
  }

  private async draw(ids: ScalarLayerId[], epoch: number): Promise<void> {
    const key = ids.join(',');
    let image = this.images.get(key);
    if (!image) {
      this.renderer ??= this.options.renderer?.() ?? Promise.resolve(renderScalarRaster);
      const render = await this.renderer;
      if (epoch !== this.epoch) return;
      const pixels = render(ids.map((id) => this.layers.get(id)!), RASTER_WIDTH, RASTER_HEIGHT);
      image = new ImageData(new Uint8ClampedArray(pixels), RASTER_WIDTH, RASTER_HEIGHT);
      this.images.set(key, image);
      while (this.images.size > MAX_CACHED_IMAGES) this.images.delete(this.images.keys().next().value as string);
    }
    this.context.putImageData(image, 0, 0);
    this.drawnKey = key;
    this.ensureLayer();
    const source = this.map.getSource(SCALAR_SOURCE_ID) as CanvasSource | undefined;
    // A paused canvas source takes a new image when played for one frame.
    source?.play();
    source?.pause();
    this.map.triggerRepaint();
    this.setVisible(true);
  }

  private ensureLayer(): void {
    if (this.added && this.map.getSource(SCALAR_SOURCE_ID)) return;
    removeLayerIfPresent(this.map, SCALAR_LAYER_ID);
    removeSourceIfPresent(this.map, SCALAR_SOURCE_ID);
    this.map.addSource(SCALAR_SOURCE_ID, { type: 'canvas', canvas: this.canvas, coordinates: CORNERS, animate: false });
    this.map.addLayer(
      {
        id: SCALAR_LAYER_ID,
        type: 'raster',
        source: SCALAR_SOURCE_ID,
        layout: { visibility: this.visible ? 'visible' : 'none' },
        paint: { 'raster-opacity': this.opacity, 'raster-resampling': 'linear' },
      },
      weatherInsertionLayer(this.map),
    );
    this.added = true;
  }

  setVisible(on: boolean): void {
    this.visible = on;
    setLayoutSafe(this.map, SCALAR_LAYER_ID, 'visibility', on ? 'visible' : 'none');
  }

  setOpacity(value: number): void {
    this.opacity = value;
    setPaintSafe(this.map, SCALAR_LAYER_ID, 'raster-opacity', value);
  }

  /** Empties and hides the raster (the tool was turned off); loads in flight are dropped. */
  clear(): void {
    this.epoch += 1;
    this.context.clearRect(0, 0, RASTER_WIDTH, RASTER_HEIGHT);
    this.drawnKey = null;
    this.setVisible(false);
  }

  destroy(): void {
    this.epoch += 1;
    removeLayerIfPresent(this.map, SCALAR_LAYER_ID);
    removeSourceIfPresent(this.map, SCALAR_SOURCE_ID);
    this.layers.clear();
    this.images.clear();
    this.added = false;
  }
}
