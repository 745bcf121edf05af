import { mapResourceAddresses } from '../../configs/map/mapResourceAddresses';
import { WeatherRadarError } from './weatherRadarError';

export interface WeatherManifest {
  updatedAtUtc: string;
  /** Data-set name → file name. */
  files: Record<string, { file?: string }>;
}

export interface WeatherPointCollection {
  type: 'FeatureCollection';
  features: Array<{ type?: string; geometry?: { type?: string; coordinates?: unknown } | null; properties?: Record<string, unknown> | null }>;
}

export interface WindRecord {
  header: Record<string, unknown>;
  data: number[];
}

function baseAddress(base: string): string {
  const trimmed = base.trim().replace(/\/+$/, '');
  if (!trimmed) throw new WeatherRadarError('configMissing');
  return trimmed;
}

/**
 * The path of a manifest file under the base address. The manifest is outside input: a file
 * that is absolute (a scheme or a leading slash) or climbs out (`..`, `\`) is refused, and
 * every segment is percent-encoded.
 */
export function weatherFilePath(file: string, id: string): string {
  const name = file.trim();
  if (!name || /^[a-z][a-z0-9+.-]*:/i.test(name) || name.startsWith('/') || name.includes('\\') || name.split('/').some((s) => s === '..' || s === '.' || s === '')) {
    throw new WeatherRadarError('layerFileNotFound', { id });
  }
  return name.split('/').map(encodeURIComponent).join('/');
}

async function getJson<T>(url: string, name: string, signal?: AbortSignal): Promise<T> {
  const response = await fetch(url, { cache: 'no-store', signal });
  if (!response.ok) throw new WeatherRadarError('requestFailed', { name, status: response.status });
  return (await response.json()) as T;
}

export async function fetchWeatherManifest(signal?: AbortSignal, base: string = mapResourceAddresses.weatherData): Promise<WeatherManifest> {
  const body = await getJson<{ updated_at_utc?: unknown; files?: unknown }>(`${baseAddress(base)}/latest.json`, 'weather latest', signal);
  const files: WeatherManifest['files'] = {};
  if (body.files && typeof body.files === 'object') {
    for (const [key, value] of Object.entries(body.files as Record<string, unknown>)) {
      const file = value && typeof value === 'object' ? (value as { file?: unknown }).file : undefined;
      files[key] = typeof file === 'string' ? { file } : {};
    }
  }
  return { updatedAtUtc: typeof body.updated_at_utc === 'string' ? body.updated_at_utc : '', files };
}

function fileUrl(base: string, file: string, id: string, updatedAtUtc: string): string {
  return `${baseAddress(base)}/${weatherFilePath(file, id)}?updated_at_utc=${encodeURIComponent(updatedAtUtc)}`;
}

/** The manifest's file for a data set; a missing entry fails with `layerFileNotFound`. */
export function manifestFile(manifest: WeatherManifest, id: string): string {
  const file = manifest.files[id]?.file;
  if (typeof file !== 'string' || !file.trim()) throw new WeatherRadarError('layerFileNotFound', { id });
  return file;
}

export function fetchWeatherGeojson(
  file: string,
  updatedAtUtc: string,
  signal?: AbortSignal,
  id = file,
  base: string = mapResourceAddresses.weatherData,
): Promise<WeatherPointCollection> {
  return getJson(fileUrl(base, file, id, updatedAtUtc), 'weather geojson', signal);
}

export function fetchWeatherWind(
  file: string,
  updatedAtUtc: string,
  signal?: AbortSignal,
  base: string = mapResourceAddresses.weatherData,
): Promise<WindRecord[]> {
  return getJson(fileUrl(base, file, 'wind', updatedAtUtc), 'weather wind', signal);
}
