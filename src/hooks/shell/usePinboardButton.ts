import { useEffect } from 'react';
import { getPinboard } from '../../services/charts/pinboard';
import { usePinboardOverlayStore } from '../../store/pinboardOverlayStore';
import { usePinboardList } from '../charts/usePinboardList';

export interface PinboardButton {
  offered: boolean;
  open: () => void;
}

/** The navigation's pinboard button: offered while at least one chart is pinned. */
export function usePinboardButton(): PinboardButton {
  const count = usePinboardList()?.length ?? 0;
  const show = usePinboardOverlayStore((s) => s.show);
  useEffect(() => {
    getPinboard().catch((error: unknown) => console.warn('[pinboard] could not read the pinboard', error));
  }, []);
  return { offered: count > 0, open: show };
}
