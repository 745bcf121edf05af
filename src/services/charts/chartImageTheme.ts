import type { AppTheme } from '../../store/appThemeStore';

export const NIGHT_FILTER_PROPERTY = '--ts-chart-night-filter';
export const DEFAULT_NIGHT_FILTER = 'invert(90%) contrast(130%) brightness(90%) hue-rotate(180deg)';
/** The map raster is dimmed further at night. */
export const NIGHT_RASTER_OPACITY_FACTOR = 0.8;

/** The night filter in force on the page (the style variable, else the default). */
export function chartNightFilter(): string {
  if (typeof document === 'undefined') return DEFAULT_NIGHT_FILTER;
  const value = getComputedStyle(document.documentElement).getPropertyValue(NIGHT_FILTER_PROPERTY).trim();
  return value || DEFAULT_NIGHT_FILTER;
}

export function chartRasterOpacity(opacity: number, theme: AppTheme): number {
  return theme === 'dark' ? opacity * NIGHT_RASTER_OPACITY_FACTOR : opacity;
}

const clamp01 = (v: number) => (v < 0 ? 0 : v > 1 ? 1 : v);

/**
 * The default night filter on RGBA bytes, step by step as the style filter
 * applies it: invert 90 %, contrast 130 %, brightness 90 %, hue turned by 180°.
 */
export function applyDefaultNightFilter(data: Uint8ClampedArray): void {
  // hue-rotate(180deg) as the filter effects define it (cos = −1, sin = 0)
  const m = [
    [0.213 - 0.787, 0.715 + 0.715, 0.072 + 0.072],
    [0.213 + 0.213, 0.715 - 0.285, 0.072 + 0.072],
    [0.213 + 0.213, 0.715 + 0.715, 0.072 - 0.928],
  ];
  for (let i = 0; i < data.length; i += 4) {
    const c = [0, 1, 2].map((k) => {
      const v = data[i + k] / 255;
      const inverted = v * (1 - 2 * 0.9) + 0.9;
      const contrasted = clamp01(inverted * 1.3 + (0.5 - 0.5 * 1.3));
      return clamp01(contrasted * 0.9);
    });
    for (let k = 0; k < 3; k++) data[i + k] = Math.round(clamp01(m[k][0] * c[0] + m[k][1] * c[1] + m[k][2] * c[2]) * 255);
  }
}

/** Decodes an image address into an element at its natural size. */
export function decodeImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('image decode failed'));
    image.src = url;
  });
}

/**
 * A night copy of a decoded chart image, for places where no style filter
 * applies (the map raster): drawn through the night filter and encoded as
 * PNG; resolves to its object URL, which the caller revokes.
 */
export async function renderNightCopy(image: HTMLImageElement, filter = chartNightFilter()): Promise<string> {
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no 2D canvas');
  ctx.filter = filter;
  if (ctx.filter === filter) {
    ctx.drawImage(image, 0, 0);
  } else {
    // A canvas without filters (some web views): the default night filter, pixel by pixel.
    ctx.drawImage(image, 0, 0);
    const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height);
    applyDefaultNightFilter(pixels.data);
    ctx.putImageData(pixels, 0, 0);
  }
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('night copy not encoded');
  return URL.createObjectURL(blob);
}
