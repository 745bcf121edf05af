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
  ctx.drawImage(image, 0, 0);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('night copy not encoded');
  return URL.createObjectURL(blob);
}
