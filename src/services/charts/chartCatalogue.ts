import { i18n } from '../../i18n';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';
import { createEpochCache } from '../../utils/cache/createEpochCache';
import { ApiHttpError } from '../api/core/ApiHttpError';
import { jeppesenChartsByAirport, jeppesenChartsImage } from '../api/services/charts';
import { chartItemsFromData } from '../infoParse/chartsParse';
import type { ChartAssetAddress, ChartItem, ChartVariant } from '../../types/charts';
import { sharedInFlight } from './sharedInFlight';

/** Advanced at sign-out: loads started before it are not stored. */
export const chartCacheEpoch = createEpochCache();

const lists = new Map<string, ChartItem[]>();
const listLoads = sharedInFlight<ChartItem[]>();
const addresses = new Map<string, ChartAssetAddress>();
const addressLoads = sharedInFlight<ChartAssetAddress>();

export function airportCode(icao: string): string {
  return icao.trim().toUpperCase();
}

function failedReply(reply: { message?: string } | null | undefined, fallbackKey: string): ApiHttpError {
  const message = typeof reply?.message === 'string' && reply.message.trim() !== '' ? reply.message : i18n.t(fallbackKey);
  return new ApiHttpError(message, { details: reply });
}

/** An airport's charts, categorised; kept for the run once loaded (a failure is not kept). */
export function loadAirportCharts(icao: string): Promise<ChartItem[]> {
  const code = airportCode(icao);
  const cached = lists.get(code);
  if (cached) return Promise.resolve(cached);
  const epoch = chartCacheEpoch.current();
  return listLoads.run(code, async () => {
    const reply = await jeppesenChartsByAirport(code);
    if (!isApiSuccess(reply)) throw failedReply(reply, 'chartErrors.listFailed');
    const charts = chartItemsFromData(reply.data).map((c) => (c.airport_icao ? c : { ...c, airport_icao: code }));
    if (chartCacheEpoch.isCurrent(epoch)) lists.set(code, charts);
    return charts;
  });
}

export function cachedAirportCharts(icao: string): ChartItem[] | undefined {
  return lists.get(airportCode(icao));
}

/** How a file of this media type is shown. */
export function variantOfMediaType(type: unknown): ChartVariant {
  const media = typeof type === 'string' ? type.trim().toLowerCase() : '';
  if (media.includes('pdf')) return 'pdf';
  if (media.startsWith('image/')) return 'image';
  return 'auto';
}

/** The chart file's address, kept until it expires (at least one second after it was given). */
export function getChartAssetUrl(chartId: string, nowMs: () => number = Date.now): Promise<ChartAssetAddress> {
  const cached = addresses.get(chartId);
  if (cached) {
    if (nowMs() < cached.expiresAtMs) return Promise.resolve(cached);
    addresses.delete(chartId);
  }
  const epoch = chartCacheEpoch.current();
  return addressLoads.run(chartId, async () => {
    const reply = await jeppesenChartsImage(chartId);
    if (!isApiSuccess(reply)) throw failedReply(reply, 'errors.chartAssetUrlFailed');
    const url = typeof reply.data?.url === 'string' ? reply.data.url.trim() : '';
    if (url === '') throw new ApiHttpError(i18n.t('errors.chartAssetUrlEmpty'), { details: reply });
    const expireIn = Number(reply.data?.expire_in);
    const lifetimeS = Math.max(1, Number.isFinite(expireIn) ? expireIn : 0);
    const address: ChartAssetAddress = {
      url,
      variant: variantOfMediaType(reply.data?.type),
      expiresAtMs: nowMs() + lifetimeS * 1000,
    };
    if (chartCacheEpoch.isCurrent(epoch)) addresses.set(chartId, address);
    return address;
  });
}

/** Empties the chart lists and addresses; the file cache empties itself through the same epoch. */
export function resetChartCatalogue(): void {
  chartCacheEpoch.invalidate();
  lists.clear();
  listLoads.clear();
  addresses.clear();
  addressLoads.clear();
}
