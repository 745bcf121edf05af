// The scalar raster as a WebAssembly export. The page passes each layer's grid, colour table
// and parameters as typed arrays in the module's memory and gets the RGBA image back.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "vireo/raster/scalar_raster.hpp"

extern "C" {

// `params` holds 12 doubles per layer: nx, ny, west, north, dLon, dLat, ringColumns, min, max,
// opacity, alphaRule, smoothing. `values` and `luts` point to one array per layer.
EMSCRIPTEN_KEEPALIVE void tarsel_render_scalar(int layerCount, const double* params, const float* const* values,
                                               const std::uint8_t* const* luts, int width, int height, std::uint8_t* rgba) {
  std::vector<vireo::raster::Layer> layers(static_cast<std::size_t>(layerCount));
  for (int i = 0; i < layerCount; ++i) {
    const double* p = params + i * 12;
    auto& l = layers[static_cast<std::size_t>(i)];
    l.grid.nx = static_cast<int>(p[0]);
    l.grid.ny = static_cast<int>(p[1]);
    l.grid.west = p[2];
    l.grid.north = p[3];
    l.grid.dLon = p[4];
    l.grid.dLat = p[5];
    l.grid.ringColumns = static_cast<int>(p[6]);
    l.grid.values = {values[i], static_cast<std::size_t>(l.grid.nx) * static_cast<std::size_t>(l.grid.ny)};
    l.min = p[7];
    l.max = p[8];
    l.opacity = p[9];
    l.alphaRule = static_cast<vireo::raster::AlphaRule>(static_cast<int>(p[10]));
    l.smoothing = p[11];
    l.lut = {luts[i], 256 * 3};
  }
  vireo::raster::renderScalarRaster(layers, width, height, rgba);
}

}  // extern "C"
