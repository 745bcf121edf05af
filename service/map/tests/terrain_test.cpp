/*
 * Checks the terrain side of the shared map service: the Terrarium RGB height encoding, the height
 * range of terrain tiles at sea and over hills, spot heights and land or sea at known points, tile
 * repeatability and size with off-grid addresses refused, and imagery colour at sea and on land.
 * The local helpers find the tile holding a position and decode a PNG tile into its lowest and
 * highest height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "nav_fixture.hpp"
#include "png.hpp"
#include "raster.hpp"

namespace vireo::map {
namespace {

using testing::sharedService;

// The tile holding a point: normalised mercator scaled by 2^z and truncated, so lon 125.5 at z 9
// gives 305.5 / 360 * 512 ≈ 434.5, giving x 434.
TileId tileAt(double lon, double lat, int z) {
  const double n = std::ldexp(1.0, z);
  return {z, static_cast<int>(mercX(lon) * n), static_cast<int>(mercY(lat) * n)};
}

std::pair<double, double> heightRange(const std::string& png) {
  const Image img = decodePng(png);
  // Pixels are read as packed RGB triples; the first pixel replaces both sentinels, and an image
  // with no pixels returns them unchanged.
  double lo = 1e9, hi = -1e9;
  for (std::size_t i = 0; i < img.pixels.size(); i += 3) {
    const double h = decodeTerrarium(img.pixels[i], img.pixels[i + 1], img.pixels[i + 2]);
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
  return {lo, hi};
}

TEST(Terrarium, EncodesMetresExactlyToAFractionOfAMetre) {
  struct Case {
    double metres;
    unsigned r, g, b;
  };
  // Rows follow Terrarium's height = R·256 + G + B/256 − 32768: −100.5 m shifts to 32667.5, giving
  // R 127 (32512), G 155 and B 0.5·256 = 128.
  const Case cases[] = {{0, 128, 0, 0}, {-100.5, 127, 155, 128}, {8848.25, 162, 144, 64}, {-10994, 85, 14, 0}};
  for (const auto& c : cases) {
    unsigned char rgb[3];
    encodeTerrarium(c.metres, rgb);
    EXPECT_EQ(rgb[0], c.r) << c.metres;
    EXPECT_EQ(rgb[1], c.g) << c.metres;
    EXPECT_EQ(rgb[2], c.b) << c.metres;
    // The tolerance is one step of the blue channel.
    EXPECT_NEAR(decodeTerrarium(rgb[0], rgb[1], rgb[2]), c.metres, 1.0 / 256) << c.metres;
  }
}

TEST(TerrainTiles, SeaFloorIsBelowZeroAndTheDemoMountainsRiseToTheirHeights) {
  auto& service = sharedService();
  // Open sea east of the delta and the hills north-west of the capital, at the zoom the
  // terrain-hazard reader uses.
  const auto sea = service.terrariumTile(tileAt(125.5, 29.5, 9));
  ASSERT_TRUE(sea);
  const auto [seaLo, seaHi] = heightRange(**sea);
  EXPECT_LT(seaHi, 0);
  EXPECT_GT(seaLo, -6000);

  const auto hills = service.terrariumTile(tileAt(115.55, 40.35, 9));
  ASSERT_TRUE(hills);
  const auto [hillLo, hillHi] = heightRange(**hills);
  EXPECT_GT(hillHi, 1400);
  EXPECT_LT(hillHi, 2700);
  EXPECT_GT(hillLo, 0);
}

TEST(TerrainTiles, DemoAirportsSitAtTheirPublishedElevations) {
  const auto& model = sharedService().elevation();
  // Elevations are given in feet and converted at 0.3048 m per foot.
  EXPECT_NEAR(model.heightAt(121.8052, 31.1434), 13 * 0.3048, 0.01);   // ZSPD
  EXPECT_NEAR(model.heightAt(116.5846, 40.0801), 116 * 0.3048, 0.01);  // ZBAA
}

TEST(TerrainTiles, LandAndSeaFollowTheCoastline) {
  const auto& model = sharedService().elevation();
  struct Case {
    const char* where;
    double lon, lat;
    bool land;
  };
  const Case cases[] = {{"Beijing", 116.4, 39.9, true}, {"Sahara", 10, 25, true}, {"Pacific", -150, 20, false},
                        {"Yellow Sea", 123.5, 35.5, false}, {"Mediterranean", 18, 35, false}};
  for (const auto& c : cases) EXPECT_EQ(model.heightAt(c.lon, c.lat) > 0, c.land) << c.where;
}

TEST(TerrainTiles, AreDeterministicAndSizedForTheirSource) {
  auto& service = sharedService();
  const TileId tile{6, 53, 25};
  const std::string first = renderTerrariumTile(service.elevation(), tile, 256);
  EXPECT_EQ(first, renderTerrariumTile(service.elevation(), tile, 256));
  const auto dem = service.demTile(tile);
  ASSERT_TRUE(dem);
  // A DEM tile comes out 512 pixels wide although the Terrarium tile above was rendered at 256;
  // the service refuses zoom 13, and x 512 is one past the last column of the 512-wide grid at
  // zoom 9.
  EXPECT_EQ(decodePng(**dem).width, 512);
  EXPECT_FALSE(service.demTile({13, 0, 0}));
  EXPECT_FALSE(service.terrariumTile({9, 512, 0}));
}

TEST(ImageryTiles, ShowWaterBlueAndLandNot) {
  auto& service = sharedService();
  auto pixelAt = [&](double lon, double lat) {
    const int z = 8;
    const TileId t = tileAt(lon, lat, z);
    const Image img = decodePng(**service.imageryTile(t));
    const double n = std::ldexp(1.0, z);
    // The point's fraction within its tile, scaled to 256 pixels and clamped so edge rounding
    // stays inside; the index assumes 256 RGB pixels per row.
    const int px = std::clamp(static_cast<int>((mercX(lon) * n - t.x) * 256), 0, 255);
    const int py = std::clamp(static_cast<int>((mercY(lat) * n - t.y) * 256), 0, 255);
    const auto* p = &img.pixels[static_cast<std::size_t>((py * 256 + px) * 3)];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  const auto sea = pixelAt(124.5, 30.0);
  const auto land = pixelAt(116.4, 39.9);
  EXPECT_GT(sea[2], sea[0]);
  EXPECT_LT(land[2], land[1]);
}

}  // namespace
}  // namespace vireo::map
