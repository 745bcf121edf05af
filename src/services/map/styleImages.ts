import type { Map as MapLibreMap } from 'maplibre-gl';
import { STYLE_IMAGES, type StyleImageEntry } from '../../configs/map/initStyleImages';

export interface LoadedStyleImage {
  imageKey: string;
  image: ImageData;
  isSdf: boolean;
}

/** Draws the symbol's SVG (a data address, which the page's policy allows as an image) into pixels. */
async function decode(entry: StyleImageEntry): Promise<ImageData> {
  const img = new Image(entry.width, entry.height);
  img.src = entry.imageData;
  try {
    await img.decode();
  } catch {
    throw new Error(`failed to decode style image: ${entry.imageData.slice(0, 80)}`);
  }
  const canvas = document.createElement('canvas');
  canvas.width = entry.width;
  canvas.height = entry.height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no 2D canvas to decode style images');
  ctx.drawImage(img, 0, 0, entry.width, entry.height);
  return ctx.getImageData(0, 0, entry.width, entry.height);
}

/**
 * Decodes every symbol in parallel. A symbol that cannot be decoded is
 * logged and left out: the map draws without that one icon.
 */
export async function loadStyleImages(entries: readonly StyleImageEntry[] = STYLE_IMAGES): Promise<LoadedStyleImage[]> {
  const settled = await Promise.allSettled(entries.map(decode));
  const images: LoadedStyleImage[] = [];
  settled.forEach((result, i) => {
    const { imageKey, isSdf } = entries[i];
    if (result.status === 'fulfilled') images.push({ imageKey, image: result.value, isSdf });
    else console.warn(`map symbol ${imageKey} skipped:`, result.reason);
  });
  return images;
}

export function addStyleImages(map: MapLibreMap, images: readonly LoadedStyleImage[]): void {
  for (const { imageKey, image, isSdf } of images) {
    try {
      if (!map.hasImage(imageKey)) map.addImage(imageKey, image, { sdf: isSdf });
    } catch (error) {
      console.warn(`map symbol ${imageKey} not added:`, error);
    }
  }
}

export async function ensureStyleImages(map: MapLibreMap): Promise<void> {
  addStyleImages(map, await loadStyleImages());
}
