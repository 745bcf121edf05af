/**
 * The scalar weather raster: point grids sampled into one 1280 × 640 RGBA image that is
 * evenly spaced in Web Mercator from latitude 85 down to −85 and longitude −180 to 180.
 * This is the TypeScript engine; the WebAssembly one (core/raster) computes the same image.
 */
import type { RampStop, ScalarLayerId } from '../../../components/weatherRadar/config/layerConfig';
import type { WeatherPointCollection } from '../../weatherRadar/localWeatherService';

export const RASTER_WIDTH = 1280;
export const RASTER_HEIGHT = 640;
export const RASTER_MAX_LAT = 85;

/** A regular longitude/latitude grid; NaN marks an empty position. */
export interface ScalarGrid {
  nx: number;
  ny: number;
  /** Longitude of column 0 and latitude of row 0 (the northernmost). */
  west: number;
  north: number;
  dLon: number;
  dLat: number;
  /** Columns in one turn when the grid spans 360° (columns then wrap), else 0. */
  ringColumns: number;
  values: Float32Array;
}

/** How a layer's alpha follows its value; the order is shared with the WebAssembly engine. */
export const ALPHA_RULES = ['base', 'precipitation', 'cloud', 'visibility', 'cape'] as const;
export type AlphaRule = (typeof ALPHA_RULES)[number];

export interface RasterLayer {
  grid: ScalarGrid;
  min: number;
  max: number;
  opacity: number;
  /** 256 RGB entries. */
  lut: Uint8Array;
  alphaRule: AlphaRule;
  /** Offset of the 3 × 3 smoothing pattern in grid steps; 0 for none. */
  smoothing: number;
}

const round6 = (v: number) => Math.round(v * 1e6) / 1e6;

/** The smallest step between sorted distinct values; with one value, none. */
function smallestStep(sorted: readonly number[]): number {
  let step = Infinity;
  for (let i = 1; i < sorted.length; i++) step = Math.min(step, Math.abs(sorted[i] - sorted[i - 1]));
  return step;
}

/** The grid of one property of a FeatureCollection of points on a regular grid. */
export function buildScalarGrid(collection: WeatherPointCollection, property: string): ScalarGrid {
  const points: { lon: number; lat: number; value: number }[] = [];
  const lons = new Set<number>();
  const lats = new Set<number>();
  for (const f of collection?.features ?? []) {
    const c = f?.geometry?.type === 'Point' ? f.geometry.coordinates : null;
    if (!Array.isArray(c) || c.length < 2) continue;
    const lon = round6(Number(c[0]));
    const lat = round6(Number(c[1]));
    if (!Number.isFinite(lon) || !Number.isFinite(lat)) continue;
    const raw = f.properties?.[property];
    const value = typeof raw === 'number' ? raw : typeof raw === 'string' && raw.trim() !== '' ? Number(raw) : NaN;
    lons.add(lon);
    lats.add(lat);
    points.push({ lon, lat, value });
  }
  if (!points.length) return { nx: 0, ny: 0, west: 0, north: 0, dLon: 1, dLat: 1, ringColumns: 0, values: new Float32Array(0) };
  const lonList = [...lons].sort((a, b) => a - b);
  const latList = [...lats].sort((a, b) => b - a);
  // A single row or column has no step of its own: it is one cell wide and never interpolated.
  const dLon = Number.isFinite(smallestStep(lonList)) ? smallestStep(lonList) : 1;
  const dLat = Number.isFinite(smallestStep(latList)) ? smallestStep(latList) : 1;
  const west = lonList[0];
  const north = latList[0];
  const nx = Math.round((lonList[lonList.length - 1] - west) / dLon) + 1;
  const ny = Math.round((north - latList[latList.length - 1]) / dLat) + 1;
  const values = new Float32Array(nx * ny).fill(NaN);
  for (const p of points) {
    if (!Number.isFinite(p.value)) continue;
    const col = Math.round((p.lon - west) / dLon);
    const row = Math.round((north - p.lat) / dLat);
    values[row * nx + col] = p.value;
  }
  const turn = Math.round(360 / dLon);
  const ringColumns = nx >= turn && Math.abs(turn * dLon - 360) < 1e-6 ? turn : 0;
  return { nx, ny, west, north, dLon, dLat, ringColumns, values };
}

function valueAt(grid: ScalarGrid, col: number, row: number): number {
  if (row < 0 || row >= grid.ny) return NaN;
  let c = col;
  if (grid.ringColumns) c = ((c % grid.ringColumns) + grid.ringColumns) % grid.ringColumns;
  if (c < 0 || c >= grid.nx) return NaN;
  return grid.values[row * grid.nx + c];
}

/** Bilinear sample; NaN outside the grid or next to an empty position. */
export function sampleGrid(grid: ScalarGrid, lon: number, lat: number): number {
  if (!grid.nx) return NaN;
  // East of the west edge by less than one turn, whatever the longitudes' convention.
  const x = ((((lon - grid.west) % 360) + 360) % 360) / grid.dLon;
  const y = (grid.north - lat) / grid.dLat;
  const c0 = Math.floor(x);
  const r0 = Math.floor(y);
  const tx = x - c0;
  const ty = y - r0;
  // An exact hit on the last row or column needs no neighbour.
  const c1 = tx === 0 ? c0 : c0 + 1;
  const r1 = ty === 0 ? r0 : r0 + 1;
  const v00 = valueAt(grid, c0, r0);
  const v10 = valueAt(grid, c1, r0);
  const v01 = valueAt(grid, c0, r1);
  const v11 = valueAt(grid, c1, r1);
  if (Number.isNaN(v00) || Number.isNaN(v10) || Number.isNaN(v01) || Number.isNaN(v11)) return NaN;
  return (v00 * (1 - tx) + v10 * tx) * (1 - ty) + (v01 * (1 - tx) + v11 * tx) * ty;
}

const SMOOTHING_WEIGHTS = [1, 2, 1, 2, 4, 2, 1, 2, 1];

/** Bilinear sample, smoothed over a 3 × 3 pattern `offset` grid steps apart when offset > 0. */
export function sampleSmoothed(grid: ScalarGrid, lon: number, lat: number, offset: number): number {
  if (!(offset > 0)) return sampleGrid(grid, lon, lat);
  let sum = 0;
  let weight = 0;
  for (let j = -1, k = 0; j <= 1; j++) {
    for (let i = -1; i <= 1; i++, k++) {
      const v = sampleGrid(grid, lon + i * offset * grid.dLon, lat - j * offset * grid.dLat);
      if (Number.isNaN(v)) continue;
      sum += v * SMOOTHING_WEIGHTS[k];
      weight += SMOOTHING_WEIGHTS[k];
    }
  }
  return weight ? sum / weight : NaN;
}

function hexRgb(color: string): [number, number, number] {
  const n = parseInt(color.replace('#', ''), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

/** 256 RGB entries interpolated linearly between the ramp's stops. */
export function buildColorTable(ramp: readonly RampStop[]): Uint8Array {
  const lut = new Uint8Array(256 * 3);
  const stops = ramp.map((s) => ({ at: s.at, rgb: hexRgb(s.color) }));
  for (let i = 0; i < 256; i++) {
    const t = i / 255;
    let k = 1;
    while (k < stops.length - 1 && stops[k].at < t) k++;
    const a = stops[Math.max(0, k - 1)];
    const b = stops[Math.min(stops.length - 1, k)];
    const f = b.at > a.at ? Math.min(1, Math.max(0, (t - a.at) / (b.at - a.at))) : 0;
    for (let c = 0; c < 3; c++) lut[i * 3 + c] = Math.round(a.rgb[c] + (b.rgb[c] - a.rgb[c]) * f);
  }
  return lut;
}

export function smoothstep(a: number, b: number, x: number): number {
  const r = Math.min(1, Math.max(0, (x - a) / (b - a)));
  return r * r * (3 - 2 * r);
}

/** The alpha of one layer at a pixel, from its normalised value t (0–1) and raw value v. */
export function layerAlpha(rule: AlphaRule, opacity: number, t: number, v: number): number {
  const base = Math.min(1, opacity * 1.55);
  switch (rule) {
    case 'precipitation':
      return base * (0.28 + 0.72 * smoothstep(0.001, 0.08, Math.max(0, v)) * smoothstep(0.001, 1, t) ** 0.9);
    case 'cloud':
      return base * smoothstep(3, 22, Math.max(0, v)) * smoothstep(0.01, 1, t);
    case 'visibility':
      return base * (0.55 + 0.45 * smoothstep(0.02, 0.55, 1 - t) ** 0.75);
    case 'cape':
      return base * smoothstep(0.015, 1, t) ** 0.92;
    default:
      return base;
  }
}

export function alphaRuleOf(id: ScalarLayerId): AlphaRule {
  return id === 'precipitation' || id === 'cloud' || id === 'visibility' || id === 'cape' ? id : 'base';
}

export function smoothingOf(id: ScalarLayerId): number {
  if (id === 'cloud') return 0.85;
  return id === 'visibility' || id === 'cape' ? 0.45 : 0;
}

/** Latitude of each raster row, evenly spaced in Mercator between ±85. */
export function rowLatitudes(height: number): Float64Array {
  const merc = (lat: number) => Math.log(Math.tan(Math.PI / 4 + (lat * Math.PI) / 360));
  const top = merc(RASTER_MAX_LAT);
  const bottom = merc(-RASTER_MAX_LAT);
  const out = new Float64Array(height);
  for (let y = 0; y < height; y++) {
    const m = top + ((bottom - top) * y) / (height - 1);
    out[y] = ((2 * Math.atan(Math.exp(m)) - Math.PI / 2) * 180) / Math.PI;
  }
  return out;
}

/** Where each sampled coordinate falls on one grid axis: two neighbouring indices and the fraction. */
interface Axis {
  i0: Int32Array;
  i1: Int32Array;
  t: Float64Array;
}

/**
 * The column lookups of a grid for the given longitudes (the arithmetic of sampleGrid, done once
 * per column). A column off the grid gets index nx, which the row buffers hold as NaN.
 */
function columnAxis(grid: ScalarGrid, lons: Float64Array): Axis {
  const n = lons.length;
  const axis = { i0: new Int32Array(n), i1: new Int32Array(n), t: new Float64Array(n) };
  const wrap = (c: number) => {
    const w = grid.ringColumns ? ((c % grid.ringColumns) + grid.ringColumns) % grid.ringColumns : c;
    return w >= 0 && w < grid.nx ? w : grid.nx;
  };
  for (let k = 0; k < n; k++) {
    const x = ((((lons[k] - grid.west) % 360) + 360) % 360) / grid.dLon;
    const c0 = Math.floor(x);
    const tx = x - c0;
    axis.i0[k] = wrap(c0);
    axis.i1[k] = wrap(tx === 0 ? c0 : c0 + 1);
    axis.t[k] = tx;
  }
  return axis;
}

/** The row lookups of a grid for the given latitudes; a row off the grid gets -1. */
function rowAxis(grid: ScalarGrid, lats: Float64Array): Axis {
  const n = lats.length;
  const axis = { i0: new Int32Array(n), i1: new Int32Array(n), t: new Float64Array(n) };
  const inside = (r: number) => (r >= 0 && r < grid.ny ? r : -1);
  for (let k = 0; k < n; k++) {
    const y = (grid.north - lats[k]) / grid.dLat;
    const r0 = Math.floor(y);
    const ty = y - r0;
    axis.i0[k] = inside(r0);
    axis.i1[k] = inside(ty === 0 ? r0 : r0 + 1);
    axis.t[k] = ty;
  }
  return axis;
}

/** Steps of the alpha table over the normalised value. */
export const ALPHA_STEPS = 4096;

/**
 * layerAlpha tabulated over t (ALPHA_STEPS + 2 entries, the last repeated so t = 1 can
 * interpolate), for values inside the layer's range where v follows from t.
 */
export function buildAlphaTable(layer: Pick<RasterLayer, 'alphaRule' | 'opacity' | 'min' | 'max'>): Float64Array {
  const table = new Float64Array(ALPHA_STEPS + 2);
  for (let k = 0; k <= ALPHA_STEPS; k++) {
    const t = k / ALPHA_STEPS;
    table[k] = layerAlpha(layer.alphaRule, layer.opacity, t, layer.min + t * (layer.max - layer.min));
  }
  table[ALPHA_STEPS + 1] = table[ALPHA_STEPS];
  return table;
}

/**
 * One layer's sampling plan. Rows are interpolated once per image row into `rowValues` (one
 * buffer per smoothing offset, indexed by grid column, NaN at index nx), so a pixel costs two
 * reads per sample. Smoothed layers also keep `weighted`, the three rows summed with weights
 * 1, 2, 1, which gives the whole 3 × 3 pattern from six reads where no sample is empty.
 */
interface LayerPlan {
  layer: RasterLayer;
  columns: Axis[];
  rows: Axis[];
  rowValues: Float64Array[];
  weighted: Float64Array;
  alpha: Float64Array;
}

function planLayer(layer: RasterLayer, lons: Float64Array, lats: Float64Array): LayerPlan {
  const offsets = layer.smoothing > 0 ? [-1, 0, 1] : [0];
  const { grid } = layer;
  const row = () => new Float64Array(grid.nx + 1).fill(NaN);
  return {
    layer,
    columns: offsets.map((i) => columnAxis(grid, lons.map((lon) => lon + i * layer.smoothing * grid.dLon))),
    rows: offsets.map((j) => rowAxis(grid, lats.map((lat) => lat - j * layer.smoothing * grid.dLat))),
    rowValues: offsets.map(row),
    weighted: row(),
    alpha: buildAlphaTable(layer),
  };
}

/** Interpolates the grid rows of image row y into `out` (NaN throughout when a row is off the grid). */
function interpolateRow(grid: ScalarGrid, rows: Axis, y: number, out: Float64Array): boolean {
  const r0 = rows.i0[y];
  const r1 = rows.i1[y];
  const { nx, values } = grid;
  if (r0 < 0 || r1 < 0) {
    out.fill(NaN, 0, nx);
    return false;
  }
  const ty = rows.t[y];
  const a = r0 * nx;
  const b = r1 * nx;
  for (let c = 0; c < nx; c++) out[c] = values[a + c] * (1 - ty) + values[b + c] * ty;
  return true;
}

/** The layer's values along image row y into `out`; NaN where nothing is drawn. */
function sampleRow(plan: LayerPlan, y: number, out: Float64Array): void {
  const { columns, rowValues, layer } = plan;
  const width = out.length;
  if (columns.length === 1) {
    const v = rowValues[0];
    if (!interpolateRow(layer.grid, plan.rows[0], y, v)) {
      out.fill(NaN);
      return;
    }
    const { i0, i1, t } = columns[0];
    for (let x = 0; x < width; x++) out[x] = v[i0[x]] * (1 - t[x]) + v[i1[x]] * t[x];
    return;
  }
  let any = false;
  for (let j = 0; j < 3; j++) any = interpolateRow(layer.grid, plan.rows[j], y, rowValues[j]) || any;
  if (!any) {
    out.fill(NaN);
    return;
  }
  const [v0, v1, v2] = rowValues;
  const w = plan.weighted;
  for (let c = 0; c < layer.grid.nx; c++) w[c] = v0[c] + 2 * v1[c] + v2[c];
  const [cw, cc, ce] = columns;
  for (let x = 0; x < width; x++) {
    const s =
      w[cw.i0[x]] * (1 - cw.t[x]) + w[cw.i1[x]] * cw.t[x] +
      2 * (w[cc.i0[x]] * (1 - cc.t[x]) + w[cc.i1[x]] * cc.t[x]) +
      w[ce.i0[x]] * (1 - ce.t[x]) + w[ce.i1[x]] * ce.t[x];
    out[x] = s === s ? s / 16 : smoothedWithGaps(plan, x);
  }
}

/** The 3 × 3 pattern sample by sample, for a pixel next to an empty position or the grid's edge. */
function smoothedWithGaps(plan: LayerPlan, x: number): number {
  let sum = 0;
  let weight = 0;
  for (let j = 0, k = 0; j < 3; j++) {
    const v = plan.rowValues[j];
    for (let i = 0; i < 3; i++, k++) {
      const col = plan.columns[i];
      const s = v[col.i0[x]] * (1 - col.t[x]) + v[col.i1[x]] * col.t[x];
      if (s !== s) continue;
      sum += s * SMOOTHING_WEIGHTS[k];
      weight += SMOOTHING_WEIGHTS[k];
    }
  }
  return weight ? sum / weight : NaN;
}

/** The composited RGBA image of the layers, drawn in order (the last on top). */
export function renderScalarRaster(layers: readonly RasterLayer[], width = RASTER_WIDTH, height = RASTER_HEIGHT): Uint8ClampedArray {
  const out = new Uint8ClampedArray(width * height * 4);
  const lats = rowLatitudes(height);
  const lons = new Float64Array(width);
  for (let x = 0; x < width; x++) lons[x] = -180 + (x / (width - 1)) * 360;
  const plans = layers.filter((l) => l.grid.nx > 0).map((l) => planLayer(l, lons, lats));
  const values = new Float64Array(width);
  const red = new Float64Array(width);
  const green = new Float64Array(width);
  const blue = new Float64Array(width);
  const opacity = new Float64Array(width);
  for (let y = 0; y < height; y++) {
    red.fill(0);
    green.fill(0);
    blue.fill(0);
    opacity.fill(0);
    for (const plan of plans) {
      sampleRow(plan, y, values);
      const { layer, alpha: table } = plan;
      const { min, max, lut } = layer;
      const span = max - min;
      for (let x = 0; x < width; x++) {
        const v = values[x];
        if (v !== v) continue;
        let t = (v - min) / span;
        let a: number;
        if (t >= 0 && t <= 1) {
          const p = t * ALPHA_STEPS;
          const k = Math.floor(p);
          a = table[k] + (table[k + 1] - table[k]) * (p - k);
        } else {
          t = t > 1 ? 1 : 0;
          a = layerAlpha(layer.alphaRule, layer.opacity, t, v);
        }
        if (!(a > 0.0001)) continue;
        const i = Math.round(t * 255) * 3;
        const keep = 1 - a;
        red[x] = lut[i] * a + red[x] * keep;
        green[x] = lut[i + 1] * a + green[x] * keep;
        blue[x] = lut[i + 2] * a + blue[x] * keep;
        opacity[x] = a + opacity[x] * keep;
      }
    }
    for (let x = 0, p = y * width * 4; x < width; x++, p += 4) {
      const alpha = opacity[x];
      if (alpha <= 0) continue;
      out[p] = Math.round(red[x] / alpha);
      out[p + 1] = Math.round(green[x] / alpha);
      out[p + 2] = Math.round(blue[x] / alpha);
      out[p + 3] = Math.round(alpha * 255);
    }
  }
  return out;
}
