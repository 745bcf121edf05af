import { useSyncExternalStore } from 'react';
import { useLeftContentLayout } from '../shell/useLeftContentLayout';

export type ToolbarDisplayMode = 'full' | 'compact' | 'iconOnly';

export interface BottomFloatingAnchorOptions {
  /** Share of the available width the toolbar may take. */
  widthRatio?: number;
  /** Side gutter on tablets and wider. */
  gutterPx?: number;
  /** Side gutter on phones. */
  phoneGutterPx?: number;
}

export interface BottomFloatingAnchor {
  displayMode: ToolbarDisplayMode;
  /** Whether the display mode allows labels at all; the toolbar still checks that they fit. */
  showLabels: boolean;
  availableWidthPx: number;
  maxWidthPx: number;
  /** Left and right edges of the band the toolbar is centred in. */
  leftPx: number;
  rightPx: number;
}

const FULL_FROM_PX = 980;
const ICON_ONLY_UP_TO_PX = 760;
const FULL_CAP_PX = 1200;
const NARROW_CAP_PX = 880;

export function toolbarDisplayMode(availableWidthPx: number): ToolbarDisplayMode {
  if (availableWidthPx >= FULL_FROM_PX) return 'full';
  if (availableWidthPx <= ICON_ONLY_UP_TO_PX) return 'iconOnly';
  return 'compact';
}

/** Where the bottom toolbar goes for a viewport width and the panels open on the left. */
export function computeBottomFloatingAnchor(
  viewportWidthPx: number,
  leftInsetPx: number,
  isTabletUp: boolean,
  { widthRatio = 1, gutterPx = 20, phoneGutterPx = 12 }: BottomFloatingAnchorOptions = {},
): BottomFloatingAnchor {
  const leftPx = isTabletUp ? leftInsetPx + gutterPx : phoneGutterPx;
  const rightPx = isTabletUp ? gutterPx : phoneGutterPx;
  const availableWidthPx = Math.max(0, viewportWidthPx - leftPx - rightPx);
  const displayMode = toolbarDisplayMode(availableWidthPx);
  const cap = displayMode === 'full' ? FULL_CAP_PX : NARROW_CAP_PX;
  return {
    displayMode,
    showLabels: displayMode === 'full',
    availableWidthPx,
    maxWidthPx: Math.min(availableWidthPx * widthRatio, cap),
    leftPx,
    rightPx,
  };
}

function subscribeToResize(notify: () => void): () => void {
  window.addEventListener('resize', notify, { passive: true });
  return () => window.removeEventListener('resize', notify);
}

const viewportWidth = () => window.innerWidth;

/** The toolbar placement, following the window width and the open panels. */
export function useBottomFloatingAnchor(options: BottomFloatingAnchorOptions = {}): BottomFloatingAnchor {
  const width = useSyncExternalStore(subscribeToResize, viewportWidth, () => 0);
  const { isTabletUp, overlayLeftInsetPx } = useLeftContentLayout();
  return computeBottomFloatingAnchor(width, overlayLeftInsetPx, isTabletUp, options);
}
