import { useEffect } from 'react';
import { usePinboardStore } from '../../store/pinboardStore';

export interface PinboardButton {
  offered: boolean;
  open: () => void;
}

/** The navigation's pinboard button: offered while at least one chart is pinned. */
export function usePinboardButton(): PinboardButton {
  const count = usePinboardStore((s) => s.pinnedChartIds?.length ?? 0);
  const showOverlay = usePinboardStore((s) => s.showOverlay);
  useEffect(() => {
    void usePinboardStore.getState().loadPinboardOnce();
  }, []);
  return { offered: count > 0, open: showOverlay };
}
