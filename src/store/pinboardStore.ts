import { create } from 'zustand';
import { registerSessionReset } from '../services/api/auth/sessionLogout';
import { tokenManager } from '../services/api/auth/tokenManager';
import { userPinboardGet, type PinboardEntry } from '../services/api/services/user';

/**
 * What the navigation needs of the pinboard: the pinned chart ids (null until
 * the pinboard is first read) and whether its overlay is shown.
 */
export interface PinboardState {
  pinnedChartIds: readonly string[] | null;
  overlayOpen: boolean;
  setPinnedChartIds: (ids: readonly string[]) => void;
  /** Reads the pinboard from the backend unless it has been read already. */
  loadPinboardOnce: () => Promise<void>;
  showOverlay: () => void;
  closeOverlay: () => void;
}

/** Chart ids of the pinboard reply; an entry without any chart id is dropped. */
export function pinnedChartIdsOf(entries: readonly PinboardEntry[]): string[] {
  const ids: string[] = [];
  for (const entry of entries) {
    const id = entry.data?.chart_id ?? (entry as { chart_id?: string | number }).chart_id;
    if (id !== undefined && id !== null && String(id) !== '') ids.push(String(id));
  }
  return ids;
}

let loading: Promise<void> | null = null;

export const usePinboardStore = create<PinboardState>()((set, get) => ({
  pinnedChartIds: null,
  overlayOpen: false,
  setPinnedChartIds: (pinnedChartIds) => set({ pinnedChartIds }),
  loadPinboardOnce: () => {
    if (get().pinnedChartIds !== null) return Promise.resolve();
    // A reply that arrives after a sign-out belongs to the previous pilot and is dropped.
    const startedIn = tokenManager.sessionEpoch.current();
    loading ??= userPinboardGet()
      .then((reply) => {
        if (reply.code !== 0 && reply.code !== 200) throw new Error(reply.message);
        if (tokenManager.sessionEpoch.isCurrent(startedIn) && get().pinnedChartIds === null) {
          set({ pinnedChartIds: pinnedChartIdsOf(reply.data?.pinboard ?? []) });
        }
      })
      .catch((error: unknown) => {
        console.warn('[pinboard] could not read the pinboard', error);
      })
      .finally(() => {
        if (tokenManager.sessionEpoch.isCurrent(startedIn)) loading = null;
      });
    return loading;
  },
  showOverlay: () => set({ overlayOpen: true }),
  closeOverlay: () => set({ overlayOpen: false }),
}));

registerSessionReset('pinboardNavigation', () => {
  loading = null;
  usePinboardStore.setState({ pinnedChartIds: null, overlayOpen: false });
});
