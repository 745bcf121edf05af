#include "vireo/raster/scalar_raster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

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

namespace {

// Where each sampled coordinate falls on one grid axis: neighbouring indices (-1 off the grid)
// and the fraction; the arithmetic of sampleGrid, done once per column or row.
struct Axis {
  std::vector<int> i0, i1;
  std::vector<double> t;
};

Axis columnAxis(const Grid& g, const std::vector<double>& lons) {
  Axis a{std::vector<int>(lons.size()), std::vector<int>(lons.size()), std::vector<double>(lons.size())};
  const auto wrap = [&g](long c) -> int {
    if (g.ringColumns) c = ((c % g.ringColumns) + g.ringColumns) % g.ringColumns;
    return c >= 0 && c < g.nx ? static_cast<int>(c) : -1;
  };
  for (std::size_t k = 0; k < lons.size(); ++k) {
    const double x = std::fmod(std::fmod(lons[k] - g.west, 360.0) + 360.0, 360.0) / g.dLon;
    const double c0 = std::floor(x), tx = x - c0;
    const long ci = static_cast<long>(c0);
    a.i0[k] = wrap(ci);
    a.i1[k] = wrap(tx == 0 ? ci : ci + 1);
    a.t[k] = tx;
  }
  return a;
}

Axis rowAxis(const Grid& g, const std::vector<double>& lats) {
  Axis a{std::vector<int>(lats.size()), std::vector<int>(lats.size()), std::vector<double>(lats.size())};
  const auto inside = [&g](long r) { return r >= 0 && r < g.ny ? static_cast<int>(r) : -1; };
  for (std::size_t k = 0; k < lats.size(); ++k) {
    const double y = (g.north - lats[k]) / g.dLat;
    const double r0 = std::floor(y), ty = y - r0;
    const long ri = static_cast<long>(r0);
    a.i0[k] = inside(ri);
    a.i1[k] = inside(ty == 0 ? ri : ri + 1);
    a.t[k] = ty;
  }
  return a;
}

struct Plan {
  const Layer* layer;
  std::vector<Axis> columns, rows;  // per smoothing offset -1, 0, 1, or the centre alone
};

inline double bilinear(const Grid& g, const Axis& col, std::size_t x, const Axis& row, std::size_t y) {
  const int c0 = col.i0[x], c1 = col.i1[x], r0 = row.i0[y], r1 = row.i1[y];
  if (c0 < 0 || c1 < 0 || r0 < 0 || r1 < 0) return NAN;
  const std::size_t nx = static_cast<std::size_t>(g.nx);
  const double v00 = g.values[static_cast<std::size_t>(r0) * nx + static_cast<std::size_t>(c0)];
  const double v10 = g.values[static_cast<std::size_t>(r0) * nx + static_cast<std::size_t>(c1)];
  const double v01 = g.values[static_cast<std::size_t>(r1) * nx + static_cast<std::size_t>(c0)];
  const double v11 = g.values[static_cast<std::size_t>(r1) * nx + static_cast<std::size_t>(c1)];
  if (std::isnan(v00) || std::isnan(v10) || std::isnan(v01) || std::isnan(v11)) return NAN;
  const double tx = col.t[x], ty = row.t[y];
  return (v00 * (1 - tx) + v10 * tx) * (1 - ty) + (v01 * (1 - tx) + v11 * tx) * ty;
}

}  // namespace

void renderScalarRaster(std::span<const Layer> layers, int width, int height, std::uint8_t* rgba) {
  std::fill(rgba, rgba + static_cast<std::size_t>(width) * height * 4, std::uint8_t{0});
  const auto merc = [](double lat) { return std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360)); };
  const double top = merc(kMaxLat), bottom = merc(-kMaxLat);
  std::vector<double> lats(static_cast<std::size_t>(height)), lons(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const double m = top + (bottom - top) * y / (height - 1);
    lats[static_cast<std::size_t>(y)] = (2 * std::atan(std::exp(m)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
  }
  for (int x = 0; x < width; ++x) lons[static_cast<std::size_t>(x)] = -180.0 + (static_cast<double>(x) / (width - 1)) * 360.0;
  std::vector<Plan> plans;
  for (const Layer& layer : layers) {
    if (layer.grid.nx == 0) continue;
    Plan plan{&layer, {}, {}};
    const bool smooth = layer.smoothing > 0;
    for (int i = smooth ? -1 : 0; i <= (smooth ? 1 : 0); ++i) {
      std::vector<double> shiftedLons(lons), shiftedLats(lats);
      for (double& lon : shiftedLons) lon = lon + i * layer.smoothing * layer.grid.dLon;
      for (double& lat : shiftedLats) lat = lat - i * layer.smoothing * layer.grid.dLat;
      plan.columns.push_back(columnAxis(layer.grid, shiftedLons));
      plan.rows.push_back(rowAxis(layer.grid, shiftedLats));
    }
    plans.push_back(std::move(plan));
  }
  for (std::size_t y = 0; y < lats.size(); ++y) {
    for (std::size_t x = 0; x < lons.size(); ++x) {
      double r = 0, g = 0, b = 0, alpha = 0;
      for (const Plan& plan : plans) {
        const Layer& layer = *plan.layer;
        double v;
        if (plan.columns.size() == 1) {
          v = bilinear(layer.grid, plan.columns[0], x, plan.rows[0], y);
        } else {
          double sum = 0, weight = 0;
          for (int j = 0, k = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i, ++k) {
              const double s = bilinear(layer.grid, plan.columns[static_cast<std::size_t>(i)], x, plan.rows[static_cast<std::size_t>(j)], y);
              if (std::isnan(s)) continue;
              sum += s * kWeights[k];
              weight += kWeights[k];
            }
          }
          v = weight > 0 ? sum / weight : NAN;
        }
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
      std::uint8_t* p = rgba + (y * static_cast<std::size_t>(width) + x) * 4;
      p[0] = static_cast<std::uint8_t>(std::clamp(std::lround(r / alpha), 0L, 255L));
      p[1] = static_cast<std::uint8_t>(std::clamp(std::lround(g / alpha), 0L, 255L));
      p[2] = static_cast<std::uint8_t>(std::clamp(std::lround(b / alpha), 0L, 255L));
      p[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha * 255), 0L, 255L));
    }
  }
}

}  // namespace vireo::raster
