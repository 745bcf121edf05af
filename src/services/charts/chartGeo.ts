import { i18n } from '../../i18n';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';
import { ApiHttpError } from '../api/core/ApiHttpError';
import { jeppesenChartsGeo } from '../api/services/charts';
import type { ChartPlanview } from '../../types/charts';
import { chartFileKey } from './chartBlobCache';
import { sharedInFlight } from './sharedInFlight';

function finite(record: unknown, field: string): number | null {
  const value = typeof record === 'object' && record !== null ? (record as Record<string, unknown>)[field] : undefined;
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

/**
 * The georeference of a reply's planview, or null when it cannot place the
 * chart: a missing or non-finite value, x2 ≤ x1, y1 ≤ y2 (y grows downwards,
 * point 1 is the lower-left one), or two points on one parallel or meridian.
 */
export function planviewOf(raw: unknown): ChartPlanview | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const { latlng, pixels } = raw as { latlng?: unknown; pixels?: unknown };
  const lat1 = finite(latlng, 'lat1');
  const lng1 = finite(latlng, 'lng1');
  const lat2 = finite(latlng, 'lat2');
  const lng2 = finite(latlng, 'lng2');
  const x1 = finite(pixels, 'x1');
  const y1 = finite(pixels, 'y1');
  const x2 = finite(pixels, 'x2');
  const y2 = finite(pixels, 'y2');
  if (lat1 === null || lng1 === null || lat2 === null || lng2 === null) return null;
  if (x1 === null || y1 === null || x2 === null || y2 === null) return null;
  if (x2 <= x1 || y1 <= y2 || lat1 === lat2 || lng1 === lng2) return null;
  return { latlng: { lat1, lng1, lat2, lng2 }, pixels: { x1, y1, x2, y2 } };
}

export interface ChartImageBounds {
  west: number;
  south: number;
  east: number;
  north: number;
  /** [lng, lat] of top-left, top-right, bottom-right, bottom-left, as the map's image source takes them. */
  corners: [[number, number], [number, number], [number, number], [number, number]];
}

/** The geographic box of a whole north-up chart image of `width` × `height` pixels, linear in each axis. */
export function chartImageBounds(planview: ChartPlanview, width: number, height: number): ChartImageBounds {
  const { lat1, lng1, lat2, lng2 } = planview.latlng;
  const { x1, y1, x2, y2 } = planview.pixels;
  const rx = Math.abs(lng2 - lng1) / (x2 - x1);
  const ry = Math.abs(lat2 - lat1) / (y1 - y2);
  const west = lng1 - x1 * rx;
  const south = lat1 - (height - y1) * ry;
  const east = lng2 + (width - x2) * rx;
  const north = lat2 + y2 * ry;
  return {
    west,
    south,
    east,
    north,
    corners: [
      [west, north],
      [east, north],
      [east, south],
      [west, south],
    ],
  };
}

/** The chart pixel of a position between the two control points; null outside their box. */
export function chartPixelFor(lat: number, lng: number, planview: ChartPlanview): { x: number; y: number } | null {
  const { lat1, lng1, lat2, lng2 } = planview.latlng;
  const { x1, y1, x2, y2 } = planview.pixels;
  if (!Number.isFinite(lat) || !Number.isFinite(lng)) return null;
  if (lat < Math.min(lat1, lat2) || lat > Math.max(lat1, lat2)) return null;
  if (lng < Math.min(lng1, lng2) || lng > Math.max(lng1, lng2)) return null;
  const u = (lng - lng1) / (lng2 - lng1);
  const v = (lat - lat1) / (lat2 - lat1);
  return { x: x1 + u * (x2 - x1), y: y2 + (1 - v) * (y1 - y2) };
}

const georeferences = new Map<string, ChartPlanview>();
const georeferenceLoads = sharedInFlight<ChartPlanview | null>();

/** A chart's georeference, kept for the run; null (not kept) when the chart has none. */
export function loadChartGeoreference(airportIcao: string, chartId: string): Promise<ChartPlanview | null> {
  const key = chartFileKey(airportIcao, chartId);
  const cached = georeferences.get(key);
  if (cached) return Promise.resolve(cached);
  return georeferenceLoads.run(key, async () => {
    const reply = await jeppesenChartsGeo(airportIcao.trim().toUpperCase(), chartId);
    if (!isApiSuccess(reply)) {
      throw new ApiHttpError(reply?.message || i18n.t('errors.chartGeoFailed'), { code: reply?.code, details: reply });
    }
    const planview = planviewOf(reply.data?.planview);
    if (planview) georeferences.set(key, planview);
    return planview;
  });
}
