/**
 * The renderer over an instantiated tarsel_raster module: typed arrays go into its memory,
 * the RGBA image comes back. Same contract as the TypeScript engine.
 */
import type { TarselRasterModule } from './generated/tarsel_raster.mjs';
import { ALPHA_RULES, type RasterLayer } from '../../../services/map/weatherRadar/scalarRaster';

export type RasterRenderer = (layers: readonly RasterLayer[], width: number, height: number) => Uint8ClampedArray;

const PARAMS_PER_LAYER = 12;

export function rasterRenderer(module: TarselRasterModule): RasterRenderer {
  return (layers, width, height) => {
    const n = layers.length;
    const allocated: number[] = [];
    const alloc = (bytes: number) => {
      const pointer = module._malloc(Math.max(8, bytes));
      if (!pointer) throw new Error('tarsel_raster: out of memory');
      allocated.push(pointer);
      return pointer;
    };
    try {
      const params = alloc(n * PARAMS_PER_LAYER * 8);
      const valuePointers = alloc(n * 4);
      const lutPointers = alloc(n * 4);
      const values = layers.map((l) => alloc(l.grid.values.length * 4));
      const luts = layers.map(() => alloc(256 * 3));
      const rgba = alloc(width * height * 4);
      // Views are taken after the last allocation: growing the memory replaces them.
      const f64 = new Float64Array(module.HEAPU8.buffer);
      const f32 = new Float32Array(module.HEAPU8.buffer);
      const u32 = new Uint32Array(module.HEAPU8.buffer);
      const u8 = module.HEAPU8;
      layers.forEach((l, i) => {
        f64.set(
          [l.grid.nx, l.grid.ny, l.grid.west, l.grid.north, l.grid.dLon, l.grid.dLat, l.grid.ringColumns, l.min, l.max, l.opacity, ALPHA_RULES.indexOf(l.alphaRule), l.smoothing],
          params / 8 + i * PARAMS_PER_LAYER,
        );
        f32.set(l.grid.values, values[i] / 4);
        u8.set(l.lut.subarray(0, 768), luts[i]);
        u32[valuePointers / 4 + i] = values[i];
        u32[lutPointers / 4 + i] = luts[i];
      });
      module._tarsel_render_scalar(n, params, valuePointers, lutPointers, width, height, rgba);
      return new Uint8ClampedArray(module.HEAPU8.buffer.slice(rgba, rgba + width * height * 4));
    } finally {
      for (const pointer of allocated) module._free(pointer);
    }
  };
}
