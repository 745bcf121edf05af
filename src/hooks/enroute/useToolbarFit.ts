import { useEffect, useLayoutEffect, useState, type RefObject } from 'react';

const CONTENT_MIN_PX = 280;
const CONTENT_MAX_PX = 1200;
const EDGE_PX = 16;
const LABEL_SLACK_PX = 8;

/** The widest the toolbar's content may grow for an available width. */
export function toolbarContentMaxPx(availableWidthPx: number): number {
  return Math.min(CONTENT_MAX_PX, Math.max(CONTENT_MIN_PX, availableWidthPx - EDGE_PX));
}

export interface ToolbarFit {
  showLabels: boolean;
  /** Even the icons do not fit: the row scrolls sideways. */
  scrollable: boolean;
  contentMaxPx: number;
}

/** Labels only when the labelled row fits; scrolling only when the icon row does not. */
export function decideToolbarFit(labelledPx: number, iconOnlyPx: number, availableWidthPx: number, labelsAllowed: boolean): ToolbarFit {
  const contentMaxPx = toolbarContentMaxPx(availableWidthPx);
  const limit = contentMaxPx - LABEL_SLACK_PX;
  const showLabels = labelsAllowed && labelledPx <= limit;
  return { showLabels, scrollable: !showLabels && iconOnlyPx > limit, contentMaxPx };
}

const NO_DRAG = 'button, a, input, [data-toolbar-no-drag]';

/** A sideways drag of the toolbar may start anywhere but on its controls. */
export function canStartToolbarDrag(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest(NO_DRAG) === null;
}

function useElementWidth(ref: RefObject<HTMLElement | null>): number {
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element) return;
    const measure = () => setWidth(element.getBoundingClientRect().width);
    measure();
    if (typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref]);
  return width;
}

/**
 * Measures the two off-screen copies of the toolbar's content (with labels,
 * icons only) and decides which form is shown.
 */
export function useToolbarFit(
  labelledRef: RefObject<HTMLElement | null>,
  iconOnlyRef: RefObject<HTMLElement | null>,
  availableWidthPx: number,
  labelsAllowed: boolean,
): ToolbarFit {
  const labelled = useElementWidth(labelledRef);
  const iconOnly = useElementWidth(iconOnlyRef);
  return decideToolbarFit(labelled, iconOnly, availableWidthPx, labelsAllowed);
}

/** Sideways scrolling of an overflowing toolbar by pointer drag and by the wheel. */
export function useToolbarDragScroll(ref: RefObject<HTMLElement | null>, enabled: boolean): void {
  useEffect(() => {
    const element = ref.current;
    if (!element || !enabled) return;
    let drag: { pointerId: number; startX: number; startScroll: number } | null = null;

    const onDown = (event: PointerEvent) => {
      if (event.button !== 0 || drag || !canStartToolbarDrag(event.target)) return;
      drag = { pointerId: event.pointerId, startX: event.clientX, startScroll: element.scrollLeft };
      element.setPointerCapture?.(event.pointerId);
      element.classList.add('is-dragging');
      event.preventDefault();
    };
    const onMove = (event: PointerEvent) => {
      if (drag?.pointerId !== event.pointerId) return;
      element.scrollLeft = drag.startScroll - (event.clientX - drag.startX);
    };
    const onUp = (event: PointerEvent) => {
      if (drag?.pointerId !== event.pointerId) return;
      drag = null;
      element.classList.remove('is-dragging');
    };
    const onWheel = (event: WheelEvent) => {
      const delta = Math.abs(event.deltaX) > Math.abs(event.deltaY) ? event.deltaX : event.deltaY;
      if (delta === 0) return;
      element.scrollLeft += delta;
      event.preventDefault();
    };

    element.addEventListener('pointerdown', onDown);
    element.addEventListener('pointermove', onMove);
    element.addEventListener('pointerup', onUp);
    element.addEventListener('pointercancel', onUp);
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      element.removeEventListener('pointerdown', onDown);
      element.removeEventListener('pointermove', onMove);
      element.removeEventListener('pointerup', onUp);
      element.removeEventListener('pointercancel', onUp);
      element.removeEventListener('wheel', onWheel);
      element.classList.remove('is-dragging');
    };
  }, [ref, enabled]);
}
