import type { Map as MapLibreMap, StyleSpecification } from 'maplibre-gl';
import type { LoadedStyleImage } from '../../../services/map/styleImages';
import { waitForStyleLoad } from '../../../services/map/styleLoader';

export const MAX_STYLE_ATTEMPTS = 3;
export const RETRY_BASE_DELAY_MS = 700;

export interface MapStyleBootDeps {
  fetchStyle: () => Promise<StyleSpecification>;
  loadImages: () => Promise<LoadedStyleImage[]>;
  sleep: (ms: number) => Promise<void>;
  onLoading: () => void;
  /** The style and its symbols are in place. */
  onLoaded: (images: LoadedStyleImage[]) => void;
  /** Every attempt of one run failed. */
  onFailed: (error: unknown) => void;
}

/**
 * Loads the served style onto the map: one run at a time, at most three
 * attempts per run (700 ms, then 1400 ms apart), never again after success
 * or disposal.
 */
export class MapStyleBoot {
  private running = false;
  private loaded = false;
  private disposed = false;
  private cancelWait: (() => void) | null = null;

  constructor(
    private readonly map: MapLibreMap,
    private readonly deps: MapStyleBootDeps,
  ) {}

  get isLoaded(): boolean {
    return this.loaded;
  }

  start(): void {
    if (this.running || this.loaded || this.disposed) return;
    this.running = true;
    void this.run().finally(() => {
      this.running = false;
    });
  }

  dispose(): void {
    this.disposed = true;
    this.cancelWait?.();
  }

  private async run(): Promise<void> {
    let lastError: unknown = null;
    for (let attempt = 1; attempt <= MAX_STYLE_ATTEMPTS; attempt++) {
      try {
        const images = await this.attempt();
        if (this.disposed) return;
        this.loaded = true;
        this.deps.onLoaded(images);
        return;
      } catch (error) {
        if (this.disposed) return;
        lastError = error;
        console.warn(`map style attempt ${attempt} failed:`, error);
      }
      if (attempt < MAX_STYLE_ATTEMPTS) {
        await this.deps.sleep(RETRY_BASE_DELAY_MS * 2 ** (attempt - 1));
        if (this.disposed) return;
      }
    }
    this.deps.onFailed(lastError);
  }

  private async attempt(): Promise<LoadedStyleImage[]> {
    const imagesPromise = this.deps.loadImages();
    this.deps.onLoading();
    const [style, images] = await Promise.all([this.deps.fetchStyle(), imagesPromise]);
    if (this.disposed) throw new Error('map removed');
    const wait = waitForStyleLoad(this.map);
    this.cancelWait = wait.cancel;
    try {
      this.map.setStyle(style, { diff: false });
      await wait.promise;
    } finally {
      wait.cancel();
      this.cancelWait = null;
    }
    return images;
  }
}
