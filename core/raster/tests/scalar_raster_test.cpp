/*
 * Renders constant fields into a small RGBA image and samples a grid directly, checking three
 * things: the alpha each AlphaRule yields, that a layer later in the span is drawn over an earlier
 * one, and that a regional grid gives NaN outside its own columns.
 */
#include "vireo/raster/scalar_raster.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace vireo::raster {
namespace {

// A constant field on a global 10° grid.
struct Field {
  // Each Field owns the value and colour arrays its layer is built from. Its 36 × 19 cells of 10°
  // run east from -180 to 170 and south from 90 to -90.
  std::vector<float> values;
  std::array<std::uint8_t, 768> lut{};
  Layer layer;
  Field(float value, double min, double max, double opacity, AlphaRule rule, std::array<std::uint8_t, 3> colour) {
    values.assign(36 * 19, value);
    // All 256 table entries get the same colour, so the pixel's colour does not depend on where
    // the value falls between min and max.
    for (int i = 0; i < 256; ++i) lut[i * 3] = colour[0], lut[i * 3 + 1] = colour[1], lut[i * 3 + 2] = colour[2];
    layer.grid = {36, 19, -180, 90, 10, 10, 36, values};
    layer.min = min, layer.max = max, layer.opacity = opacity, layer.alphaRule = rule, layer.lut = lut;
  }
};

// Renders an 8 × 4 image and returns the RGBA of pixel 9, the second pixel of the second row (9 =
// 1 × 8 + 1).
std::array<int, 4> pixel(std::span<const Layer> layers) {
  std::vector<std::uint8_t> out(8 * 4 * 4);
  renderScalarRaster(layers, 8, 4, out.data());
  return {out[4 * 9], out[4 * 9 + 1], out[4 * 9 + 2], out[4 * 9 + 3]};
}

TEST(ScalarRaster, AlphaRulesAndCompositingOrder) {
  const Field temperature(10, -64, 38, 0.56, AlphaRule::Base, {200, 0, 0});
  const Field pressure(1000, 930, 1062, 0.5, AlphaRule::Base, {0, 0, 200});
  const Field dryPrecip(0, 0, 20, 0.8, AlphaRule::Precipitation, {0, 200, 0});
  const Field clear(0, 0, 100, 0.64, AlphaRule::Cloud, {0, 0, 0});
  EXPECT_EQ(pixel(std::array{temperature.layer})[3], std::lround(0.868 * 255));
  EXPECT_EQ(pixel(std::array{dryPrecip.layer})[3], std::lround(0.28 * 255));
  EXPECT_EQ(pixel(std::array{clear.layer})[3], 0);  // skipped: nothing drawn
  const auto tp = pixel(std::array{temperature.layer, pressure.layer});
  const auto pt = pixel(std::array{pressure.layer, temperature.layer});
  EXPECT_GT(tp[2], tp[0]);  // pressure on top
  EXPECT_GT(pt[0], pt[2]);
  EXPECT_EQ(tp[3], pt[3]);
}

TEST(ScalarRaster, RegionalGridAcrossTheAntimeridianLeavesTheRestEmpty) {
  // Columns at 170, 180 (= -180) and -170: a grid that straddles the antimeridian.
  const std::vector<float> values(3 * 3, 5.0f);
  std::array<std::uint8_t, 768> lut{};
  Layer layer;
  layer.grid = {3, 3, 170, 10, 10, 10, 0, values};
  layer.min = 0, layer.max = 10, layer.lut = lut;
  // -175 is 185 east, which lies inside the third column that starts at 190. 0 and -165 (195) lie
  // outside the three columns.
  EXPECT_FALSE(std::isnan(sampleGrid(layer.grid, 175, 5)));
  EXPECT_FALSE(std::isnan(sampleGrid(layer.grid, -175, 5)));
  EXPECT_TRUE(std::isnan(sampleGrid(layer.grid, 0, 5)));
  EXPECT_TRUE(std::isnan(sampleGrid(layer.grid, -165, 5)));
}

}  // namespace
}  // namespace vireo::raster
