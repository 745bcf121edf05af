import type { Map as MapLibreMap } from 'maplibre-gl';

/** Share of the device pixel ratio the map draws at while it moves on a software renderer. */
export const MOVING_RESOLUTION_SCALE = 0.5;
/** Quiet time after the last movement before full resolution comes back. */
export const SETTLE_MS = 180;

const SOFTWARE_RENDERERS = /swiftshader|llvmpipe|softpipe|software|basic render/i;

/** Whether a WebGL renderer name is a CPU rasteriser rather than a graphics card. */
export function isSoftwareRendererName(name: string | null | undefined): boolean {
  return SOFTWARE_RENDERERS.test(name ?? '');
}

function rendererName(canvas: HTMLCanvasElement): string | null {
  try {
    // Asking again for the map's own context type returns that context.
    const gl = (canvas.getContext('webgl2') ?? canvas.getContext('webgl')) as WebGLRenderingContext | null;
    if (!gl) return null;
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  } catch {
    return null;
  }
}

/**
 * A CPU rasteriser spends nearly all of a frame filling pixels, so while the
 * map pans or zooms it draws at half the resolution and returns to full
 * resolution once the view settles. On a graphics card nothing changes.
 * Returns a function that unbinds it and restores the full resolution.
 */
export function bindSoftwareRenderingScaler(map: MapLibreMap, renderer: string | null = rendererName(map.getCanvas())): () => void {
  if (!isSoftwareRendererName(renderer)) return () => {};
  const fullRatio = () => (typeof window === 'undefined' ? 1 : window.devicePixelRatio || 1);
  let reduced = false;
  let switching = false;
  let settleTimer: ReturnType<typeof setTimeout> | undefined;

  // setPixelRatio resizes the map, which itself fires movement events when the camera is at rest.
  const setRatio = (ratio: number) => {
    switching = true;
    try {
      map.setPixelRatio(ratio);
    } catch {
      // a map mid-teardown
    } finally {
      switching = false;
    }
  };
  const onMoveStart = () => {
    // a resize or a jump also announces a movement, but nothing is animating
    if (switching || !map.isMoving()) return;
    clearTimeout(settleTimer);
    if (reduced) return;
    reduced = true;
    setRatio(fullRatio() * MOVING_RESOLUTION_SCALE);
  };
  const onMoveEnd = () => {
    if (switching || !reduced) return;
    clearTimeout(settleTimer);
    settleTimer = setTimeout(() => {
      if (map.isMoving()) return;
      reduced = false;
      setRatio(fullRatio());
    }, SETTLE_MS);
  };

  map.on('movestart', onMoveStart);
  map.on('moveend', onMoveEnd);
  return () => {
    clearTimeout(settleTimer);
    map.off('movestart', onMoveStart);
    map.off('moveend', onMoveEnd);
    if (reduced) setRatio(fullRatio());
  };
}
