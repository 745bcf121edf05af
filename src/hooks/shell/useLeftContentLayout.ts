import { desktopSidebarWidthPx, globalNavWidthPx } from '../../configs/ui/primaryPanelRegistry';
import { useIsTabletUp } from './useMediaQuery';
import { usePrimaryPanelCoordinator } from './usePrimaryPanelCoordinator';

/** Where overlays beside the panels place their left edge. */
export function overlayLeftInsetPx(isTabletUp: boolean, hasDesktopPanelOpen: boolean): number {
  if (!isTabletUp) return 0;
  return globalNavWidthPx + (hasDesktopPanelOpen ? desktopSidebarWidthPx : 0);
}

export function useLeftContentLayout(): { isTabletUp: boolean; overlayLeftInsetPx: number } {
  const isTabletUp = useIsTabletUp();
  const { hasDesktopPanelOpen } = usePrimaryPanelCoordinator();
  return { isTabletUp, overlayLeftInsetPx: overlayLeftInsetPx(isTabletUp, hasDesktopPanelOpen) };
}
