// The AIRAC calendar, controller positions and schedule, and the published sector outlines.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "airac.hpp"
#include "controllers.hpp"
#include "geo.hpp"
#include "sectors.hpp"
#include "traffic_world_fixture.hpp"

namespace vireo::traffic {
namespace {

namespace geo = service::geo;
using namespace std::chrono;

// Epoch seconds of midnight UTC on the given date: days since the epoch × 86400.
std::int64_t at(int y, unsigned m, unsigned d) { return sys_days{year{y} / m / d}.time_since_epoch().count() * 86400LL; }

// A cycle's name is the two-digit year of its effective date plus its number within that year, and
// a year can reach 14. A day before an effective date belongs to the previous cycle, and the last
// case checks the final second of a day.
TEST(Airac, CalendarAroundYearEnds) {
  const struct {
    std::int64_t when;
    const char* name;
    int number;
    const char* effective;
    const char* expiry;
  } cases[] = {
      {at(2020, 1, 2), "2001", 1, "2020-01-02", "2020-01-30"},
      {at(2020, 12, 31), "2014", 14, "2020-12-31", "2021-01-28"},
      {at(2021, 1, 27), "2014", 14, "2020-12-31", "2021-01-28"},
      {at(2021, 1, 28), "2101", 1, "2021-01-28", "2021-02-25"},
      {at(2027, 1, 20), "2613", 13, "2026-12-24", "2027-01-21"},
      {at(2027, 1, 21), "2701", 1, "2027-01-21", "2027-02-18"},
      {at(2043, 12, 31) + 86399, "4314", 14, "2043-12-31", "2044-01-28"},
  };
  for (const auto& c : cases) {
    const auto cycle = service::airacCycleAt(c.when);
    EXPECT_EQ(cycle.name, c.name);
    EXPECT_EQ(cycle.number, c.number) << c.name;
    EXPECT_EQ(service::isoDate(cycle.effectiveDay), c.effective) << c.name;
    EXPECT_EQ(service::isoDate(cycle.expiryDay()), c.expiry) << c.name;
  }
}

// At 06:00 on that date, and in both modes, the list must start with the cycle in force a year
// earlier and end at or after 2028-11-16. Cycles must follow without gaps, exactly one must be
// flagged, and `behind` flags 2611 instead of 2612.
TEST(Airac, ListRunsAYearBackToTwoAheadWithTheCurrentFlag) {
  const std::int64_t now = at(2026, 12, 16) + 6 * 3600;
  for (const bool behind : {false, true}) {
    const auto list = service::airacList(now, behind);
    ASSERT_GT(list.size(), 38u);
    EXPECT_LE(list.front()["effective_date"].get<std::string>(), "2025-12-16");
    EXPECT_GT(list.front()["expiry_date"].get<std::string>(), "2025-12-16");
    EXPECT_GE(list.back()["effective_date"].get<std::string>(), "2028-11-16");
    int flagged = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_TRUE(list[i]["cycle_number"].is_number_integer());
      if (i > 0) { EXPECT_EQ(list[i]["effective_date"], list[i - 1]["expiry_date"]); }
      if (list[i]["is_current_db_effective"] == true) {
        ++flagged;
        EXPECT_EQ(list[i]["airac_name"], behind ? "2611" : "2612");
      }
    }
    EXPECT_EQ(flagged, 1);
  }
}

TEST(Controllers, PositionsCentresAndFacilities) {
  const World world = testing::fixtureWorld();
  const auto centres = centreStations(world);
  std::vector<std::string> ids;
  for (const auto& c : centres) ids.push_back(c.id);
  // The demo centres first, then the others at their airports (equal sizes: by callsign).
  EXPECT_EQ(ids, (std::vector<std::string>{"ZBPE_CTR", "ZSHA_CTR", "NZAA_CTR", "VHHH_CTR", "PHNL_CTR", "NFFN_CTR", "RJTT_CTR"}));
  EXPECT_EQ(centres[3].name, "Hong Kong Control");
  const auto positions = controllerPositions(world, centres);
  // A null frequency means only the position's presence and facility are checked.
  const struct {
    const char* callsign;
    int facility;
    const char* frequency;
  } cases[] = {{"ZBAA_TWR", 3, "118.500"}, {"ZBAA_GND", 2, "121.700"}, {"ZBAA_APP", 0, "119.600"},
               {"ZSPD_DEP", 0, "124.350"}, {"ZSHA_CTR", 1, nullptr},    {"RJTT_CTR", 1, "132.300"}};
  for (const auto& c : cases) {
    const auto it = std::find_if(positions.begin(), positions.end(), [&](const Position& p) { return p.callsign == c.callsign; });
    ASSERT_NE(it, positions.end()) << c.callsign;
    EXPECT_EQ(it->facility, c.facility) << c.callsign;
    if (c.frequency) { EXPECT_EQ(it->frequency, c.frequency) << c.callsign; }
  }
}

TEST(Controllers, DemoPositionsStaffedOthersOnASeededSchedule) {
  const World world = testing::fixtureWorld();
  const auto positions = controllerPositions(world, centreStations(world));
  const std::int64_t now = at(2026, 12, 16) + 6 * 3600;
  std::set<std::string> seenOnline;
  // Samples every 30 minutes over three days with seed 21. The second call checks that the same
  // inputs give the same count, and every demo position must be online at every sample.
  for (std::int64_t t = now; t < now + 3 * 86400; t += 1800) {
    const auto online = onlineControllers(positions, 21, t);
    EXPECT_EQ(online.size(), onlineControllers(positions, 21, t).size());
    for (const auto& c : online) {
      seenOnline.insert(c.position->callsign);
      EXPECT_LE(c.logonTime, t);
      EXPECT_GE(c.rating, 2);
    }
    for (const auto& p : positions)
      if (p.demo) { EXPECT_TRUE(std::any_of(online.begin(), online.end(), [&](const auto& c) { return c.position == &p; })) << p.callsign; }
  }
  // Over three days the other positions come and go: some were seen, not all at every time.
  EXPECT_TRUE(seenOnline.count("RJTT_CTR") || seenOnline.count("PHNL_CTR") || seenOnline.count("NZAA_CTR"));
}

// Even-odd ray casting in the lon/lat plane. `j` trails `i` and starts at the last vertex, so the
// closing edge is counted; the ring must be non-empty because size() − 1 wraps on an empty ring.
bool contains(const nlohmann::json& ring, double lon, double lat) {
  bool in = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const double xi = ring[i][0], yi = ring[i][1], xj = ring[j][0], yj = ring[j][1];
    if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

TEST(Sectors, CentreCellsAreNearestRegionsWithinTheLimit) {
  const World world = testing::fixtureWorld();
  const auto centres = centreStations(world);
  // Every sampled vertex must lie within 400 NM and be no farther from its own station than from
  // any other, with a 0.01 NM tolerance.
  for (std::size_t i = 0; i < centres.size(); ++i) {
    for (const auto& [lon, lat] : centreCell(centres, i)) {
      const double own = geo::distanceNm(centres[i].lat, centres[i].lon, lat, lon);
      EXPECT_LE(own, kCentreLimitNm + 0.01) << centres[i].id;
      for (const auto& other : centres) { EXPECT_LE(own, geo::distanceNm(other.lat, other.lon, lat, lon) + 0.01) << centres[i].id; }
    }
  }
  // Beijing and Shanghai meet halfway.
  const auto rows = sectorRows(centres, {});
  const auto& beijing = rows[0]["geojson"]["features"][0]["geometry"];
  EXPECT_EQ(beijing["type"], "Polygon");
  EXPECT_TRUE(contains(beijing["coordinates"][0], 116.6, 37.0));
  EXPECT_FALSE(contains(beijing["coordinates"][0], 121.3, 33.0));
  EXPECT_EQ(rows[0]["geojson"]["features"][0]["properties"]["simulated"], true);
}

TEST(Sectors, SplitAtTheAntimeridian) {
  const World world = testing::fixtureWorld();
  const auto centres = centreStations(world);
  const auto rows = sectorRows(centres, {});
  for (const auto& row : rows) {
    if (row["icao"] != "NFFN_CTR") continue;
    const auto& geometry = row["geojson"]["features"][0]["geometry"];
    ASSERT_EQ(geometry["type"], "MultiPolygon");
    for (const auto& polygon : geometry["coordinates"])
      for (const auto& p : polygon[0]) { EXPECT_LE(std::abs(p[0].get<double>()), 180.0); }
    // Points just either side of 180 must each fall inside one of the two parts.
    EXPECT_TRUE(contains(geometry["coordinates"][0][0], 179.5, -17.7) || contains(geometry["coordinates"][1][0], 179.5, -17.7));
    EXPECT_TRUE(contains(geometry["coordinates"][0][0], -179.5, -17.7) || contains(geometry["coordinates"][1][0], -179.5, -17.7));
    return;
  }
  // Reached only when no row has that id.
  FAIL() << "no NFFN_CTR";
}

TEST(Sectors, ApproachRingsAndReproducibleRows) {
  const World world = testing::fixtureWorld();
  const auto centres = centreStations(world);
  const auto positions = controllerPositions(world, centres);
  const auto rows = sectorRows(centres, positions);
  // Rebuilding everything from the world must give equal rows.
  EXPECT_EQ(rows, sectorRows(centreStations(world), controllerPositions(world, centreStations(world))));
  int rings = 0;
  for (const auto& row : rows) {
    const std::string id = row["icao"];
    if (id.ends_with("_CTR")) continue;
    ++rings;
    const auto it = std::find_if(positions.begin(), positions.end(), [&](const Position& p) { return p.callsign == id; });
    ASSERT_NE(it, positions.end());
    // Every vertex of an approach or departure ring must lie on the 30 NM circle around its
    // position, within 0.05 NM.
    for (const auto& p : row["geojson"]["features"][0]["geometry"]["coordinates"][0])
      EXPECT_NEAR(geo::distanceNm(it->lat, it->lon, p[1], p[0]), kApproachRingNm, 0.05) << id;
  }
  EXPECT_EQ(rings, 3);  // ZBAA_APP, ZSPD_APP, ZSPD_DEP
}

}  // namespace
}  // namespace vireo::traffic
