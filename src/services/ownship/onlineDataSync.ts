import { rebuildSectors } from '../../hooks/atc/atcDataCache';
import { useAtcStore } from '../../store/atcStore';
import { useEnrouteMapStore } from '../../store/enrouteMapStore';
import { getOnlineList, type OnlineListReply } from '../api/services/ownship';
import type { OnlineControllerRecord, OnlinePilotRecord } from '../atc/types';

let inFlight: { promise: Promise<OnlineListReply>; controller: AbortController; waiters: number } | null = null;

/**
 * One list request at a time: a caller arriving while one runs shares it. The request is
 * cancelled only when every caller that waits on it has given up, so a poller stopping does
 * not fail a manual refresh waiting on the same request.
 */
export function fetchOnlineData(signal?: AbortSignal): Promise<OnlineListReply> {
  if (!inFlight) {
    const controller = new AbortController();
    const promise = getOnlineList(controller.signal).finally(() => {
      if (inFlight?.promise === promise) inFlight = null;
    });
    inFlight = { promise, controller, waiters: 0 };
  }
  const shared = inFlight;
  shared.waiters += 1;
  return new Promise<OnlineListReply>((resolve, reject) => {
    let settled = false;
    const leave = () => {
      shared.waiters -= 1;
      if (shared.waiters === 0 && inFlight === shared) {
        shared.controller.abort();
        inFlight = null;
      }
    };
    const onAbort = () => {
      if (settled) return;
      settled = true;
      leave();
      reject(new DOMException('The request was aborted', 'AbortError'));
    };
    if (signal?.aborted) return onAbort();
    signal?.addEventListener('abort', onAbort, { once: true });
    shared.promise.then(
      (value) => {
        if (settled) return;
        settled = true;
        shared.waiters -= 1;
        signal?.removeEventListener('abort', onAbort);
        resolve(value);
      },
      (error) => {
        if (settled) return;
        settled = true;
        shared.waiters -= 1;
        signal?.removeEventListener('abort', onAbort);
        reject(error);
      },
    );
  });
}

/** The last list put in the stores: its time stamp, and the arrays it put there. */
let applied: { updated: string; pilots: unknown; controllers: unknown } | null = null;

/**
 * Puts a list in the stores. The network publishes one list per step, so a reply with the
 * time stamp of the one the stores already hold is the same list: it is left out, and the
 * map's sources are not handed the same data again.
 */
export function applyOnlineData(reply: OnlineListReply): void {
  const updated = typeof reply.updated === 'string' ? reply.updated : '';
  const enroute = useEnrouteMapStore.getState(), atc = useAtcStore.getState();
  if (updated && applied?.updated === updated && enroute.pilots === applied.pilots && atc.controllers === applied.controllers) return;
  enroute.setPilots(Array.isArray(reply.flights) ? (reply.flights as OnlinePilotRecord[]) : []);
  atc.setControllers(Array.isArray(reply.controllers) ? (reply.controllers as OnlineControllerRecord[]) : []);
  rebuildSectors();
  applied = { updated, pilots: useEnrouteMapStore.getState().pilots, controllers: useAtcStore.getState().controllers };
}

export async function refreshOnlineData(signal?: AbortSignal): Promise<void> {
  applyOnlineData(await fetchOnlineData(signal));
}
