import { i18n } from '../../i18n';
import { isApiSuccess } from '../../utils/auth/isApiSuccess';
import { createEpochCache } from '../../utils/cache/createEpochCache';
import { registerSessionReset } from '../api/auth/sessionLogout';
import { ApiHttpError } from '../api/core/ApiHttpError';
import { userPinboardGet, userPinboardPost, type PinboardAction, type PinboardEntry } from '../api/services/user';
import { chartItemOf } from '../infoParse/chartsParse';
import type { ChartItem, PinnedChart } from '../../types/charts';

function idText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

/** The pinned charts of the pinboard reply; entries without any chart id are dropped. */
export function parsePinboard(entries: unknown): PinnedChart[] {
  if (!Array.isArray(entries)) return [];
  const pins: PinnedChart[] = [];
  for (const raw of entries as Array<Partial<PinboardEntry> & { chart_id?: unknown }>) {
    if (typeof raw !== 'object' || raw === null) continue;
    const data = typeof raw.data === 'object' && raw.data !== null ? raw.data : null;
    const chartId = idText(data?.chart_id) || idText(raw.chart_id);
    if (chartId === '') continue;
    const chart = chartItemOf({ ...(data ?? {}), chart_id: chartId })!;
    pins.push({
      ...chart,
      created_at: chart.created_at || idText(raw.created_at),
      category: data ? chart.category : 'REF',
      pinId: idText(raw.pin_id),
      pinnedAt: idText(raw.created_at),
    });
  }
  return pins;
}

type Listener = (pins: PinnedChart[]) => void;
type PendingChange = { pinned: true; entry: PinnedChart } | { pinned: false };

let current: PinnedChart[] | null = null;
const listeners = new Set<Listener>();
const epoch = createEpochCache();
let loadsStarted = 0;
let inFlight: { id: number; promise: Promise<PinnedChart[]> } | null = null;
/** Changes sent but not yet confirmed by a reload; laid over every list that arrives meanwhile. */
const pending = new Map<string, PendingChange>();

function notify(): void {
  const snapshot = [...(current ?? [])];
  for (const listener of [...listeners]) listener(snapshot);
}

function withChange(list: readonly PinnedChart[], chartId: string, change: PendingChange): PinnedChart[] {
  if (change.pinned) return list.some((p) => p.chart_id === chartId) ? [...list] : [...list, change.entry];
  return list.filter((p) => p.chart_id !== chartId);
}

function withPending(list: readonly PinnedChart[]): PinnedChart[] {
  let result = [...list];
  for (const [chartId, change] of pending) result = withChange(result, chartId, change);
  return result;
}

/**
 * Reads the pinboard. A call joins a load in flight unless it must see the
 * server after a change: then only a load started after `startedAfter` counts.
 */
export function refreshPinboard(startedAfter = -1): Promise<PinnedChart[]> {
  if (inFlight && inFlight.id > startedAfter) return inFlight.promise;
  const id = ++loadsStarted;
  const startedIn = epoch.current();
  const promise = (async () => {
    const reply = await userPinboardGet();
    if (!isApiSuccess(reply)) {
      throw new ApiHttpError(reply?.message || i18n.t('pinboard.fetchFailed'), { code: reply?.code, details: reply });
    }
    const pins = parsePinboard(reply.data?.pinboard);
    if (!epoch.isCurrent(startedIn)) return pins;
    current = withPending(pins);
    notify();
    return [...current];
  })().finally(() => {
    if (inFlight?.id === id) inFlight = null;
  });
  inFlight = { id, promise };
  return promise;
}

export function getPinboard(): Promise<PinnedChart[]> {
  return current ? Promise.resolve([...current]) : refreshPinboard();
}

export function subscribePinboard(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The pinned chart ids, or null before the pinboard was first read. */
export function pinnedChartIds(): Set<string> | null {
  return current ? new Set(current.map((p) => p.chart_id)) : null;
}

export function currentPinboard(): PinnedChart[] | null {
  return current ? [...current] : null;
}

function optimisticEntry(chartId: string, chart: ChartItem | undefined): PinnedChart {
  const base: ChartItem = chart ?? chartItemOf({ chart_id: chartId })!;
  return { ...base, chart_id: chartId, pinId: `optimistic-${chartId}`, pinnedAt: new Date().toISOString() };
}

async function postChange(action: PinboardAction, chartId: string): Promise<void> {
  const reply = await userPinboardPost(action, chartId);
  if (!isApiSuccess(reply)) {
    throw new ApiHttpError(reply?.message || i18n.t('pinboard.changeFailed'), { code: reply?.code, details: reply });
  }
}

/**
 * Pins or unpins a chart at once in the list, then asks the server (with the
 * second pair of action names when the first is refused). When both are
 * refused only this change is undone and the second error is thrown; once the
 * server has accepted, a failed reload keeps the list as it is.
 */
export async function setChartPinned(chartId: string, pinned: boolean, chart?: ChartItem): Promise<void> {
  const startedIn = epoch.current();
  const before = current ?? [];
  const previousChange = pending.get(chartId);
  const change: PendingChange = pinned ? { pinned: true, entry: optimisticEntry(chartId, chart) } : { pinned: false };
  const removed = pinned ? [] : before.filter((p) => p.chart_id === chartId);
  const wasListed = before.some((p) => p.chart_id === chartId);
  pending.set(chartId, change);
  current = withChange(before, chartId, change);
  notify();

  const [first, second]: [PinboardAction, PinboardAction] = pinned ? ['add', 'pin'] : ['remove', 'unpin'];
  try {
    try {
      await postChange(first, chartId);
    } catch {
      await postChange(second, chartId);
    }
  } catch (error) {
    if (!epoch.isCurrent(startedIn)) throw error;
    if (pending.get(chartId) === change) {
      if (previousChange) pending.set(chartId, previousChange);
      else pending.delete(chartId);
    }
    const list = current ?? [];
    if (pinned && !wasListed) current = list.filter((p) => p.chart_id !== chartId);
    else if (!pinned && !list.some((p) => p.chart_id === chartId)) current = [...list, ...removed];
    notify();
    throw error;
  }
  if (!epoch.isCurrent(startedIn)) return;
  try {
    await refreshPinboard(loadsStarted);
  } catch (error) {
    console.warn('[pinboard] reload after a change failed; keeping the list', error);
  } finally {
    if (pending.get(chartId) === change) pending.delete(chartId);
  }
}

export function resetPinboard(): void {
  epoch.invalidate();
  current = null;
  inFlight = null;
  pending.clear();
  notify();
}

registerSessionReset('pinboard', resetPinboard);
