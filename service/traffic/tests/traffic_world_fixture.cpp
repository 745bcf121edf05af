/*
 * Builds the test World in memory: eight airports with their runways, twelve controller
 * frequencies and two airways. The three airports passed demo = true form the demo region.
 * Airports are stored in the order added, and other data refer to them by that position.
 */
#include "traffic_world_fixture.hpp"

namespace vireo::traffic::testing {

World fixtureWorld() {
  World w;
  const auto airport = [&](const char* icao, const char* name, double lat, double lon, int elevation, bool demo,
                           std::vector<Runway> runways) {
    Airport a{icao, name, lat, lon, elevation, 1, demo, std::move(runways)};
    // Demo airports are weighted 3, all others 1.
    a.weight = demo ? 3 : 1;
    w.airports.push_back(std::move(a));
  };
  airport("ZBAA", "Beijing Capital", 40.0801, 116.585, 116, true,
          {{"RW01", 40.0631, 116.5969, 355, 12467}, {"RW19", 40.0996, 116.5942, 175, 12467}});
  airport("ZSPD", "Shanghai Pudong", 31.1434, 121.805, 13, true,
          {{"RW16", 31.1603, 121.8039, 169, 13123}, {"RW34", 31.1301, 121.8106, 349, 13123}});
  airport("ZSSS", "Shanghai Hongqiao", 31.1981, 121.3343, 10, true,
          {{"RW18L", 31.2131, 121.3364, 180, 11155}, {"RW36R", 31.1842, 121.3364, 0, 11155}});
  airport("RJTT", "Tokyo Haneda", 35.5523, 139.78, 35, false, {{"RW34R", 35.5432, 139.7942, 337, 9843}});
  airport("VHHH", "Hong Kong", 22.3089, 113.915, 28, false, {{"RW07R", 22.2961, 113.8997, 73, 12467}});
  airport("NZAA", "Auckland", -37.0081, 174.792, 23, false, {{"RW23L", -36.9976, 174.8097, 232, 11926}});
  airport("NFFN", "Nadi", -17.7554, 177.443, 59, false, {{"RW02", -17.7682, 177.4382, 23, 10738}});
  airport("PHNL", "Honolulu", 21.3187, -157.922, 13, false, {{"RW08L", 21.3152, -157.9398, 80, 12300}});
  // ZBAA_CTR-style centre frequencies at two airports, and local positions.
  w.frequencies = {{0, "TWR", "BEIJING TOWER", 118.5}, {0, "GND", "BEIJING GROUND", 121.7}, {0, "APP", "BEIJING APPROACH", 119.6},
                   {1, "TWR", "PUDONG TOWER", 118.8},  {1, "APP", "SHANGHAI APPROACH", 120.3}, {1, "DEP", "PUDONG DEPARTURE", 124.35},
                   {3, "CNTR", "TOKYO CNTR", 132.3},   {3, "TWR", "TOKYO TOWER", 118.1},    {4, "ACC", "HONG KONG ACC", 127.1},
                   {5, "CNTR", "AUCKLAND CNTR", 128.1}, {6, "CNTR", "NADI CNTR", 123.4}, {7, "CNTR", "HONOLULU CNTR", 127.8}};
  // The two airways meet at TJN. The simulation test expects ZBAA to ZSPD to be routed PEK TJN
  // QDAPE PUD across both.
  w.airways = {{{"PEK", 40.0753, 116.6011}, {"TJN", 39.1, 117.3}, {"JNN", 36.6, 117.0}, {"NJL", 31.9, 118.9}, {"SHA", 31.2, 121.3}},
               {{"TJN", 39.1, 117.3}, {"QDAPE", 36.4, 120.3}, {"PUD", 31.2, 121.8}}};
  return w;
}

}  // namespace vireo::traffic::testing
