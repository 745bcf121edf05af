// The scalar weather raster: point grids sampled, smoothed, coloured and composited into one
// RGBA image evenly spaced in Web Mercator between latitudes 85 and -85 and longitudes -180
// and 180. The page's TypeScript engine computes the same image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vireo::raster {

// How a layer's alpha follows its value (same order as the page's ALPHA_RULES).
enum class AlphaRule : std::int32_t { Base = 0, Precipitation = 1, Cloud = 2, Visibility = 3, Cape = 4 };

struct Grid {
  int nx = 0, ny = 0;
  double west = 0, north = 0, dLon = 1, dLat = 1;
  int ringColumns = 0;        // columns per turn when the grid wraps, else 0
  std::span<const float> values;  // nx * ny, row-major from the north; NaN is empty
};

struct Layer {
  Grid grid;
  double min = 0, max = 1, opacity = 1;
  std::span<const std::uint8_t> lut;  // 256 RGB entries
  AlphaRule alphaRule = AlphaRule::Base;
  double smoothing = 0;  // offset of the 3 x 3 pattern in grid steps, 0 for none
};

double sampleGrid(const Grid& grid, double lon, double lat);
double sampleSmoothed(const Grid& grid, double lon, double lat, double offset);
double layerAlpha(AlphaRule rule, double opacity, double t, double v);

// Steps of a layer's alpha table over the normalised value.
inline constexpr int kAlphaSteps = 4096;

// layerAlpha tabulated over t (kAlphaSteps + 2 entries, the last repeated so t = 1 can
// interpolate), for values inside the layer's range, where v follows from t.
std::vector<double> alphaTable(const Layer& layer);

// Writes width * height RGBA pixels; the last layer is on top.
void renderScalarRaster(std::span<const Layer> layers, int width, int height, std::uint8_t* rgba);

}  // namespace vireo::raster
