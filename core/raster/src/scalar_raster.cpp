#include "vireo/raster/scalar_raster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vireo::raster {

namespace {

constexpr double kMaxLat = 85.0;
constexpr int kWeights[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};

double valueAt(const Grid& g, long col, long row) {
  if (row < 0 || row >= g.ny) return NAN;
  if (g.ringColumns) col = ((col % g.ringColumns) + g.ringColumns) % g.ringColumns;
  if (col < 0 || col >= g.nx) return NAN;
  return g.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(col)];
}

double smoothstep(double a, double b, double x) {
  const double r = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return r * r * (3 - 2 * r);
}

}  // namespace

double sampleGrid(const Grid& g, double lon, double lat) {
  if (g.nx == 0) return NAN;
  const double x = std::fmod(std::fmod(lon - g.west, 360.0) + 360.0, 360.0) / g.dLon;
  const double y = (g.north - lat) / g.dLat;
  const double c0 = std::floor(x), r0 = std::floor(y);
  const double tx = x - c0, ty = y - r0;
  const long ci = static_cast<long>(c0), ri = static_cast<long>(r0);
  const long c1 = tx == 0 ? ci : ci + 1, r1 = ty == 0 ? ri : ri + 1;
  const double v00 = valueAt(g, ci, ri), v10 = valueAt(g, c1, ri), v01 = valueAt(g, ci, r1), v11 = valueAt(g, c1, r1);
  if (std::isnan(v00) || std::isnan(v10) || std::isnan(v01) || std::isnan(v11)) return NAN;
  return (v00 * (1 - tx) + v10 * tx) * (1 - ty) + (v01 * (1 - tx) + v11 * tx) * ty;
}

double sampleSmoothed(const Grid& g, double lon, double lat, double offset) {
  if (!(offset > 0)) return sampleGrid(g, lon, lat);
  double sum = 0, weight = 0;
  for (int j = -1, k = 0; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i, ++k) {
      const double v = sampleGrid(g, lon + i * offset * g.dLon, lat - j * offset * g.dLat);
      if (std::isnan(v)) continue;
      sum += v * kWeights[k];
      weight += kWeights[k];
    }
  }
  return weight > 0 ? sum / weight : NAN;
}

double layerAlpha(AlphaRule rule, double opacity, double t, double v) {
  const double base = std::min(1.0, opacity * 1.55);
  switch (rule) {
    case AlphaRule::Precipitation:
      return base * (0.28 + 0.72 * smoothstep(0.001, 0.08, std::max(0.0, v)) * std::pow(smoothstep(0.001, 1, t), 0.9));
    case AlphaRule::Cloud:
      return base * smoothstep(3, 22, std::max(0.0, v)) * smoothstep(0.01, 1, t);
    case AlphaRule::Visibility:
      return base * (0.55 + 0.45 * std::pow(smoothstep(0.02, 0.55, 1 - t), 0.75));
    case AlphaRule::Cape:
      return base * std::pow(smoothstep(0.015, 1, t), 0.92);
    case AlphaRule::Base:
      break;
  }
  return base;
}

void renderScalarRaster(std::span<const Layer> layers, int width, int height, std::uint8_t* rgba) {
  std::fill(rgba, rgba + static_cast<std::size_t>(width) * height * 4, std::uint8_t{0});
  const auto merc = [](double lat) { return std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360)); };
  const double top = merc(kMaxLat), bottom = merc(-kMaxLat);
  for (int y = 0; y < height; ++y) {
    const double m = top + (bottom - top) * y / (height - 1);
    const double lat = (2 * std::atan(std::exp(m)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
    for (int x = 0; x < width; ++x) {
      const double lon = -180.0 + (static_cast<double>(x) / (width - 1)) * 360.0;
      double r = 0, g = 0, b = 0, alpha = 0;
      for (const Layer& layer : layers) {
        const double v = sampleSmoothed(layer.grid, lon, lat, layer.smoothing);
        if (std::isnan(v)) continue;
        const double t = std::clamp((v - layer.min) / (layer.max - layer.min), 0.0, 1.0);
        const double a = layerAlpha(layer.alphaRule, layer.opacity, t, v);
        if (!(a > 0.0001)) continue;
        const std::size_t i = static_cast<std::size_t>(std::lround(t * 255)) * 3;
        r = layer.lut[i] * a + r * (1 - a);
        g = layer.lut[i + 1] * a + g * (1 - a);
        b = layer.lut[i + 2] * a + b * (1 - a);
        alpha = a + alpha * (1 - a);
      }
      if (alpha <= 0) continue;
      std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(std::clamp(std::lround(r / alpha), 0L, 255L));
      p[1] = static_cast<std::uint8_t>(std::clamp(std::lround(g / alpha), 0L, 255L));
      p[2] = static_cast<std::uint8_t>(std::clamp(std::lround(b / alpha), 0L, 255L));
      p[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0L, 255L));
    }
  }
}

}  // namespace vireo::raster
