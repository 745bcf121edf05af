#include <gtest/gtest.h>

#include "hydro.hpp"
#include "map_service.hpp"

namespace vireo::map {
namespace {

const HydroLayer& intermediate() {
  static const HydroLayer layer = readGshhg(defaultMapSettings().gshhgDir, 'i');
  return layer;
}

TEST(Hydro, LakesCutByTheDataBinsAreJoinedBackIntoClosedRings) {
  const auto& lakes = intermediate().lakes;
  ASSERT_FALSE(lakes.empty());
  for (const auto& lake : lakes) {
    const auto& ring = lake.polygon.rings.front();
    ASSERT_GE(ring.size(), 4u);
    EXPECT_NEAR(ring.front().lon, ring.back().lon, 1e-4);
    EXPECT_NEAR(ring.front().lat, ring.back().lat, 1e-4);
  }
  // Lakes Superior, Michigan and Huron (one water body here) straddle the bin edges at 90 and
  // 80 degrees west; they must come back as one ring.
  const auto greatLakes = std::find_if(lakes.begin(), lakes.end(), [](const Lake& l) {
    return l.polygon.box.west < -91 && l.polygon.box.east > -80 && l.polygon.box.south > 41 && l.polygon.box.north < 50;
  });
  ASSERT_NE(greatLakes, lakes.end());
  EXPECT_GT(greatLakes->areaKm2, 200'000);
}

TEST(Hydro, RiversLieWhereTheyShould) {
  // Some major river segment passes within half a degree of Wuhan on the Yangtze.
  bool yangtze = false;
  for (const auto& r : intermediate().rivers)
    if (r.level == 1)
      for (const auto& p : r.line.points) yangtze |= std::abs(p.lon - 114.3) < 0.5 && std::abs(p.lat - 30.6) < 0.5;
  EXPECT_TRUE(yangtze);
}

TEST(Hydro, RiverLevelsAppearByZoom) {
  EXPECT_LE(riverMinZoom(1), 3);
  EXPECT_GT(riverMinZoom(4), riverMinZoom(1));
  EXPECT_GT(riverMinZoom(11), 20);
  EXPECT_STREQ(riverClass(0), "river");
  EXPECT_STREQ(riverClass(4), "stream");
  EXPECT_STREQ(riverClass(8), "canal");
}

TEST(Hydro, AMissingDataDirectoryIsNamedInTheError) {
  try {
    readGshhg("/nonexistent-gshhg", 'l');
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent-gshhg/binned_river_l.nc"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace vireo::map
