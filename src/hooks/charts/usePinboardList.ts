import { useSyncExternalStore } from 'react';
import { currentPinboard, subscribePinboard } from '../../services/charts/pinboard';
import type { PinnedChart } from '../../types/charts';

let snapshot: PinnedChart[] | null = currentPinboard();
// Registered before any view's listener, so views read the new list.
subscribePinboard(() => {
  snapshot = currentPinboard();
});

function subscribe(onChange: () => void): () => void {
  return subscribePinboard(onChange);
}

/** The pinned charts as they change; null before the pinboard was first read. */
export function usePinboardList(): PinnedChart[] | null {
  return useSyncExternalStore(subscribe, () => snapshot, () => null);
}
