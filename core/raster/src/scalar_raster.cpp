/*
 * Composites weather layers into one RGBA image. Each pixel row sits at an evenly spaced Mercator
 * y and each column at an evenly spaced longitude. For each layer, a Plan precomputes grid indices
 * and fractions per image column and row, plus a table of alpha over the normalised value.
 * Rendering then goes row by row. Each layer interpolates the needed grid rows once, samples them
 * per pixel (three shifted rows and columns with 1-2-1 weights when smoothing), and its LUT colour
 * is blended over the layers before it. Finally the accumulated colour is divided by the
 * accumulated alpha and written out as bytes. sampleGrid and sampleSmoothed do the same arithmetic
 * for single points.
 */
#include "vireo/raster/scalar_raster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vireo::raster {

namespace {

// The image's top and bottom rows map to ±85 degrees.
constexpr double kMaxLat = 85.0;
// The 3 × 3 binomial pattern, listed row by row from the north-west. Its weights sum to 16.
constexpr int kWeights[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};

// Rows outside the grid are empty. On a ring grid the double modulo also wraps negative columns:
// −1 with 360 ring columns becomes 359. The nx check still applies afterwards.
double valueAt(const Grid& g, long col, long row) {
  if (row < 0 || row >= g.ny) return NAN;
  if (g.ringColumns) col = ((col % g.ringColumns) + g.ringColumns) % g.ringColumns;
  if (col < 0 || col >= g.nx) return NAN;
  return g.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.nx) + static_cast<std::size_t>(col)];
}

// Hermite easing 3r² − 2r³ with r clamped to [0, 1]. Example: a midpoint input gives r = 0.5 and
// returns 0.5.
double smoothstep(double a, double b, double x) {
  const double r = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return r * r * (3 - 2 * r);
}

}  // namespace

// The offset from west is folded into [0, 360) with two fmods, because fmod keeps the sign.
// Example: west −180, lon −190 gives −10, then 350. An exact zero fraction reuses the same index,
// so a point exactly on the last column or row needs no neighbour past the edge. If any of the
// four corners is NaN, the result is NaN.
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
  // The negated test also sends NaN and negative offsets to the plain sample.
  if (!(offset > 0)) return sampleGrid(g, lon, lat);
  // Empty samples are skipped and the rest renormalised by the weight actually used. If all nine
  // are empty the result is NaN.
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
  // Opacity is boosted by 1.55 and capped at 1, so any opacity from about 0.645 upward gives full
  // base. Example: 0.5 gives 0.775.
  const double base = std::min(1.0, opacity * 1.55);
  switch (rule) {
    case AlphaRule::Precipitation:
      // Any drawn precipitation keeps at least 0.28 of base.
      return base * (0.28 + 0.72 * smoothstep(0.001, 0.08, std::max(0.0, v)) * std::pow(smoothstep(0.001, 1, t), 0.9));
    case AlphaRule::Cloud:
      return base * smoothstep(3, 22, std::max(0.0, v)) * smoothstep(0.01, 1, t);
    case AlphaRule::Visibility:
      // This uses 1 − t, so low visibility is drawn more opaque; alpha ranges from 0.55·base up to
      // base.
      return base * (0.55 + 0.45 * std::pow(smoothstep(0.02, 0.55, 1 - t), 0.75));
    case AlphaRule::Cape:
      return base * std::pow(smoothstep(0.015, 1, t), 0.92);
    case AlphaRule::Base:
      break;
  }
  return base;
}

namespace {

// Where each sampled coordinate falls on one grid axis: neighbouring indices and the fraction;
// the arithmetic of sampleGrid, done once per column or row.
struct Axis {
  // Per sampled coordinate: the two neighbouring grid indices and the fraction toward the second.
  std::vector<int> i0, i1;
  std::vector<double> t;
};

// A column off the grid gets index nx, which the row buffers hold as NaN.
Axis columnAxis(const Grid& g, const std::vector<double>& lons) {
  Axis a{std::vector<int>(lons.size()), std::vector<int>(lons.size()), std::vector<double>(lons.size())};
  // Off-grid columns map to nx, the slot that every row buffer keeps as NaN, so the pixel loop
  // needs no bounds test.
  const auto wrap = [&g](long c) -> int {
    if (g.ringColumns) c = ((c % g.ringColumns) + g.ringColumns) % g.ringColumns;
    return c >= 0 && c < g.nx ? static_cast<int>(c) : g.nx;
  };
  for (std::size_t k = 0; k < lons.size(); ++k) {
    const double x = std::fmod(std::fmod(lons[k] - g.west, 360.0) + 360.0, 360.0) / g.dLon;
    const double c0 = std::floor(x), tx = x - c0;
    const long ci = static_cast<long>(c0);
    a.i0[k] = wrap(ci);
    // Same exact-zero rule as sampleGrid: no second neighbour is needed when the fraction is zero.
    a.i1[k] = wrap(tx == 0 ? ci : ci + 1);
    a.t[k] = tx;
  }
  return a;
}

// A row off the grid gets -1.
Axis rowAxis(const Grid& g, const std::vector<double>& lats) {
  Axis a{std::vector<int>(lats.size()), std::vector<int>(lats.size()), std::vector<double>(lats.size())};
  // −1 marks a row outside the grid; interpolateRow turns it into an all-NaN buffer.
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

// One layer's sampling plan. Grid rows are interpolated once per image row into rowValues (one
// buffer per smoothing offset, indexed by grid column, NaN at index nx), so a pixel costs two
// reads per sample. Smoothed layers also keep `weighted`, the three rows summed with weights
// 1, 2, 1, which gives the whole 3 x 3 pattern from six reads where no sample is empty.
struct Plan {
  // columns and rows hold one Axis per smoothing offset (three) or just the centre (one).
  // rowValues has a matching buffer for each. weighted and every buffer have nx + 1 entries, with
  // NaN at index nx. alpha is the layer's alphaTable.
  const Layer* layer;
  std::vector<Axis> columns, rows;  // per smoothing offset -1, 0, 1, or the centre alone
  std::vector<std::vector<double>> rowValues;
  std::vector<double> weighted;
  std::vector<double> alpha;
};

// Writes only indices 0..nx − 1, so the NaN sentinel at nx is kept. Returns false when either
// neighbouring row lies off the grid.
bool interpolateRow(const Grid& g, const Axis& rows, std::size_t y, std::vector<double>& out) {
  const int r0 = rows.i0[y], r1 = rows.i1[y];
  const std::size_t nx = static_cast<std::size_t>(g.nx);
  if (r0 < 0 || r1 < 0) {
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(nx), NAN);
    return false;
  }
  const double ty = rows.t[y];
  const float* a = g.values.data() + static_cast<std::size_t>(r0) * nx;
  const float* b = g.values.data() + static_cast<std::size_t>(r1) * nx;
  for (std::size_t c = 0; c < nx; ++c) out[c] = static_cast<double>(a[c]) * (1 - ty) + static_cast<double>(b[c]) * ty;
  return true;
}

// Rounding of a non-negative value as the page's Math.round does; lround is a library call in
// WebAssembly and dominated the pixel loop.
inline int roundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The value is rounded before clamping, so 255.4 gives 255 and negative values give 0.
inline std::uint8_t toByte(double v) { return static_cast<std::uint8_t>(std::clamp(roundHalfUp(v), 0, 255)); }

// The 3 x 3 pattern sample by sample, for a pixel next to an empty position or the grid's edge.
double smoothedWithGaps(const Plan& plan, std::size_t x) {
  // Row j and column i follow the same −1, 0, +1 order and the same kWeights order as
  // sampleSmoothed.
  double sum = 0, weight = 0;
  for (int j = 0, k = 0; j < 3; ++j) {
    const std::vector<double>& v = plan.rowValues[static_cast<std::size_t>(j)];
    for (int i = 0; i < 3; ++i, ++k) {
      const Axis& col = plan.columns[static_cast<std::size_t>(i)];
      const double s = v[static_cast<std::size_t>(col.i0[x])] * (1 - col.t[x]) + v[static_cast<std::size_t>(col.i1[x])] * col.t[x];
      if (std::isnan(s)) continue;
      sum += s * kWeights[k];
      weight += kWeights[k];
    }
  }
  return weight > 0 ? sum / weight : NAN;
}

// The layer's values along image row y; NaN where nothing is drawn.
void sampleRow(Plan& plan, std::size_t y, std::vector<double>& out) {
  const Grid& g = plan.layer->grid;
  const std::size_t width = out.size();
  // A single column axis means the layer is not smoothed.
  if (plan.columns.size() == 1) {
    std::vector<double>& v = plan.rowValues[0];
    if (!interpolateRow(g, plan.rows[0], y, v)) {
      std::fill(out.begin(), out.end(), NAN);
      return;
    }
    const Axis& col = plan.columns[0];
    for (std::size_t x = 0; x < width; ++x)
      out[x] = v[static_cast<std::size_t>(col.i0[x])] * (1 - col.t[x]) + v[static_cast<std::size_t>(col.i1[x])] * col.t[x];
    return;
  }
  bool any = false;
  // interpolateRow comes first in the || so all three buffers are refreshed for this row. With the
  // operands swapped, short-circuiting would leave stale rows once any became true.
  for (std::size_t j = 0; j < 3; ++j) any = interpolateRow(g, plan.rows[j], y, plan.rowValues[j]) || any;
  if (!any) {
    std::fill(out.begin(), out.end(), NAN);
    return;
  }
  const std::vector<double>&v0 = plan.rowValues[0], &v1 = plan.rowValues[1], &v2 = plan.rowValues[2];
  std::vector<double>& w = plan.weighted;
  // A NaN in any of the three rows makes that column's sum NaN. Index nx is never written and
  // stays NaN.
  for (std::size_t c = 0; c < static_cast<std::size_t>(g.nx); ++c) w[c] = v0[c] + 2 * v1[c] + v2[c];
  const Axis &cw = plan.columns[0], &cc = plan.columns[1], &ce = plan.columns[2];
  const auto at = [&w](int c) { return w[static_cast<std::size_t>(c)]; };
  for (std::size_t x = 0; x < width; ++x) {
    const double s = at(cw.i0[x]) * (1 - cw.t[x]) + at(cw.i1[x]) * cw.t[x] +
                     2 * (at(cc.i0[x]) * (1 - cc.t[x]) + at(cc.i1[x]) * cc.t[x]) +
                     at(ce.i0[x]) * (1 - ce.t[x]) + at(ce.i1[x]) * ce.t[x];
    // A NaN sum means some sample was empty, so the pattern is redone sample by sample with
    // renormalised weights. Otherwise the total weight is 4 × 4 = 16.
    out[x] = std::isnan(s) ? smoothedWithGaps(plan, x) : s / 16;
  }
}

}  // namespace

// Entry k holds the alpha at t = k/4096, with v taken as the matching point of [min, max].
std::vector<double> alphaTable(const Layer& layer) {
  std::vector<double> table(kAlphaSteps + 2);
  for (int k = 0; k <= kAlphaSteps; ++k) {
    const double t = static_cast<double>(k) / kAlphaSteps;
    table[static_cast<std::size_t>(k)] = layerAlpha(layer.alphaRule, layer.opacity, t, layer.min + t * (layer.max - layer.min));
  }
  // t = 1 gives k = 4096 in the pixel loop, which reads entry 4097. Repeating the last value makes
  // that lookup return table[4096].
  table[kAlphaSteps + 1] = table[kAlphaSteps];
  return table;
}

void renderScalarRaster(std::span<const Layer> layers, int width, int height, std::uint8_t* rgba) {
  // Pixels that no layer covers stay fully transparent zeros.
  std::fill(rgba, rgba + static_cast<std::size_t>(width) * height * 4, std::uint8_t{0});
  const auto merc = [](double lat) { return std::log(std::tan(std::numbers::pi / 4 + lat * std::numbers::pi / 360)); };
  const double top = merc(kMaxLat), bottom = merc(-kMaxLat);
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<double> lats(static_cast<std::size_t>(height)), lons(w);
  for (int y = 0; y < height; ++y) {
    // Rows are evenly spaced in Mercator y, and 2·atan(eᵐ) − π/2 inverts the projection back to
    // latitude.
    const double m = top + (bottom - top) * y / (height - 1);
    lats[static_cast<std::size_t>(y)] = (2 * std::atan(std::exp(m)) - std::numbers::pi / 2) * 180 / std::numbers::pi;
  }
  // The first and last columns land exactly on −180 and 180.
  for (int x = 0; x < width; ++x) lons[static_cast<std::size_t>(x)] = -180.0 + (static_cast<double>(x) / (width - 1)) * 360.0;
  std::vector<Plan> plans;
  for (const Layer& layer : layers) {
    // Layers with an empty grid get no plan and draw nothing.
    if (layer.grid.nx == 0) continue;
    Plan plan{&layer, {}, {}, {}, std::vector<double>(static_cast<std::size_t>(layer.grid.nx) + 1, NAN), alphaTable(layer)};
    const bool smooth = layer.smoothing > 0;
    // Smoothed layers get axes for offsets −1, 0 and 1, moved smoothing grid steps west/east and
    // north/south. Unsmoothed layers get the centre only.
    for (int i = smooth ? -1 : 0; i <= (smooth ? 1 : 0); ++i) {
      std::vector<double> shiftedLons(lons), shiftedLats(lats);
      for (double& lon : shiftedLons) lon = lon + i * layer.smoothing * layer.grid.dLon;
      for (double& lat : shiftedLats) lat = lat - i * layer.smoothing * layer.grid.dLat;
      plan.columns.push_back(columnAxis(layer.grid, shiftedLons));
      plan.rows.push_back(rowAxis(layer.grid, shiftedLats));
      plan.rowValues.emplace_back(static_cast<std::size_t>(layer.grid.nx) + 1, NAN);
    }
    plans.push_back(std::move(plan));
  }
  std::vector<double> values(w), red(w), green(w), blue(w), opacity(w);
  for (std::size_t y = 0; y < lats.size(); ++y) {
    std::fill(red.begin(), red.end(), 0.0);
    std::fill(green.begin(), green.end(), 0.0);
    std::fill(blue.begin(), blue.end(), 0.0);
    std::fill(opacity.begin(), opacity.end(), 0.0);
    for (Plan& plan : plans) {
      sampleRow(plan, y, values);
      const Layer& layer = *plan.layer;
      const double* table = plan.alpha.data();
      const double span = layer.max - layer.min;
      for (std::size_t x = 0; x < w; ++x) {
        const double v = values[x];
        if (std::isnan(v)) continue;
        // Values outside the range are not tabulated. Their alpha is computed directly with t
        // clamped to 0 or 1, while the raw v is kept for the rules that read it.
        double t = (v - layer.min) / span;
        double a;
        if (t >= 0 && t <= 1) {
          const double p = t * kAlphaSteps;
          const double f = std::floor(p);
          const std::size_t k = static_cast<std::size_t>(f);
          // Linear interpolation between neighbouring table entries.
          a = table[k] + (table[k + 1] - table[k]) * (p - f);
        } else {
          t = t > 1 ? 1 : 0;
          a = layerAlpha(layer.alphaRule, layer.opacity, t, v);
        }
        // The negated test also skips a NaN alpha.
        if (!(a > 0.0001)) continue;
        // Each LUT entry is three bytes. Example: t = 0.5 gives round(127.5) = 128, so bytes
        // 384..386.
        const std::size_t i = static_cast<std::size_t>(roundHalfUp(t * 255)) * 3;
        const double keep = 1 - a;
        // The accumulators hold premultiplied colour, blended with the "over" rule: new = lut·a +
        // old·(1 − a), and alpha = a + old·(1 − a). This puts later layers on top.
        red[x] = layer.lut[i] * a + red[x] * keep;
        green[x] = layer.lut[i + 1] * a + green[x] * keep;
        blue[x] = layer.lut[i + 2] * a + blue[x] * keep;
        opacity[x] = a + opacity[x] * keep;
      }
    }
    std::uint8_t* p = rgba + y * w * 4;
    for (std::size_t x = 0; x < w; ++x, p += 4) {
      const double alpha = opacity[x];
      if (alpha <= 0) continue;
      // Dividing by the accumulated alpha undoes the premultiplication. Example: one layer with a
      // = 0.5 and LUT red 200 accumulates 100, which gives back 200; the alpha byte is
      // round(127.5) = 128.
      p[0] = toByte(red[x] / alpha);
      p[1] = toByte(green[x] / alpha);
      p[2] = toByte(blue[x] / alpha);
      p[3] = toByte(alpha * 255);
    }
  }
}

}  // namespace vireo::raster
