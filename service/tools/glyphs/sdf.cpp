/*
 * Turns a glyph's coverage bitmap into a padded signed-distance bitmap. Two squared distance
 * fields are built, one to covered pixels and one to uncovered pixels, each by running edt1d down
 * every column and then along every row. The difference of their square roots is then mapped into
 * 0..255.
 */
#include "sdf.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vireo::glyphs {
namespace {

constexpr double kInf = 1e20;

// One-dimensional squared distance transform (Felzenszwalb & Huttenlocher).
void edt1d(std::vector<double>& grid, int offset, int stride, int length, std::vector<double>& f,
           std::vector<int>& v, std::vector<double>& z) {
  for (int q = 0; q < length; ++q) f[static_cast<std::size_t>(q)] = grid[static_cast<std::size_t>(offset + q * stride)];
  int k = 0;
  v[0] = 0;
  z[0] = -kInf;
  z[1] = kInf;
  // Builds the lower envelope of the parabolas rooted at each sample. v holds the roots kept so
  // far and z the boundaries between them, and k backs up while the new parabola hides the last
  // one kept.
  for (int q = 1; q < length; ++q) {
    double s;
    do {
      const int r = v[static_cast<std::size_t>(k)];
      s = (f[static_cast<std::size_t>(q)] - f[static_cast<std::size_t>(r)] + double(q) * q - double(r) * r) / (2.0 * (q - r));
    } while (s <= z[static_cast<std::size_t>(k)] && --k > -1);
    ++k;
    v[static_cast<std::size_t>(k)] = q;
    z[static_cast<std::size_t>(k)] = s;
    z[static_cast<std::size_t>(k + 1)] = kInf;
  }
  // Second pass: each position takes its value from the envelope parabola whose interval holds it.
  for (int q = 0, kk = 0; q < length; ++q) {
    while (z[static_cast<std::size_t>(kk + 1)] < q) ++kk;
    const int r = v[static_cast<std::size_t>(kk)];
    grid[static_cast<std::size_t>(offset + q * stride)] = f[static_cast<std::size_t>(r)] + double(q - r) * (q - r);
  }
}

void edt(std::vector<double>& grid, int width, int height) {
  // Scratch space is sized to the longer side so the column and row passes can share it. z needs
  // one slot more for the closing boundary.
  const std::size_t n = static_cast<std::size_t>(std::max(width, height));
  std::vector<double> f(n), z(n + 1);
  std::vector<int> v(n);
  for (int x = 0; x < width; ++x) edt1d(grid, x, width, height, f, v, z);
  for (int y = 0; y < height; ++y) edt1d(grid, y * width, 1, width, f, v, z);
}

}  // namespace

std::vector<std::uint8_t> signedDistance(const std::vector<std::uint8_t>& coverage, int width, int height) {
  const int w = width + 2 * kBuffer, h = height + 2 * kBuffer;
  const auto size = static_cast<std::size_t>(w * h);
  // The padding counts as uncovered: outer starts far (no ink known) and inner starts at zero.
  std::vector<double> outer(size, kInf), inner(size, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double a = coverage[static_cast<std::size_t>(y * width + x)] / 255.0;
      const auto j = static_cast<std::size_t>((y + kBuffer) * w + x + kBuffer);
      if (a == 1) {
        outer[j] = 0;
        inner[j] = kInf;
      } else if (a > 0) {
        // Partly covered pixels put the outline inside the pixel, by their coverage.
        const double d = 0.5 - a;
        // For coverage 0.25, d = 0.25 gives outer 0.0625 and inner 0. For coverage 0.75, d = -0.25
        // gives inner 0.0625, so the outline falls inside the pixel.
        outer[j] = d > 0 ? d * d : 0;
        inner[j] = d < 0 ? d * d : 0;
      }
    }
  edt(outer, w, h);
  edt(inner, w, h);
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) {
    const double d = std::sqrt(outer[i]) - std::sqrt(inner[i]);
    // d is positive outside. d = 0 gives 255 - 63.75, about 191. d = 6 gives 0, and d = -2 or
    // deeper inside gives 255.
    out[i] = static_cast<std::uint8_t>(std::clamp(std::round(255 - 255 * (d / kRadius + kCutoff)), 0.0, 255.0));
  }
  return out;
}

}  // namespace vireo::glyphs
