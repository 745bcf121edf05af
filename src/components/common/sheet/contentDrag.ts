/** Which touches on a sheet's content may move the sheet instead of scrolling. */

const NOT_DRAGGABLE =
  'button, a, input, textarea, select, label, [role="button"], [data-no-panel-drag], [data-ts-map-surface], [data-sheet-drag-region]';

/** Interactive elements (and the map) keep their own touches. */
export function startsOnDraggableContent(target: EventTarget | null, sheet: HTMLElement): boolean {
  if (!(target instanceof Element) || !sheet.contains(target)) return false;
  const blocker = target.closest(NOT_DRAGGABLE);
  return !blocker || !sheet.contains(blocker);
}

export function nearestScrollable(target: EventTarget | null, sheet: HTMLElement): HTMLElement | null {
  let node = target instanceof Element ? target : null;
  while (node && node !== sheet.parentElement) {
    if (node instanceof HTMLElement) {
      const overflowY = getComputedStyle(node).overflowY;
      if ((overflowY === 'auto' || overflowY === 'scroll') && node.scrollHeight > node.clientHeight) return node;
    }
    if (node === sheet) break;
    node = node.parentElement;
  }
  return null;
}

/** Whether a finger moving by `dy` (positive down) would still scroll `scroller`. */
export function canScrollToward(scroller: HTMLElement | null, dy: number): boolean {
  if (!scroller) return false;
  if (dy > 0) return scroller.scrollTop > 0;
  return scroller.scrollTop + scroller.clientHeight < scroller.scrollHeight - 1;
}

export type ContentGesture = 'pending' | 'drag' | 'scroll';

/** After the finger moved (dx, dy) from its start: keep waiting, drag the sheet, or let the content scroll. */
export function classifyContentGesture(dx: number, dy: number, scroller: HTMLElement | null, startPx: number): ContentGesture {
  if (Math.abs(dy) < startPx && Math.abs(dx) < startPx) return 'pending';
  if (Math.abs(dy) >= startPx && Math.abs(dy) > Math.abs(dx) && !canScrollToward(scroller, dy)) return 'drag';
  return 'scroll';
}
