import { useCallback, useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useChartAnnotations } from '../../hooks/charts/useChartAnnotations';
import { useChartRasterOverlayStore } from '../../store/chartRasterOverlayStore';
import { useChartViewerOverlayStore } from '../../store/chartViewerOverlayStore';
import { toggleChartRasterOverlay } from '../../viewModels/charts/toggleChartRasterOverlay';
import { BrushSettings } from './BrushSettings';
import {
  clampTranslation,
  fittedView,
  imagePointAt,
  layerTransform,
  panBy,
  pinchRatio,
  rotateQuarter,
  wheelZoomFactor,
  zoomAbout,
  ZOOM_STEP,
  type ChartView,
  type FitMode,
  type Point,
  type Size,
} from './chartViewTransform';
import { ImageToolbar } from './ImageToolbar';
import { SketchLayer, type SketchLayerHandle } from './SketchLayer';
import { cursorDiameter, type SketchStroke, type SketchTool } from './sketchLayerUtils';
import { SketchToolCursor } from './SketchToolCursor';
import { useObjectUrl } from './useObjectUrl';

type Gesture =
  | { kind: 'pan'; pointerId: number; start: Point; startView: ChartView }
  | { kind: 'pinch'; startDistance: number; startMid: Point; startView: ChartView; ratio: number }
  | { kind: 'draw'; pointerId: number };

const INITIAL_VIEW: ChartView = { scale: 1, rotation: 0, tx: 0, ty: 0, mode: 'contain' };

function distance(a: Point, b: Point): number {
  return Math.hypot(a.x - b.x, a.y - b.y);
}

/** An image chart with pan, zoom, pinch, rotation and fit modes, and the pilot's marks on it. */
export function ImageChartStage({ source, chartId, airportIcao, title, geoCollaborated }: { source: Blob; chartId: string; airportIcao: string; title: string; geoCollaborated: boolean }) {
  const { t } = useTranslation();
  const url = useObjectUrl(source);
  const stageRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  const sketchRef = useRef<SketchLayerHandle>(null);
  const [image, setImage] = useState<Size | null>(null);
  const [viewport, setViewport] = useState<Size | null>(null);
  const [view, setView] = useState<ChartView>(INITIAL_VIEW);
  const liveView = useRef(view);
  const pointers = useRef(new Map<number, Point>());
  const gesture = useRef<Gesture | null>(null);
  const frame = useRef(0);
  const [tool, setTool] = useState<SketchTool>('none');
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [cursor, setCursor] = useState<Point | null>(null);
  const [sizeDrag, setSizeDrag] = useState(false);
  const annotations = useChartAnnotations(chartId);
  const { snapshot } = annotations;
  const onMap = useChartRasterOverlayStore((s) => s.phase !== 'closed' && s.chartId === chartId);

  const writeTransform = useCallback(
    (next: ChartView) => {
      liveView.current = next;
      if (layerRef.current && image && viewport) layerRef.current.style.transform = layerTransform(next, image, viewport);
    },
    [image, viewport],
  );

  const commit = useCallback((next: ChartView) => {
    liveView.current = next;
    setView(next);
  }, []);

  useLayoutEffect(() => {
    const stage = stageRef.current;
    if (!stage) return;
    const measure = () => setViewport({ width: stage.clientWidth, height: stage.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(stage);
    return () => observer.disconnect();
  }, []);

  // A fit mode follows the viewport; a free view is only kept inside it.
  useLayoutEffect(() => {
    if (!image || !viewport || viewport.width <= 0 || viewport.height <= 0) return;
    const current = liveView.current;
    commit(current.mode ? fittedView(current.mode, current.rotation, image, viewport) : clampTranslation(current, image, viewport));
  }, [image, viewport, commit]);

  useLayoutEffect(() => writeTransform(view), [view, writeTransform]);

  useEffect(() => () => cancelAnimationFrame(frame.current), []);

  const schedule = (next: () => ChartView) => {
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => writeTransform(next()));
  };

  const stagePoint = (event: { clientX: number; clientY: number }): Point => {
    const rect = stageRef.current!.getBoundingClientRect();
    return { x: event.clientX - rect.left, y: event.clientY - rect.top };
  };

  const liveStroke = annotations.liveStroke;
  const brushStroke = (): Pick<SketchStroke, 'mode' | 'brush'> => ({
    mode: tool === 'erase' ? 'erase' : 'draw',
    brush: {
      color: snapshot.brushColor,
      size: tool === 'erase' ? snapshot.eraserSize : snapshot.brushSize,
      type: snapshot.brushType,
    },
  });

  const endStroke = () => {
    const stroke = liveStroke.current;
    liveStroke.current = null;
    if (stroke && stroke.points.length > 0) annotations.addStroke(stroke);
  };

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!image || !viewport || (event.pointerType === 'mouse' && event.button !== 0)) return;
    const p = stagePoint(event);
    pointers.current.set(event.pointerId, p);
    event.currentTarget.setPointerCapture?.(event.pointerId);
    if (tool !== 'none') {
      if (gesture.current) return;
      gesture.current = { kind: 'draw', pointerId: event.pointerId };
      liveStroke.current = { ...brushStroke(), points: [imagePointAt(p, liveView.current, image, viewport)] };
      sketchRef.current?.drawLive(liveStroke.current);
      return;
    }
    layerRef.current?.classList.add('is-moving');
    if (pointers.current.size === 2) {
      const [a, b] = [...pointers.current.values()];
      gesture.current = { kind: 'pinch', startDistance: Math.max(1, distance(a, b)), startMid: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }, startView: liveView.current, ratio: 1 };
    } else if (pointers.current.size === 1) {
      gesture.current = { kind: 'pan', pointerId: event.pointerId, start: p, startView: liveView.current };
    }
  };

  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const p = stagePoint(event);
    if (tool !== 'none' && !sizeDrag) setCursor(p);
    if (!pointers.current.has(event.pointerId) || !image || !viewport) return;
    pointers.current.set(event.pointerId, p);
    const g = gesture.current;
    if (!g) return;
    if (g.kind === 'draw') {
      if (g.pointerId !== event.pointerId || !liveStroke.current) return;
      liveStroke.current.points.push(imagePointAt(p, liveView.current, image, viewport));
      sketchRef.current?.drawLive(liveStroke.current);
    } else if (g.kind === 'pan') {
      if (g.pointerId !== event.pointerId) return;
      schedule(() => panBy(g.startView, p.x - g.start.x, p.y - g.start.y, image, viewport));
    } else {
      const [a, b] = [...pointers.current.values()];
      if (!a || !b) return;
      const mid = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      g.ratio = pinchRatio(distance(a, b), g.startDistance, g.ratio);
      const ratio = g.ratio;
      schedule(() => zoomAbout(g.startView, g.startView.scale * ratio, g.startMid, image, viewport, { x: mid.x - g.startMid.x, y: mid.y - g.startMid.y }));
    }
  };

  const onPointerEnd = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (!pointers.current.delete(event.pointerId)) return;
    const g = gesture.current;
    if (g?.kind === 'draw') {
      if (g.pointerId === event.pointerId) {
        gesture.current = null;
        endStroke();
      }
      return;
    }
    if (g) {
      gesture.current = null;
      layerRef.current?.classList.remove('is-moving');
      // After the last scheduled frame has been written.
      requestAnimationFrame(() => {
        if (liveView.current !== g.startView) commit(liveView.current);
      });
    }
  };

  const onWheel = (event: React.WheelEvent<HTMLDivElement>) => {
    if (!image || !viewport) return;
    const factor = wheelZoomFactor(event.deltaY, event.deltaMode);
    commit(zoomAbout(liveView.current, liveView.current.scale * factor, stagePoint(event), image, viewport));
  };

  const centre = (): Point => ({ x: (viewport?.width ?? 0) / 2, y: (viewport?.height ?? 0) / 2 });
  const zoomBy = (factor: number) => image && viewport && commit(zoomAbout(liveView.current, liveView.current.scale * factor, centre(), image, viewport));
  const fit = (mode: FitMode) => image && viewport && commit(fittedView(mode, liveView.current.rotation, image, viewport));

  const viewer = useChartViewerOverlayStore.getState;
  const onImageError = () => viewer().chartId === chartId && viewer().markError(t('chartViewer.errors.imageLoad'));

  const cursorStroke = brushStroke();
  const cursorAt = sizeDrag ? centre() : cursor;

  return (
    <>
      <div
        ref={stageRef}
        className={tool === 'none' ? 'ts-chart-stage' : 'ts-chart-stage is-tool'}
        data-testid="chart-stage"
        data-scale={view.scale}
        data-rotation={view.rotation}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
        onPointerLeave={() => setCursor(null)}
        onWheel={onWheel}
      >
        <div ref={layerRef} className="ts-chart-layer ts-chart-night" style={{ width: image?.width, height: image?.height }}>
          {url ? (
            <img
              src={url}
              alt={title}
              draggable={false}
              decoding="async"
              style={image ? undefined : { visibility: 'hidden' }}
              onLoad={(event) => setImage({ width: event.currentTarget.naturalWidth, height: event.currentTarget.naturalHeight })}
              onError={onImageError}
              data-painted={image ? 'true' : undefined}
            />
          ) : null}
          {image && annotations.loaded && (tool !== 'none' || snapshot.actions.length > 0) ? <SketchLayer ref={sketchRef} image={image} strokes={snapshot.actions} /> : null}
        </div>
        {tool !== 'none' ? (
          <SketchToolCursor at={cursorAt} diameter={cursorDiameter(cursorStroke, view.scale)} erase={tool === 'erase'} color={snapshot.brushColor} />
        ) : null}
      </div>
      <ImageToolbar
        onZoomIn={() => zoomBy(ZOOM_STEP)}
        onZoomOut={() => zoomBy(1 / ZOOM_STEP)}
        onRotate={() => image && viewport && commit(rotateQuarter(liveView.current, image, viewport))}
        onFit={fit}
        onReset={() => image && viewport && commit(fittedView('contain', 0, image, viewport))}
        mapPreview={geoCollaborated ? { onMap, toggle: () => toggleChartRasterOverlay(chartId, airportIcao, title) } : null}
        tool={tool}
        onTool={(next) => {
          setTool(next);
          if (next === 'none') setSettingsOpen(false);
        }}
        settingsOpen={settingsOpen}
        onToggleSettings={() => setSettingsOpen((open) => !open)}
        canUndo={snapshot.actions.length > 0}
        onUndo={annotations.undo}
        onClear={annotations.clear}
      />
      {settingsOpen ? <BrushSettings erase={tool === 'erase'} value={snapshot} onChange={annotations.setBrush} onSizeDrag={setSizeDrag} /> : null}
    </>
  );
}
