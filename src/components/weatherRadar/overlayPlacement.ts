import { useEffect, useState } from 'react';
import { useBottomFloatingAnchor } from '../../hooks/enroute/useBottomFloatingAnchor';
import { useLeftContentLayout } from '../../hooks/shell/useLeftContentLayout';

const MIN_WIDTH_PX = 280;
/** The visible map toolbar (its measuring copies sit outside the band). */
const TOOLBAR_SELECTOR = '.ts-enroute-toolbar-band > .ts-enroute-toolbar';

export interface OverlayBox {
  leftPx: number;
  widthPx: number;
}

/**
 * Over the toolbar on tablets: the toolbar's width (at least 280 px), centred in the band the
 * toolbar is centred in, never left of the band's start (the panels' inset plus the gutter).
 */
export function placeOverToolbar(toolbarWidthPx: number, bandLeftPx: number, bandWidthPx: number): OverlayBox {
  const widthPx = Math.max(MIN_WIDTH_PX, toolbarWidthPx);
  const centre = bandLeftPx + bandWidthPx / 2;
  return { leftPx: Math.max(bandLeftPx, Math.round(centre - widthPx / 2)), widthPx: Math.round(widthPx) };
}

/** The width of the map toolbar while it is on the page; 0 while it is not (yet). */
function useToolbarWidth(active: boolean): number {
  const [width, setWidth] = useState(0);
  useEffect(() => {
    if (!active) return;
    let resize: ResizeObserver | null = null;
    let mutations: MutationObserver | null = null;
    const watch = (): boolean => {
      const toolbar = document.querySelector<HTMLElement>(TOOLBAR_SELECTOR);
      if (!toolbar) return false;
      const measure = () => {
        const measured = toolbar.isConnected ? toolbar.getBoundingClientRect().width : 0;
        setWidth(measured);
        if (!measured) {
          // The toolbar went away (the window turned narrow, or it is re-mounted): look again.
          resize?.disconnect();
          resize = null;
          waitForToolbar();
        }
      };
      measure();
      if (typeof ResizeObserver === 'function' && toolbar.isConnected) {
        resize = new ResizeObserver(measure);
        resize.observe(toolbar);
      }
      return true;
    };
    const waitForToolbar = () => {
      if (watch() || mutations) return;
      mutations = new MutationObserver(() => {
        if (!document.querySelector(TOOLBAR_SELECTOR)) return;
        mutations?.disconnect();
        mutations = null;
        watch();
      });
      mutations.observe(document.body, { childList: true, subtree: true });
    };
    waitForToolbar();
    return () => {
      resize?.disconnect();
      mutations?.disconnect();
    };
  }, [active]);
  return active ? width : 0;
}

/**
 * Where the weather overlay goes: on tablets and wider, fitted over the toolbar once its width
 * is known (null until then); on phones, `phone` (the stylesheet places it).
 */
export function useWeatherOverlayPlacement(enabled: boolean): OverlayBox | 'phone' | null {
  const { isTabletUp } = useLeftContentLayout();
  const anchor = useBottomFloatingAnchor();
  const toolbarWidth = useToolbarWidth(enabled && isTabletUp);
  if (!isTabletUp) return 'phone';
  if (!toolbarWidth) return null;
  return placeOverToolbar(toolbarWidth, anchor.leftPx, anchor.availableWidthPx);
}
