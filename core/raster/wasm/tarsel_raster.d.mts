export interface TarselRasterModule {
  HEAPU8: Uint8Array;
  HEAPF32: Float32Array;
  HEAPF64: Float64Array;
  HEAPU32: Uint32Array;
  _malloc(size: number): number;
  _free(pointer: number): void;
  _tarsel_render_scalar(
    layerCount: number,
    params: number,
    values: number,
    luts: number,
    width: number,
    height: number,
    rgba: number,
  ): void;
}

export default function createTarselRaster(options?: {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string) => string;
}): Promise<TarselRasterModule>;
