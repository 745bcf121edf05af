import { i18n } from '../../i18n';
import { readStorage } from '../../utils/dom/safeStorage';
import { registerSessionReset } from '../api/auth/sessionLogout';
import { ApiHttpError } from '../api/core/ApiHttpError';
import type { ChartFile } from '../../types/charts';
import { ChartBlobCache, chartFileKey } from './chartBlobCache';
import { chartCacheEpoch, getChartAssetUrl, resetChartCatalogue } from './chartCatalogue';
import { sharedInFlight } from './sharedInFlight';

export const chartFileCache = new ChartBlobCache();

/** With `debug:charts` set to 1 in local storage, the file cache is reachable as `window.__vireoChartFiles`. */
if (typeof window !== 'undefined' && readStorage('debug:charts') === '1') {
  (window as unknown as { __vireoChartFiles?: ChartBlobCache }).__vireoChartFiles = chartFileCache;
}
const fileLoads = sharedInFlight<ChartFile>();

/**
 * A plain GET of a chart file's signed address: no session token, no client
 * key. Anything but a 2xx reply fails with `message`.
 */
export async function downloadChartFile(url: string, message = i18n.t('chartErrors.downloadFailed')): Promise<Blob> {
  let response: Response;
  try {
    response = await fetch(url, { credentials: 'omit' });
  } catch (error) {
    throw new ApiHttpError(message, { details: error });
  }
  if (!response.ok) throw new ApiHttpError(message, { status: response.status, code: response.status });
  return response.blob();
}

/** A chart's file from the cache, else through its address. */
export function getChartFile(airportIcao: string, chartId: string): Promise<ChartFile> {
  const key = chartFileKey(airportIcao, chartId);
  const cached = chartFileCache.get(key);
  if (cached) return Promise.resolve(cached);
  const epoch = chartCacheEpoch.current();
  return fileLoads.run(key, async () => {
    const address = await getChartAssetUrl(chartId);
    const blob = await downloadChartFile(address.url);
    const file: ChartFile = { blob, variant: address.variant };
    if (chartCacheEpoch.isCurrent(epoch)) chartFileCache.set(key, file);
    return file;
  });
}

export function resetChartCaches(): void {
  resetChartCatalogue();
  fileLoads.clear();
  chartFileCache.clear();
}

registerSessionReset('chartCaches', resetChartCaches);
