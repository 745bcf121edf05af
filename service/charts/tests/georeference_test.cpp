#include "georeference.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vireo::charts {
namespace {

// Control points (100, 900) and (900, 100) for (30, 120) and (31, 121).
const Planview kExample{30, 120, 31, 121, 100, 900, 900, 100};

TEST(ChartPixelFor, MapsPositionsBetweenTheControlPointsLinearly) {
  struct Case {
    double lat, lng;
    std::optional<PixelPoint> expected;
  };
  const Case cases[] = {
      {30.5, 120.5, PixelPoint{500, 500}},
      {30, 120, PixelPoint{100, 900}},
      {31, 121, PixelPoint{900, 100}},
      {30.25, 120.75, PixelPoint{700, 700}},
      {31.05, 120.5, std::nullopt},  // inside the image, outside the control box
      {30.5, 119.99, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << ", " << c.lng);
    const auto got = chartPixelFor(c.lat, c.lng, kExample);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->x, c.expected->x, 1e-9);
    EXPECT_NEAR(got->y, c.expected->y, 1e-9);
  }
}

TEST(PlanFrame, FitsTheBoxToScaleAndItsPlanviewInvertsTheProjection) {
  // A box wider than tall at 31 degrees north, fitted into a portrait frame.
  const PlanFrame f = PlanFrame::fit(40, 190, 1360, 1520, 31.10, 121.70, 31.20, 121.90, 0.1);
  // Same ground distance per pixel both ways.
  const double metresPerPxNs = f.metresPerPixel();
  const double metresPerPxEw = 6371008.8 * M_PI / 180 * std::cos((f.south + f.north) / 2 * M_PI / 180) / f.pixelsPerDegreeLng();
  EXPECT_NEAR(metresPerPxNs / metresPerPxEw, 1.0, 1e-9);
  // The box fits with its margin and is centred.
  const PixelPoint sw = f.project(31.10, 121.70), ne = f.project(31.20, 121.90);
  EXPECT_GE(sw.x, 40 + 0.1 * 1320 - 1e-6);
  EXPECT_LE(ne.x, 1360 - 0.1 * 1320 + 1e-6);
  EXPECT_NEAR((sw.x + ne.x) / 2, 700, 1e-6);
  EXPECT_NEAR((sw.y + ne.y) / 2, 855, 1e-6);
  // The served control points give back every projected position.
  const Planview p = f.planview();
  for (const auto& [lat, lng] : {std::pair{31.1, 121.7}, {31.15, 121.8}, {31.2, 121.9}}) {
    const PixelPoint drawn = f.project(lat, lng);
    const auto read = chartPixelFor(lat, lng, p);
    ASSERT_TRUE(read);
    EXPECT_NEAR(read->x, drawn.x, 1e-6);
    EXPECT_NEAR(read->y, drawn.y, 1e-6);
  }
  EXPECT_GT(p.y1, p.y2);
  EXPECT_GT(p.x2, p.x1);
  EXPECT_LT(p.lat1, p.lat2);
}

}  // namespace
}  // namespace vireo::charts
