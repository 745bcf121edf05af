/** The image stage's view: the layer sits at the viewport centre plus (tx, ty), turned by `rotation`, scaled by `scale`. */
export type FitMode = 'contain' | 'cover' | 'fitWidth' | 'fitHeight';

export interface ChartView {
  scale: number;
  /** Degrees, a multiple of 90. */
  rotation: number;
  tx: number;
  ty: number;
  /** The fit that sets the scale (and follows resizes); null once the pilot zoomed or panned. */
  mode: FitMode | null;
}

export interface Size {
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

export const ZOOM_STEP = 1.14;
export const MIN_SCALE_OF_CONTAIN = 0.7;
export const MAX_SCALE_OF_CONTAIN = 3.5;
const WHEEL_RATE = 0.0028;
const WHEEL_FACTOR_RANGE = [0.93, 1.07] as const;
const PINCH_DAMPING = 0.56;
const PINCH_FRAME_RATIO_LIMIT = 1.058;

export function rotatedSize(image: Size, rotation: number): Size {
  const r = (rotation * Math.PI) / 180;
  const c = Math.abs(Math.cos(r));
  const s = Math.abs(Math.sin(r));
  return { width: image.width * c + image.height * s, height: image.width * s + image.height * c };
}

export function fitScale(mode: FitMode, image: Size, rotation: number, viewport: Size): number {
  const rotated = rotatedSize(image, rotation);
  const fitWidth = viewport.width / rotated.width;
  const fitHeight = viewport.height / rotated.height;
  switch (mode) {
    case 'fitWidth':
      return fitWidth;
    case 'fitHeight':
      return fitHeight;
    case 'cover':
      return Math.max(fitWidth, fitHeight);
    case 'contain':
      return Math.min(fitWidth, fitHeight);
  }
}

export function scaleLimits(image: Size, rotation: number, viewport: Size): [number, number] {
  const contain = fitScale('contain', image, rotation, viewport);
  return [contain * MIN_SCALE_OF_CONTAIN, contain * MAX_SCALE_OF_CONTAIN];
}

/** Keeps the chart's edges from leaving the viewport (a smaller chart stays inside it). */
export function clampTranslation(view: ChartView, image: Size, viewport: Size): ChartView {
  const rotated = rotatedSize(image, view.rotation);
  const clampAxis = (t: number, scaled: number, port: number) => {
    const a = port / 2 - scaled / 2;
    const b = scaled / 2 - port / 2;
    return Math.min(Math.max(t, Math.min(a, b)), Math.max(a, b));
  };
  return {
    ...view,
    tx: clampAxis(view.tx, rotated.width * view.scale, viewport.width),
    ty: clampAxis(view.ty, rotated.height * view.scale, viewport.height),
  };
}

/** The view with `mode`'s scale and the chart centred. */
export function fittedView(mode: FitMode, rotation: number, image: Size, viewport: Size): ChartView {
  return { scale: fitScale(mode, image, rotation, viewport), rotation, tx: 0, ty: 0, mode };
}

/**
 * Zooms to `scale` (held within the limits) about `pivot` in viewport
 * pixels, moving by `pan` as well; the result is a free view.
 */
export function zoomAbout(view: ChartView, scale: number, pivot: Point, image: Size, viewport: Size, pan: Point = { x: 0, y: 0 }): ChartView {
  const [min, max] = scaleLimits(image, view.rotation, viewport);
  const next = Math.min(Math.max(scale, min), max);
  const k = next / view.scale;
  const cx = viewport.width / 2;
  const cy = viewport.height / 2;
  return clampTranslation(
    {
      scale: next,
      rotation: view.rotation,
      tx: (pivot.x - cx) * (1 - k) + view.tx * k + pan.x,
      ty: (pivot.y - cy) * (1 - k) + view.ty * k + pan.y,
      mode: null,
    },
    image,
    viewport,
  );
}

export function panBy(view: ChartView, dx: number, dy: number, image: Size, viewport: Size): ChartView {
  return clampTranslation({ ...view, tx: view.tx + dx, ty: view.ty + dy, mode: null }, image, viewport);
}

/** Rotates by 90° and puts the chart back in the middle; a fit mode in force is fitted again. */
export function rotateQuarter(view: ChartView, image: Size, viewport: Size): ChartView {
  const rotation = (view.rotation + 90) % 360;
  if (view.mode) return fittedView(view.mode, rotation, image, viewport);
  const [min, max] = scaleLimits(image, rotation, viewport);
  return { ...view, rotation, tx: 0, ty: 0, scale: Math.min(Math.max(view.scale, min), max) };
}

/** The zoom factor of one wheel event; `deltaMode` 1 counts lines, 2 pages. */
export function wheelZoomFactor(deltaY: number, deltaMode: number): number {
  const pixels = deltaMode === 1 ? deltaY * 16 : deltaMode === 2 ? deltaY * 320 : deltaY;
  const factor = Math.exp(-pixels * WHEEL_RATE);
  return Math.min(Math.max(factor, WHEEL_FACTOR_RANGE[0]), WHEEL_FACTOR_RANGE[1]);
}

/** The damped pinch ratio for this frame, changed by at most 1.058× from the previous frame's. */
export function pinchRatio(distance: number, startDistance: number, previous: number): number {
  const raw = 1 + (distance / startDistance - 1) * PINCH_DAMPING;
  return Math.min(Math.max(raw, previous / PINCH_FRAME_RATIO_LIMIT), previous * PINCH_FRAME_RATIO_LIMIT);
}

/** The chart pixel under a viewport point, held on the image. */
export function imagePointAt(point: Point, view: ChartView, image: Size, viewport: Size): Point {
  const dx = point.x - viewport.width / 2 - view.tx;
  const dy = point.y - viewport.height / 2 - view.ty;
  const r = (-view.rotation * Math.PI) / 180;
  const x = (dx * Math.cos(r) - dy * Math.sin(r)) / view.scale + image.width / 2;
  const y = (dx * Math.sin(r) + dy * Math.cos(r)) / view.scale + image.height / 2;
  return { x: Math.min(Math.max(x, 0), image.width), y: Math.min(Math.max(y, 0), image.height) };
}

/** The viewport point of a chart pixel (the inverse of `imagePointAt` inside the image). */
export function viewportPointOf(point: Point, view: ChartView, image: Size, viewport: Size): Point {
  const x = (point.x - image.width / 2) * view.scale;
  const y = (point.y - image.height / 2) * view.scale;
  const r = (view.rotation * Math.PI) / 180;
  return {
    x: x * Math.cos(r) - y * Math.sin(r) + viewport.width / 2 + view.tx,
    y: x * Math.sin(r) + y * Math.cos(r) + viewport.height / 2 + view.ty,
  };
}

/** The layer's CSS transform (origin at its top-left corner). */
export function layerTransform(view: ChartView, image: Size, viewport: Size): string {
  const x = viewport.width / 2 + view.tx;
  const y = viewport.height / 2 + view.ty;
  return `translate(${x}px, ${y}px) rotate(${view.rotation}deg) scale(${view.scale}) translate(${-image.width / 2}px, ${-image.height / 2}px)`;
}
