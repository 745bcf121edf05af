import type { Point } from './chartViewTransform';

export type BrushType = 'pen' | 'marker' | 'calligraphy';
export type SketchTool = 'none' | 'draw' | 'erase';

export interface Brush {
  color: string;
  size: number;
  type: BrushType;
}

export interface SketchStroke {
  mode: 'draw' | 'erase';
  brush: Brush;
  /** Chart pixels. */
  points: Point[];
}

export interface AnnotationSnapshot {
  actions: SketchStroke[];
  brushColor: string;
  brushSize: number;
  brushType: BrushType;
  eraserSize: number;
}

export const BRUSH_COLORS = ['#ef4444', '#f59e0b', '#3b82f6', '#16a34a', '#111827'] as const;
export const BRUSH_SIZE_RANGE = [2, 24] as const;
export const ERASER_SIZE_RANGE = [4, 48] as const;

export const DEFAULT_SNAPSHOT: AnnotationSnapshot = {
  actions: [],
  brushColor: BRUSH_COLORS[0],
  brushSize: 4,
  brushType: 'pen',
  eraserSize: 12,
};

/** The drawn width of a stroke in chart pixels. */
export function strokeWidth(stroke: Pick<SketchStroke, 'mode' | 'brush'>): number {
  const { size, type } = stroke.brush;
  if (stroke.mode === 'erase') return Math.max(4, size);
  if (type === 'marker') return Math.max(2, size * 1.8);
  if (type === 'calligraphy') return Math.max(1, size * 0.9);
  return size;
}

/** The cursor circle's diameter on screen. */
export function cursorDiameter(stroke: Pick<SketchStroke, 'mode' | 'brush'>, viewScale: number): number {
  return strokeWidth(stroke) * viewScale;
}

interface StrokeStyle {
  composite: GlobalCompositeOperation;
  alpha: number;
  cap: CanvasLineCap;
  join: CanvasLineJoin;
}

export function strokeStyle(stroke: Pick<SketchStroke, 'mode' | 'brush'>): StrokeStyle {
  if (stroke.mode === 'erase') return { composite: 'destination-out', alpha: 1, cap: 'round', join: 'round' };
  switch (stroke.brush.type) {
    case 'marker':
      return { composite: 'source-over', alpha: 0.38, cap: 'round', join: 'round' };
    case 'calligraphy':
      return { composite: 'source-over', alpha: 0.88, cap: 'butt', join: 'miter' };
    default:
      return { composite: 'source-over', alpha: 0.95, cap: 'round', join: 'round' };
  }
}

/** Draws one stroke on a context whose unit is one chart pixel. */
export function drawStroke(ctx: CanvasRenderingContext2D, stroke: SketchStroke): void {
  if (stroke.points.length === 0) return;
  const style = strokeStyle(stroke);
  ctx.save();
  ctx.globalCompositeOperation = style.composite;
  ctx.globalAlpha = style.alpha;
  ctx.lineCap = style.cap;
  ctx.lineJoin = style.join;
  ctx.lineWidth = strokeWidth(stroke);
  ctx.strokeStyle = stroke.mode === 'erase' ? '#000' : stroke.brush.color;
  ctx.beginPath();
  const [first, ...rest] = stroke.points;
  ctx.moveTo(first.x, first.y);
  // A single point still shows as a dot.
  if (rest.length === 0) ctx.lineTo(first.x + 0.01, first.y);
  for (const p of rest) ctx.lineTo(p.x, p.y);
  ctx.stroke();
  ctx.restore();
}

/** Sharp enough on screen, bounded for very large charts. */
export const MAX_CANVAS_PIXELS = 24_000_000;

export function canvasPixelRatio(image: { width: number; height: number }, devicePixelRatio: number): number {
  const wanted = Math.max(1, devicePixelRatio);
  const area = image.width * image.height;
  if (area <= 0) return 1;
  return Math.min(wanted, Math.sqrt(MAX_CANVAS_PIXELS / area));
}
