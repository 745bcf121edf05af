import type { Point } from './chartViewTransform';

/** The brush or eraser outline that replaces the pointer while a tool is active. */
export function SketchToolCursor({ at, diameter, erase, color }: { at: Point | null; diameter: number; erase: boolean; color: string }) {
  if (!at) return null;
  const style = erase
    ? { border: '1px dashed #6b7280', background: 'rgb(255 255 255 / 0.35)' }
    : { border: `1px solid ${color}`, background: `${color}22` };
  return (
    <div
      className="ts-chart-cursor"
      aria-hidden="true"
      style={{ ...style, width: diameter, height: diameter, transform: `translate(${at.x - diameter / 2}px, ${at.y - diameter / 2}px)` }}
    />
  );
}
