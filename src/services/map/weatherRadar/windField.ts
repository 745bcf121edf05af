/**
 * The wind grid and the pure arithmetic of the wind layer: sampling, the speed colours,
 * the particle budget, one particle's advance and the split of a trail at the antimeridian.
 */
import type { WindRecord } from '../../weatherRadar/localWeatherService';
import { WeatherRadarError } from '../../weatherRadar/weatherRadarError';

export interface WindGrid {
  nx: number;
  ny: number;
  lo1: number;
  la1: number;
  dx: number;
  dy: number;
  u: Float32Array;
  v: Float32Array;
  /** Whether the columns go all the way round (nx · dx = 360); else columns outside stay empty. */
  wraps: boolean;
}

const num = (value: unknown) => (typeof value === 'number' ? value : typeof value === 'string' && value.trim() ? Number(value) : NaN);

/** The grid of a wind file: the u (parameter 2) and v (parameter 3) records, checked against each other. */
export function parseWindGrid(records: unknown): WindGrid {
  const list = Array.isArray(records) ? (records as WindRecord[]) : [];
  const find = (n: number) => list.find((r) => r && typeof r === 'object' && num(r.header?.parameterNumber) === n);
  const u = find(2);
  const v = find(3);
  if (!u || !v || !Array.isArray(u.data) || !Array.isArray(v.data)) throw new WeatherRadarError('windComponentsMissing');
  const h = u.header;
  const nx = num(h.nx);
  const ny = num(h.ny);
  const lo1 = num(h.lo1);
  const la1 = num(h.la1);
  const dx = num(h.dx);
  const dy = num(h.dy);
  const sizesOk = Number.isInteger(nx) && Number.isInteger(ny) && nx > 0 && ny > 0 && dx > 0 && dy > 0;
  const sameHeader = ['nx', 'ny', 'lo1', 'la1', 'dx', 'dy'].every((k) => num(v.header?.[k]) === num(h[k]));
  if (!sizesOk || !Number.isFinite(lo1) || !Number.isFinite(la1) || !sameHeader || u.data.length !== nx * ny || v.data.length !== nx * ny) {
    throw new WeatherRadarError('windGridInvalid');
  }
  return {
    nx,
    ny,
    lo1,
    la1,
    dx,
    dy,
    u: Float32Array.from(u.data, Number),
    v: Float32Array.from(v.data, Number),
    wraps: Math.abs(nx * dx - 360) < 1e-6,
  };
}

export const wrapLon = (lon: number) => ((((lon + 180) % 360) + 360) % 360) - 180;

export interface WindSample {
  u: number;
  v: number;
  speed: number;
}

/** Bilinear u and v at a place; null outside the grid or where a value is missing. */
export function sampleWind(grid: WindGrid, lon: number, lat: number): WindSample | null {
  const x = ((((wrapLon(lon) - grid.lo1) % 360) + 360) % 360) / grid.dx;
  const y = (grid.la1 - lat) / grid.dy;
  if (y < 0 || y > grid.ny - 1) return null;
  const c0 = Math.floor(x);
  const r0 = Math.floor(y);
  const tx = x - c0;
  const ty = y - r0;
  const col = (c: number) => (grid.wraps ? c % grid.nx : c);
  const c1 = tx === 0 ? c0 : c0 + 1;
  const r1 = ty === 0 ? r0 : r0 + 1;
  if (!grid.wraps && (c0 >= grid.nx || c1 >= grid.nx)) return null;
  const at = (arr: Float32Array, c: number, r: number) => arr[r * grid.nx + col(c)];
  const lerp = (arr: Float32Array) =>
    (at(arr, c0, r0) * (1 - tx) + at(arr, c1, r0) * tx) * (1 - ty) + (at(arr, c0, r1) * (1 - tx) + at(arr, c1, r1) * tx) * ty;
  const u = lerp(grid.u);
  const v = lerp(grid.v);
  if (!Number.isFinite(u) || !Number.isFinite(v)) return null;
  return { u, v, speed: Math.hypot(u, v) };
}

const SPEED_STOPS: readonly [number, number, number, number][] = [
  [0, 46, 129, 214],
  [0.2, 62, 192, 176],
  [0.4, 124, 210, 98],
  [0.58, 231, 196, 73],
  [0.76, 227, 109, 73],
  [1, 154, 63, 165],
];

/** RGBA of a wind speed in the speed field. */
export function speedColor(speed: number, opacity: number): [number, number, number, number] {
  const t = Math.min(1, Math.max(0, (speed - 0.2) / 10.8)) ** 0.58;
  let k = 1;
  while (k < SPEED_STOPS.length - 1 && SPEED_STOPS[k][0] < t) k++;
  const a = SPEED_STOPS[k - 1];
  const b = SPEED_STOPS[k];
  const f = Math.min(1, Math.max(0, (t - a[0]) / (b[0] - a[0])));
  const mix = (i: number) => Math.round(a[i] + (b[i] - a[i]) * f);
  return [mix(1), mix(2), mix(3), Math.round((40 + t * 172) * opacity)];
}

export const MIN_PARTICLES = 140;
export const MAX_PARTICLES = 700;
export const MAX_AGE = 110;

/** How many particles a view of W × H CSS pixels at zoom z carries. */
export function particleBudget(width: number, height: number, zoom: number): number {
  const raw = Math.round(((width * height) / 784) * Math.max(0.18, 0.92 - 0.08 * zoom) * (zoom >= 6.5 ? 0.5 : 1));
  return Math.min(MAX_PARTICLES, Math.max(MIN_PARTICLES, raw));
}

export interface LonLat {
  lon: number;
  lat: number;
}

/** A trail cut where it crosses ±180: pieces of wrapped points meeting at the edges. */
export function splitTrailAtAntimeridian(trail: readonly LonLat[]): LonLat[][] {
  if (trail.length < 2) return [];
  const wrapped = trail.map((p) => ({ lon: wrapLon(p.lon), lat: p.lat }));
  if (!wrapped.some((p) => Math.abs(p.lon) >= 170)) return [wrapped];
  const pieces: LonLat[][] = [];
  let piece: LonLat[] = [wrapped[0]];
  for (let i = 1; i < wrapped.length; i++) {
    const prev = wrapped[i - 1];
    const cur = wrapped[i];
    const diff = wrapLon(cur.lon - prev.lon);
    if (!Number.isFinite(diff) || Math.abs(diff) > 24) {
      if (piece.length >= 2) pieces.push(piece);
      piece = [cur];
      continue;
    }
    const end = prev.lon + diff;
    if (end > 180 || end < -180) {
      const edge = end > 180 ? 180 : -180;
      const f = (edge - prev.lon) / diff;
      const lat = prev.lat + (cur.lat - prev.lat) * f;
      piece.push({ lon: edge, lat });
      if (piece.length >= 2) pieces.push(piece);
      piece = [{ lon: -edge, lat }, cur];
    } else {
      piece.push({ lon: end, lat: cur.lat });
    }
  }
  if (piece.length >= 2) pieces.push(piece);
  return pieces;
}

/** The step scale k and pace s of one advance. */
export function advanceScale(zoom: number, dtSeconds: number, interacting: boolean): { k: number; pace: number } {
  const dt = Math.min(0.08, Math.max(0.008, dtSeconds));
  const pace = Math.min(0.78, Math.max(0.24, dt * 30)) * (interacting ? 0.82 : 1);
  const c = zoom <= 3 ? 0.78 : zoom >= 6.5 ? 0.42 : 0.78 - ((zoom - 3) / 3.5) * 0.36;
  const k = (0.0425 / (1 + Math.max(0, zoom - 2) * 0.72)) * c;
  return { k, pace };
}

export const trailLimit = (zoom: number) => Math.max(3, 5 - Math.floor(0.14 * zoom));
