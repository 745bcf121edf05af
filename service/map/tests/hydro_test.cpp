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
  // Lake Superior straddles the 90 degrees west bin edge; it must come back whole.
  const auto superior = std::find_if(lakes.begin(), lakes.end(), [](const Lake& l) {
    return l.polygon.box.west < -91 && l.polygon.box.east > -85 && l.polygon.box.south > 45 && l.polygon.box.north < 50;
  });
  ASSERT_NE(superior, lakes.end());
  EXPECT_GT(superior->areaKm2, 50'000);
}

TEST(Hydro, RiversLieWhereTheyShould) {
  // Some river segment passes within half a degree of Wuhan on the Yangtze.
  bool yangtze = false;
  for (const auto& r : intermediate().rivers)
    if (r.level <= 2)
      for (const auto& p : r.line.points) yangtze |= std::abs(p.lon - 114.3) < 0.5 && std::abs(p.lat - 30.6) < 0.5;
  EXPECT_TRUE(yangtze);
}

TEST(Hydro, RiverLevelsAppearByZoom) {
  EXPECT_LE(riverMinZoom(2), 5);
  EXPECT_GT(riverMinZoom(5), riverMinZoom(4));
  EXPECT_GT(riverMinZoom(0), 20);
  EXPECT_STREQ(riverClass(2), "river");
  EXPECT_STREQ(riverClass(7), "stream");
  EXPECT_STREQ(riverClass(10), "canal");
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
