import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { useTranslation } from 'react-i18next';
import { sheetDepthStepZ, zIndex } from '../../../configs/ui/zIndex';
import { PanelErrorBoundary } from '../../errorBoundaries/PanelErrorBoundary';
import { dispatchAppEvent, type ScrollDirection } from '../../../services/events/appCustomEvents';
import { classifyContentGesture, nearestScrollable, startsOnDraggableContent, type ContentGesture } from './contentDrag';
import { useFloatingPanel, useSheetStack } from './FloatingPanelProvider';
import { getPortalRoot } from './portalRoot';
import {
  decideRelease,
  dragFrame,
  dragLimits,
  initialSnapIndex,
  nextVelocity,
  normalizeSnapPoints,
  rubberBand,
  sheetDrag,
  sheetGeometry,
  snapIndexAfterFullScreen,
} from './sheetMath';
import type { SheetMode } from './sheetStack';
import './floatingPanel.css';

export interface FloatingPanelProps {
  id: string;
  open: boolean;
  onOpenChange: (open: boolean) => void;
  mode?: SheetMode;
  parentId?: string | null;
  initialSnap?: string;
  snapPoints?: readonly number[];
  zIndexBase?: number;
  showBackdrop?: boolean;
  closeOnAction?: boolean;
  fullScreen?: boolean;
  layoutSnapKey?: string | number;
  /** Accessible name of the sheet. */
  label?: string;
  children: ReactNode;
}

interface DragState {
  startY: number;
  startOffset: number;
  offset: number;
  lastY: number;
  lastTime: number;
  velocity: number;
}

interface SheetDragRegion {
  enabled: boolean;
  onPointerDown: (event: ReactPointerEvent<HTMLElement>) => void;
}

const SheetDragRegionContext = createContext<SheetDragRegion | null>(null);

const INTERACTIVE = 'button, a, input, textarea, select, label, [role="button"], [data-no-panel-drag]';

/**
 * Props that make a header element start a sheet drag (presses on its
 * buttons and fields still reach them). Outside a sheet they are inert.
 */
export function useSheetDragRegion(): { 'data-sheet-drag-region'?: ''; onPointerDown?: (event: ReactPointerEvent<HTMLElement>) => void } {
  const region = useContext(SheetDragRegionContext);
  if (!region?.enabled) return {};
  return { 'data-sheet-drag-region': '', onPointerDown: region.onPointerDown };
}

function useLayerHeight(layer: HTMLElement | null): number {
  const [height, setHeight] = useState(() => (typeof window === 'undefined' ? 0 : window.innerHeight));
  useLayoutEffect(() => {
    if (!layer) return;
    const measure = () => setHeight(layer.clientHeight || window.innerHeight);
    measure();
    if (typeof ResizeObserver === 'function') {
      const observer = new ResizeObserver(measure);
      observer.observe(layer);
      return () => observer.disconnect();
    }
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [layer]);
  return height;
}

export function FloatingPanel({
  id,
  open,
  onOpenChange,
  mode = 'sibling',
  parentId,
  initialSnap = '70',
  snapPoints,
  zIndexBase = zIndex.sheet,
  showBackdrop = true,
  closeOnAction = false,
  fullScreen = false,
  layoutSnapKey,
  label,
  children,
}: FloatingPanelProps) {
  const { t } = useTranslation();
  const sheets = useFloatingPanel();
  const stack = useSheetStack();
  const snaps = useMemo(() => normalizeSnapPoints(snapPoints), [snapPoints]);
  const [snapIndex, setSnapIndex] = useState(() => initialSnapIndex(snaps, initialSnap));
  const [layer, setLayer] = useState<HTMLDivElement | null>(null);
  const sheetRef = useRef<HTMLElement | null>(null);
  const dragRef = useRef<DragState | null>(null);
  const layerHeight = useLayerHeight(layer);
  const [rendered, setRendered] = useState(open);

  const depth = stack.findIndex((entry) => entry.id === id);
  const inStack = depth >= 0;
  const isTopMost = inStack && depth === stack.length - 1;
  const covered = open && inStack && !isTopMost;
  const ratio = fullScreen ? 1 : snaps[Math.min(snapIndex, snaps.length - 1)];

  const onOpenChangeRef = useRef(onOpenChange);
  onOpenChangeRef.current = onOpenChange;
  useEffect(() => sheets.registerOnForceClose(id, () => onOpenChangeRef.current(false)), [sheets, id]);

  // Follow the owner's wish: push on open, pop (with everything above) on close.
  useEffect(() => {
    if (open) {
      sheets.openPanel(id, mode, parentId);
      setSnapIndex(initialSnapIndex(snaps, initialSnap));
      setRendered(true);
    } else if (sheets.isOpen(id)) {
      sheets.closePanel(id);
    }
    // Opening options are read at the moment of opening only.
  }, [open, id]);

  useEffect(() => () => sheets.closePanel(id), [sheets, id]);

  // Keep the closed sheet in the page long enough to animate out.
  useEffect(() => {
    if (open) return;
    const timer = window.setTimeout(() => setRendered(false), 400);
    return () => window.clearTimeout(timer);
  }, [open]);

  const wasFullScreen = useRef(fullScreen);
  useEffect(() => {
    if (wasFullScreen.current && !fullScreen) setSnapIndex(snapIndexAfterFullScreen(snaps));
    wasFullScreen.current = fullScreen;
  }, [fullScreen, snaps]);

  const lastLayoutKey = useRef(layoutSnapKey);
  useEffect(() => {
    if (lastLayoutKey.current === layoutSnapKey) return;
    lastLayoutKey.current = layoutSnapKey;
    if (open) setSnapIndex(initialSnapIndex(snaps, initialSnap));
  }, [layoutSnapKey, open, snaps, initialSnap]);

  const close = useCallback(() => sheets.closePanel(id), [sheets, id]);

  // ---- dragging ----------------------------------------------------------
  const canDrag = open && isTopMost && !fullScreen;
  const geometry = sheetGeometry(layerHeight, snaps, ratio);

  const restingHeight = `${Math.round(geometry.heightPx)}px`;
  const writeOffset = (offset: number) => {
    const sheet = sheetRef.current;
    if (!sheet) return;
    const frame = dragFrame(offset, geometry.heightPx);
    sheet.style.transform = `translate3d(0, ${frame.translatePx}px, 0)`;
    sheet.style.height = `${Math.round(frame.heightPx)}px`;
  };

  const beginDrag = (y: number, time: number) => {
    dragRef.current = { startY: y, startOffset: 0, offset: 0, lastY: y, lastTime: time, velocity: 0 };
    sheetRef.current?.classList.add('is-dragging');
  };

  const moveDrag = (y: number, time: number) => {
    const drag = dragRef.current;
    if (!drag) return;
    drag.velocity = nextVelocity(drag.velocity, y - drag.lastY, time - drag.lastTime);
    drag.lastY = y;
    drag.lastTime = time;
    drag.offset = rubberBand(drag.startOffset + (y - drag.startY), dragLimits(geometry));
    writeOffset(drag.offset);
  };

  const endDrag = (time: number) => {
    const drag = dragRef.current;
    dragRef.current = null;
    const sheet = sheetRef.current;
    if (!drag || !sheet) return;
    sheet.classList.remove('is-dragging');
    const decision = decideRelease({
      snaps,
      ratio,
      layerHeightPx: layerHeight,
      offsetPx: drag.offset,
      dragPx: drag.lastY - drag.startY,
      velocity: drag.velocity,
      msSinceLastMove: time - drag.lastTime,
    });
    sheet.style.transform = '';
    // A stretched sheet eases from where the finger left it to the chosen height.
    if (decision.kind === 'close') {
      sheet.style.height = restingHeight;
      close();
    } else {
      sheet.style.height = `${Math.round(layerHeight * snaps[decision.index])}px`;
      setSnapIndex(decision.index);
    }
  };

  const startPointerDrag = (event: ReactPointerEvent<HTMLElement>) => {
    if (!canDrag || event.button !== 0 || dragRef.current) return;
    const element = event.currentTarget;
    const interactive = (event.target as Element).closest(INTERACTIVE);
    if (interactive && interactive !== element && element.contains(interactive)) return;
    const pointerId = event.pointerId;
    element.setPointerCapture?.(pointerId);
    beginDrag(event.clientY, event.timeStamp);
    const onMove = (move: PointerEvent) => {
      if (move.pointerId === pointerId) moveDrag(move.clientY, move.timeStamp);
    };
    const onUp = (up: PointerEvent) => {
      if (up.pointerId !== pointerId) return;
      element.removeEventListener('pointermove', onMove);
      element.removeEventListener('pointerup', onUp);
      element.removeEventListener('pointercancel', onUp);
      endDrag(up.timeStamp);
    };
    element.addEventListener('pointermove', onMove);
    element.addEventListener('pointerup', onUp);
    element.addEventListener('pointercancel', onUp);
    event.preventDefault();
  };

  // Drag callbacks change every render; listeners read the latest through a ref.
  const dragApi = useRef({ beginDrag, moveDrag, endDrag, startPointerDrag, canDrag });
  dragApi.current = { beginDrag, moveDrag, endDrag, startPointerDrag, canDrag };

  // Touches on the content move the sheet once they are clearly vertical and
  // the content under the finger cannot scroll that way any further.
  useEffect(() => {
    const sheet = sheetRef.current;
    if (!sheet || !rendered) return;
    let gesture: ContentGesture | null = null;
    let startX = 0;
    let startY = 0;
    let scroller: HTMLElement | null = null;
    const onStart = (event: TouchEvent) => {
      gesture = null;
      if (event.touches.length !== 1 || !dragApi.current.canDrag || dragRef.current) return;
      if (!startsOnDraggableContent(event.target, sheet)) return;
      const touch = event.touches[0];
      gesture = 'pending';
      startX = touch.clientX;
      startY = touch.clientY;
      scroller = nearestScrollable(event.target, sheet);
    };
    const onMove = (event: TouchEvent) => {
      if (!gesture || gesture === 'scroll') return;
      const touch = event.touches[0];
      if (!touch) return;
      if (gesture === 'pending') {
        gesture = classifyContentGesture(touch.clientX - startX, touch.clientY - startY, scroller, sheetDrag.contentDragStartPx);
        if (gesture !== 'drag') return;
        dragApi.current.beginDrag(startY, event.timeStamp);
      }
      event.preventDefault();
      dragApi.current.moveDrag(touch.clientY, event.timeStamp);
    };
    const onEnd = (event: TouchEvent) => {
      if (gesture === 'drag') dragApi.current.endDrag(event.timeStamp);
      gesture = null;
    };
    sheet.addEventListener('touchstart', onStart, { passive: true });
    sheet.addEventListener('touchmove', onMove, { passive: false });
    sheet.addEventListener('touchend', onEnd);
    sheet.addEventListener('touchcancel', onEnd);
    return () => {
      sheet.removeEventListener('touchstart', onStart);
      sheet.removeEventListener('touchmove', onMove);
      sheet.removeEventListener('touchend', onEnd);
      sheet.removeEventListener('touchcancel', onEnd);
    };
  }, [rendered]);

  // In full screen, tell the dock which way the content scrolls.
  useEffect(() => {
    const sheet = sheetRef.current;
    if (!sheet || !fullScreen || !open) return;
    const anchors = new WeakMap<EventTarget, number>();
    let announced: ScrollDirection | null = null;
    const onScroll = (event: Event) => {
      const target = event.target;
      if (!(target instanceof HTMLElement)) return;
      const top = target.scrollTop;
      const anchor = anchors.get(target) ?? 0;
      if (Math.abs(top - anchor) < sheetDrag.scrollDirectionStepPx) return;
      anchors.set(target, top);
      const direction: ScrollDirection = top > anchor ? 'down' : 'up';
      if (direction === announced) return;
      announced = direction;
      dispatchAppEvent('ts-floatingpanel-scroll-direction', { panelId: id, direction });
    };
    sheet.addEventListener('scroll', onScroll, { capture: true, passive: true });
    return () => sheet.removeEventListener('scroll', onScroll, { capture: true });
  }, [fullScreen, open, id, rendered]);

  const onClick = (event: React.MouseEvent) => {
    if (!closeOnAction) return;
    const marked = (event.target as Element).closest('[data-panel-close="true"]');
    if (marked && event.currentTarget.contains(marked)) close();
  };

  const dragRegion = useMemo<SheetDragRegion>(
    () => ({ enabled: !fullScreen, onPointerDown: (event) => dragApi.current.startPointerDrag(event) }),
    [fullScreen],
  );

  if (!rendered && !open) return null;

  const layerStyle: CSSProperties = { zIndex: zIndexBase + Math.max(depth, 0) * sheetDepthStepZ };
  const sheetStyle: CSSProperties = { height: fullScreen ? '100%' : restingHeight };
  const className = ['ts-sheet', open ? 'is-open' : 'is-closed', fullScreen ? 'is-full-screen' : ''].filter(Boolean).join(' ');

  return createPortal(
    <div className="ts-sheet-layer" ref={setLayer} style={layerStyle} data-sheet-layer={id}>
      {open && isTopMost && showBackdrop ? (
        <button type="button" className="ts-sheet-backdrop" aria-label={t('common.closePanel')} onClick={close} />
      ) : null}
      <div className={covered ? 'ts-sheet-container is-covered' : 'ts-sheet-container'}>
        <section
          ref={sheetRef}
          id={id}
          className={className}
          style={sheetStyle}
          role="dialog"
          aria-label={label}
          aria-hidden={open ? undefined : true}
          inert={!open}
          data-sheet-id={id}
          onClick={onClick}
        >
          {fullScreen ? null : (
            <div
              className="ts-sheet-handle"
              role="button"
              tabIndex={-1}
              aria-label={t('common.dragPanel')}
              data-sheet-drag-region=""
              onPointerDown={startPointerDrag}
            >
              <span className="ts-sheet-grabber" />
            </div>
          )}
          <SheetDragRegionContext.Provider value={dragRegion}>
            <div className="ts-sheet-body">
              <PanelErrorBoundary>{children}</PanelErrorBoundary>
            </div>
          </SheetDragRegionContext.Provider>
        </section>
      </div>
    </div>,
    getPortalRoot(),
  );
}
