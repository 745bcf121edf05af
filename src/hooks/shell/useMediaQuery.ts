import { useCallback, useSyncExternalStore } from 'react';
import { tabletUpMediaQuery } from '../../configs/ui/primaryPanelRegistry';

const hasMatchMedia = () => typeof window !== 'undefined' && typeof window.matchMedia === 'function';

/** Whether the media query matches, followed live; false without a window. */
export function useMediaQuery(query: string): boolean {
  const subscribe = useCallback(
    (notify: () => void) => {
      if (!hasMatchMedia()) return () => {};
      const list = window.matchMedia(query);
      list.addEventListener('change', notify);
      return () => list.removeEventListener('change', notify);
    },
    [query],
  );
  const read = () => (hasMatchMedia() ? window.matchMedia(query).matches : false);
  return useSyncExternalStore(subscribe, read, () => false);
}

export function useIsTabletUp(): boolean {
  return useMediaQuery(tabletUpMediaQuery);
}
