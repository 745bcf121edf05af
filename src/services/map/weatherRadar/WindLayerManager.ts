import type { CanvasSource, Map as MapLibreMap } from 'maplibre-gl';
import type { WindRecord } from '../../weatherRadar/localWeatherService';
import { WeatherRadarError } from '../../weatherRadar/weatherRadarError';
import { hasLayer, removeLayerIfPresent, removeSourceIfPresent, setLayoutSafe, setPaintSafe } from '../../../utils/map/mapLayerOps';
import { weatherInsertionLayer } from './layerOrder';
import {
  MAX_AGE,
  advanceScale,
  parseWindGrid,
  particleBudget,
  sampleWind,
  speedColor,
  splitTrailAtAntimeridian,
  trailLimit,
  wrapLon,
  type LonLat,
  type WindGrid,
} from './windField';

export const WIND_SOURCE_ID = 'weather-wind-area-source';
export const WIND_LAYER_ID = 'weather-wind-area-layer';
const FIELD_WIDTH = 1024;
const FIELD_HEIGHT = 512;
const CORNERS: [[number, number], [number, number], [number, number], [number, number]] = [
  [-180, 85],
  [180, 85],
  [180, -85],
  [-180, -85],
];
const MIN_ADVANCE_MS = 24;
const VIEW_MARGIN_PX = 96;

export interface WindParticle {
  lon: number;
  lat: number;
  age: number;
  trail: LonLat[];
  speed: number;
  visibleInView: boolean;
}

export interface WindLayerOptions {
  /** Uniform in [0, 1); injectable so tests can seed it. */
  random?: () => number;
  requestFrame?: (callback: (time: number) => void) => number;
  cancelFrame?: (handle: number) => void;
  now?: () => number;
  createCanvas?: () => HTMLCanvasElement;
}

type Point = { x: number; y: number };

/** The wind entry of the weather tool: a speed-colour field in the map and drifting streaks above it. */
export class WindLayerManager {
  opacity = 0.62;
  visible = false;
  loaded = false;
  grid: WindGrid | null = null;
  particles: WindParticle[] = [];
  particleCount = 320;
  isInteracting = false;

  private readonly fieldCanvas: HTMLCanvasElement;
  private readonly fieldContext: CanvasRenderingContext2D;
  private readonly streakCanvas: HTMLCanvasElement;
  private readonly streakContext: CanvasRenderingContext2D;
  private readonly random: () => number;
  private readonly requestFrame: (callback: (time: number) => void) => number;
  private readonly cancelFrame: (handle: number) => void;
  private readonly now: () => number;
  private loop: number | null = null;
  private single: number | null = null;
  private lastAdvance: number | null = null;
  private lastLoopAdvance = -Infinity;
  private loadedData: unknown = null;
  private readonly handlers: [string, () => void][];

  constructor(
    private readonly map: MapLibreMap,
    readonly maxDisplaySpeed = 14,
    options: WindLayerOptions = {},
  ) {
    const create = options.createCanvas ?? (() => document.createElement('canvas'));
    this.random = options.random ?? Math.random;
    this.requestFrame = options.requestFrame ?? ((cb) => requestAnimationFrame(cb));
    this.cancelFrame = options.cancelFrame ?? ((h) => cancelAnimationFrame(h));
    this.now = options.now ?? (() => performance.now());
    this.fieldCanvas = create();
    this.fieldCanvas.width = FIELD_WIDTH;
    this.fieldCanvas.height = FIELD_HEIGHT;
    const field = this.fieldCanvas.getContext('2d');
    if (!field) throw new WeatherRadarError('windContextFailed');
    this.fieldContext = field;
    this.streakCanvas = create();
    const streaks = this.streakCanvas.getContext('2d');
    if (!streaks) throw new WeatherRadarError('windStreamContextFailed');
    this.streakContext = streaks;
    const s = this.streakCanvas.style;
    s.position = 'absolute';
    s.inset = '0';
    s.width = '100%';
    s.height = '100%';
    s.zIndex = '0';
    s.pointerEvents = 'none';
    s.display = 'none';
    this.streakCanvas.setAttribute('aria-hidden', 'true');
    this.streakCanvas.dataset.testid = 'wind-streaks';
    const viewChanged = (share: number) => () => {
      this.isInteracting = false;
      this.updateBudget();
      this.reseed(share);
      this.resizeCanvas();
      this.scheduleFrame();
    };
    this.handlers = [
      ['movestart', () => (this.isInteracting = true)],
      ['zoomstart', () => (this.isInteracting = true)],
      ['moveend', viewChanged(0.66)],
      ['zoomend', viewChanged(0.75)],
      [
        'resize',
        () => {
          this.resizeCanvas();
          this.updateBudget();
          this.reseed(0.6);
          this.scheduleFrame();
        },
      ],
    ];
  }

  /** Loads the wind file the first time, and again whenever the loader returns a new file. */
  async ensureLoaded(loader: () => Promise<WindRecord[] | unknown>): Promise<void> {
    const data = await loader();
    if (this.loaded && data === this.loadedData) return;
    const grid = parseWindGrid(data);
    this.grid = grid;
    this.loadedData = data;
    if (!this.loaded) {
      this.map.addSource(WIND_SOURCE_ID, { type: 'canvas', canvas: this.fieldCanvas, coordinates: CORNERS, animate: false });
      this.map.addLayer(
        { id: WIND_LAYER_ID, type: 'raster', source: WIND_SOURCE_ID, layout: { visibility: 'none' }, paint: { 'raster-resampling': 'linear', 'raster-opacity': 0.62 * this.opacity } },
        weatherInsertionLayer(this.map),
      );
      this.map.getContainer().appendChild(this.streakCanvas);
      this.resizeCanvas();
      for (const [event, handler] of this.handlers) this.map.on(event as 'moveend', handler);
      this.loaded = true;
    }
    this.drawSpeedField();
    if (this.visible) this.scheduleFrame(true);
  }

  setVisible(on: boolean): void {
    this.visible = on;
    setLayoutSafe(this.map, WIND_LAYER_ID, 'visibility', on ? 'visible' : 'none');
    this.streakCanvas.style.display = on ? 'block' : 'none';
    if (on) {
      this.resizeCanvas();
      this.drawSpeedField();
      this.updateBudget();
      this.startLoop();
      this.frame(this.now());
    } else {
      this.stopLoop();
      this.streakContext.clearRect(0, 0, this.streakCanvas.width, this.streakCanvas.height);
    }
  }

  setOpacity(value: number): void {
    this.opacity = Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0));
    setPaintSafe(this.map, WIND_LAYER_ID, 'raster-opacity', 0.62 * this.opacity);
    if (this.visible) {
      this.drawSpeedField();
      this.scheduleFrame(true);
    }
  }

  destroy(): void {
    this.stopLoop();
    for (const [event, handler] of this.handlers) this.map.off(event as 'moveend', handler);
    removeLayerIfPresent(this.map, WIND_LAYER_ID);
    removeSourceIfPresent(this.map, WIND_SOURCE_ID);
    this.streakCanvas.remove();
    this.grid = null;
    this.particles = [];
    this.loaded = false;
  }

  /** Paints the speed colours into the field canvas. */
  drawSpeedField(): void {
    const grid = this.grid;
    if (!grid) return;
    const image = this.fieldContext.createImageData(FIELD_WIDTH, FIELD_HEIGHT);
    const merc = (lat: number) => Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360));
    const top = merc(85);
    const bottom = merc(-85);
    for (let y = 0; y < FIELD_HEIGHT; y++) {
      const m = top + ((bottom - top) * y) / (FIELD_HEIGHT - 1);
      const lat = ((2 * Math.atan(Math.exp(m)) - Math.PI / 2) * 180) / Math.PI;
      for (let x = 0; x < FIELD_WIDTH; x++) {
        const wind = sampleWind(grid, -180 + (x / (FIELD_WIDTH - 1)) * 360, lat);
        if (!wind) continue;
        const [r, g, b, a] = speedColor(wind.speed, this.opacity);
        const p = (y * FIELD_WIDTH + x) * 4;
        image.data[p] = r;
        image.data[p + 1] = g;
        image.data[p + 2] = b;
        image.data[p + 3] = a;
      }
    }
    this.fieldContext.putImageData(image, 0, 0);
    const source = this.map.getSource(WIND_SOURCE_ID) as CanvasSource | undefined;
    try {
      source?.setCoordinates(CORNERS);
    } catch {
      // source gone with its style
    }
    this.map.triggerRepaint();
  }

  /** Sizes the streak canvas to the map at the device pixel ratio (1 to 2). */
  resizeCanvas(): void {
    const container = this.map.getContainer();
    const ratio = Math.min(2, Math.max(1, globalThis.devicePixelRatio || 1));
    const width = Math.max(1, Math.round(container.clientWidth * ratio));
    const height = Math.max(1, Math.round(container.clientHeight * ratio));
    if (this.streakCanvas.width !== width) this.streakCanvas.width = width;
    if (this.streakCanvas.height !== height) this.streakCanvas.height = height;
  }

  private viewSize(): { width: number; height: number } {
    const c = this.map.getContainer();
    return { width: c.clientWidth, height: c.clientHeight };
  }

  updateBudget(): void {
    const { width, height } = this.viewSize();
    const budget = particleBudget(width, height, this.map.getZoom());
    this.particleCount = budget;
    if (this.particles.length > budget) this.particles.length = budget;
    while (this.particles.length < budget) this.particles.push(this.newParticle());
  }

  /** A particle at a random point of the view. */
  newParticle(): WindParticle {
    const { width, height } = this.viewSize();
    const at = this.map.unproject([this.random() * width, this.random() * height]);
    const lon = wrapLon(at.lng);
    const lat = Math.max(-85, Math.min(85, at.lat));
    return { lon, lat, age: Math.floor(this.random() * MAX_AGE), trail: [{ lon, lat }], speed: 0, visibleInView: true };
  }

  /** Replaces `share` of the particles (at least one), each at a random index. */
  reseed(share: number): void {
    if (!this.particles.length) return;
    const count = Math.max(1, Math.floor(this.particles.length * share));
    for (let i = 0; i < count; i++) this.particles[Math.floor(this.random() * this.particles.length)] = this.newParticle();
  }

  private project(lon: number, lat: number, shift: number): Point {
    return this.map.project([lon + shift, lat]);
  }

  /** Moves every particle one step through the wind; dt in seconds since the previous advance. */
  advance(dtSeconds: number): void {
    const grid = this.grid;
    if (!grid) return;
    const zoom = this.map.getZoom();
    const { k, pace } = advanceScale(zoom, dtSeconds, this.isInteracting);
    const centreLon = this.map.getCenter().lng;
    const { width, height } = this.viewSize();
    const keep = trailLimit(zoom);
    for (let i = 0; i < this.particles.length; i++) {
      const p = this.particles[i];
      const wind = sampleWind(grid, p.lon, p.lat);
      if (!wind || wind.speed < 0.015 || wind.speed > 52 || Math.abs(p.lat) > 82) {
        this.particles[i] = this.newParticle();
        continue;
      }
      let dLon = (wind.u * k * pace) / Math.max(0.3, Math.cos((p.lat * Math.PI) / 180));
      let dLat = wind.v * k * pace;
      if (!Number.isFinite(dLon) || !Number.isFinite(dLat) || Math.abs(dLon) > 6 || Math.abs(dLat) > 3) {
        this.particles[i] = this.newParticle();
        continue;
      }
      const shift = Math.round((centreLon - p.lon) / 360) * 360;
      const from = this.project(p.lon, p.lat, shift);
      let to = this.project(p.lon + dLon, Math.max(-85, Math.min(85, p.lat + dLat)), shift);
      let step = Math.hypot(to.x - from.x, to.y - from.y);
      if (step > 12) {
        dLon *= 12 / step;
        dLat *= 12 / step;
        to = this.project(p.lon + dLon, Math.max(-85, Math.min(85, p.lat + dLat)), shift);
        step = Math.hypot(to.x - from.x, to.y - from.y);
      }
      if (!Number.isFinite(step) || step < 0.1 || step > 14 || Math.abs(dLon) > 6) {
        this.particles[i] = this.newParticle();
        continue;
      }
      const lon = p.lon + dLon;
      const lat = Math.max(-85, Math.min(85, p.lat + dLat));
      p.visibleInView = to.x >= -VIEW_MARGIN_PX && to.y >= -VIEW_MARGIN_PX && to.x <= width + VIEW_MARGIN_PX && to.y <= height + VIEW_MARGIN_PX;
      p.trail.push({ lon, lat });
      if (p.trail.length > keep) p.trail.splice(0, p.trail.length - keep);
      p.lon = lon;
      p.lat = lat;
      p.speed = wind.speed;
      p.age += 1;
      if (p.age > MAX_AGE) this.particles[i] = this.newParticle();
    }
  }

  /** Strokes every visible trail with its fading gradient. */
  draw(): void {
    const ctx = this.streakContext;
    const canvas = this.streakCanvas;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    const { width } = this.viewSize();
    const ratio = width > 0 ? canvas.width / width : 1;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    ctx.globalCompositeOperation = 'lighter';
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    const centreLon = this.map.getCenter().lng;
    for (const p of this.particles) {
      if (!p.visibleInView || p.trail.length < 2) continue;
      const s = Math.min(1, Math.max(0, p.speed / this.maxDisplaySpeed));
      const life = Math.max(0, 1 - p.age / MAX_AGE);
      const c = Math.min(1, Math.max(0.24, (0.58 + 0.72 * s) * life)) * this.opacity;
      ctx.lineWidth = 0.65 + 1.1 * s;
      for (const piece of splitTrailAtAntimeridian(p.trail)) {
        const points = piece.map((q) => this.project(q.lon, q.lat, Math.round((centreLon - q.lon) / 360) * 360));
        const first = points[0];
        const last = points[points.length - 1];
        const gradient = ctx.createLinearGradient(first.x, first.y, last.x, last.y);
        gradient.addColorStop(0, 'rgba(134, 184, 255, 0)');
        gradient.addColorStop(0.45, `rgba(190, 224, 255, ${0.2 * c})`);
        gradient.addColorStop(0.78, `rgba(233, 245, 255, ${0.58 * c})`);
        gradient.addColorStop(1, `rgba(255, 255, 255, ${0.98 * c})`);
        ctx.strokeStyle = gradient;
        ctx.beginPath();
        ctx.moveTo(first.x, first.y);
        for (let i = 1; i < points.length; i++) ctx.lineTo(points[i].x, points[i].y);
        ctx.stroke();
      }
    }
    ctx.globalCompositeOperation = 'source-over';
  }

  private frame(time: number): void {
    const dt = this.lastAdvance === null ? 1 / 60 : (time - this.lastAdvance) / 1000;
    this.lastAdvance = time;
    this.advance(dt);
    this.draw();
  }

  private startLoop(): void {
    if (this.loop !== null) return;
    const tick = (time: number) => {
      if (!this.visible) {
        this.loop = null;
        return;
      }
      if (time - this.lastLoopAdvance >= MIN_ADVANCE_MS) {
        this.lastLoopAdvance = time;
        this.frame(time);
      }
      this.loop = this.requestFrame(tick);
    };
    this.loop = this.requestFrame(tick);
  }

  private stopLoop(): void {
    if (this.loop !== null) this.cancelFrame(this.loop);
    if (this.single !== null) this.cancelFrame(this.single);
    this.loop = null;
    this.single = null;
    this.lastAdvance = null;
  }

  /** Runs one frame on the next animation frame; requests coalesce unless forced. */
  scheduleFrame(force = false): void {
    if (!this.visible) return;
    if (this.single !== null) {
      if (!force) return;
      this.cancelFrame(this.single);
    }
    this.single = this.requestFrame((time) => {
      this.single = null;
      if (this.visible) this.frame(time);
    });
  }

  get hasLayer(): boolean {
    return hasLayer(this.map, WIND_LAYER_ID);
  }
}
