import { forwardRef, memo, useEffect, useImperativeHandle, useRef } from 'react';
import type { Size } from './chartViewTransform';
import { canvasPixelRatio, drawStroke, type SketchStroke } from './sketchLayerUtils';

export interface SketchLayerHandle {
  /** Draws the stroke in progress on top, without redrawing the finished ones. */
  drawLive: (stroke: SketchStroke) => void;
}

/**
 * The chart's marks on a canvas of the image's size (times the device pixel
 * ratio, bounded for large charts), drawn again whenever the strokes change.
 */
export const SketchLayer = memo(
  forwardRef<SketchLayerHandle, { image: Size; strokes: readonly SketchStroke[] }>(function SketchLayer(
  { image, strokes },
  ref,
) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const ratio = canvasPixelRatio(image, typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1);

  const context = () => {
    const ctx = canvasRef.current?.getContext('2d') ?? null;
    ctx?.setTransform(ratio, 0, 0, ratio, 0, 0);
    return ctx;
  };

  useEffect(() => {
    const ctx = context();
    if (!ctx) return;
    ctx.clearRect(0, 0, image.width, image.height);
    for (const stroke of strokes) drawStroke(ctx, stroke);
  }, [strokes, image.width, image.height, ratio]);

  useImperativeHandle(ref, () => ({
    drawLive(stroke) {
      const ctx = context();
      if (!ctx) return;
      // The last segment is enough: round joins hide the seams.
      const tail = stroke.points.slice(-2);
      drawStroke(ctx, { ...stroke, points: tail });
    },
  }));

  return (
    <canvas
      ref={canvasRef}
      className="ts-chart-sketch"
      width={Math.round(image.width * ratio)}
      height={Math.round(image.height * ratio)}
      style={{ width: image.width, height: image.height }}
      data-strokes={strokes.length}
    />
  );
}),
);
