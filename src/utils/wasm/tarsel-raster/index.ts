/**
 * The tarsel_raster compute module: the scalar weather raster of core/raster, built by
 * `make wasm`, loaded on first use.
 */
import createTarselRaster from './generated/tarsel_raster.mjs';
import wasmUrl from './generated/tarsel_raster.wasm?url';
import { rasterRenderer, type RasterRenderer } from './rasterBinding';

export type { RasterRenderer } from './rasterBinding';

export interface TarselRasterLoadOptions {
  /** The module's bytes, when already at hand (Node, tests); else fetched from the bundled URL. */
  wasmBinary?: ArrayBuffer | Uint8Array;
}

/** Instantiates the module and returns a renderer with the TypeScript engine's contract. */
export async function loadTarselRaster(options: TarselRasterLoadOptions = {}): Promise<RasterRenderer> {
  return rasterRenderer(await createTarselRaster(options.wasmBinary ? { wasmBinary: options.wasmBinary } : { locateFile: () => wasmUrl }));
}
