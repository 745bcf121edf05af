import { mapResourceAddresses } from '../../configs/map/mapResourceAddresses';
import { WeatherRadarError } from './weatherRadarError';

export interface RadarFrame {
  /** Unix seconds. */
  time: number;
  path: string;
}

export interface RadarFrameList {
  host: string;
  frames: RadarFrame[];
}

function framesOf(value: unknown): RadarFrame[] {
  if (!Array.isArray(value)) return [];
  return value.filter(
    (f): f is RadarFrame => !!f && typeof f === 'object' && Number.isFinite((f as RadarFrame).time) && typeof (f as RadarFrame).path === 'string',
  );
}

/** The radar index: its tile host and every past and nowcast frame, oldest first. */
export async function fetchRadarFrames(
  signal?: AbortSignal,
  apiBase: string = mapResourceAddresses.radarApi,
  fallbackHost: string = mapResourceAddresses.radarTileHost,
): Promise<RadarFrameList> {
  const response = await fetch(`${apiBase.replace(/\/+$/, '')}/public/weather-maps.json`, { cache: 'no-store', signal });
  if (!response.ok) throw new WeatherRadarError('requestFailed', { name: 'RainViewer', status: response.status });
  const body = (await response.json()) as { host?: unknown; radar?: { past?: unknown; nowcast?: unknown } };
  const frames = [...framesOf(body.radar?.past), ...framesOf(body.radar?.nowcast)].sort((a, b) => a.time - b.time);
  const host = typeof body.host === 'string' && body.host.trim() ? body.host.trim() : fallbackHost;
  return { host, frames };
}

/** The tile address template of one frame. */
export function radarTileUrl(host: string, path: string): string {
  return `${host.replace(/\/+$/, '')}${path}/512/{z}/{x}/{y}/2/1_1.png`;
}
