/*
 * Decodes vector tiles from the shared service and checks their layers and properties: airport
 * symbols and thinning by zoom, airway attributes, the zooms at which enroute and terminal navaids
 * appear, runway polygons and centrelines, airspace labels and grid MORA values, basemap water,
 * borders, places, rivers and lakes, and the refusal of unknown sets and bad addresses. The
 * helpers fetch and decode a tile, find a layer by name and a feature by a text property, and
 * return null or marker strings instead of failing, so each test asserts where it matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "mvt.hpp"
#include "nav_fixture.hpp"

namespace vireo::map {
namespace {

using testing::sharedService;

TileId tileAt(double lon, double lat, int z) {
  const double n = std::ldexp(1.0, z);
  return {z, static_cast<int>(mercX(lon) * n), static_cast<int>(mercY(lat) * n)};
}

// A missing tile records a failure but returns no layers, so the caller's layer lookup yields null
// and its ASSERT stops the test.
std::vector<DecodedLayer> tile(const std::string& set, const TileId& t) {
  const auto blob = sharedService().vectorTile(set, t);
  EXPECT_TRUE(blob) << set;
  return blob ? decodeTile(**blob) : std::vector<DecodedLayer>{};
}

const DecodedLayer* layer(const std::vector<DecodedLayer>& layers, const std::string& name) {
  for (const auto& l : layers)
    if (l.name == name) return &l;
  return nullptr;
}

// Marker strings stand in for an absent key or a non-text value, so a failed comparison names the
// cause instead of matching by accident.
std::string text(const DecodedFeature& f, const std::string& key) {
  const auto it = f.props.find(key);
  if (it == f.props.end()) return "<none>";
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : "<not text>";
}

// Takes a possibly null layer so lookups can chain straight off layer(); returns the first match.
const DecodedFeature* byProp(const DecodedLayer* l, const std::string& key, const std::string& value) {
  if (!l) return nullptr;
  for (const auto& f : l->features)
    if (text(f, key) == value) return &f;
  return nullptr;
}

// The named feature's text property, or a marker when the feature is missing.
std::string propOf(const DecodedLayer* l, const std::string& ident, const std::string& key) {
  const auto* f = byProp(l, "ident", ident);
  return f ? text(*f, key) : "<no " + ident + ">";
}

TEST(EnrouteTiles, CarryAirportsWithTheirSymbolKeys) {
  const auto layers = tile("enroute", tileAt(121.8052, 31.1434, 7));
  const auto* airports = layer(layers, "airports");
  ASSERT_NE(airports, nullptr);
  const struct {
    const char* ident;
    const char* icon;
  } cases[] = {{"ZSPD", "airport.hard_ifr"}, {"ZSSS", "airport.hard_ifr"}, {"ZSXX", "airport.soft"}, {"ZSWW", "airport.water"}};
  for (const auto& c : cases) {
    const auto* f = byProp(airports, "ident", c.ident);
    ASSERT_NE(f, nullptr) << c.ident;
    EXPECT_EQ(text(*f, "icon-type"), c.icon) << c.ident;
  }
  // Small fields drop out at smaller scales; the big airports stay.
  const auto farTile = tile("enroute", tileAt(121.8052, 31.1434, 6));
  const auto* far = layer(farTile, "airports");
  ASSERT_NE(far, nullptr);
  EXPECT_NE(byProp(far, "ident", "ZSPD"), nullptr);
  EXPECT_EQ(byProp(far, "ident", "ZSXX"), nullptr);
}

TEST(EnrouteTiles, CarryAirwayBandsLineTypesAndDirections) {
  const auto layers = tile("enroute", tileAt(121.7, 31.5, 8));
  const auto* airways = layer(layers, "airways");
  ASSERT_NE(airways, nullptr);
  const struct {
    const char* ident;
    const char* level;
    const char* lineType;
    bool oneway;
  } cases[] = {{"A593", "airway.low", "airway.oceanic", false},
               {"Y1", "airway.high", "airway.rnav", true},
               {"W4", "airway.both", "airway.conventional", false}};
  for (const auto& c : cases) {
    const auto* f = byProp(airways, "ident", c.ident);
    ASSERT_NE(f, nullptr) << c.ident;
    // Type 2 is a line string in vector tile geometry.
    EXPECT_EQ(f->type, 2);
    EXPECT_EQ(text(*f, "flight_level"), c.level) << c.ident;
    EXPECT_EQ(text(*f, "line-type"), c.lineType) << c.ident;
    // props.at throws when oneway is missing and std::get throws when it is not a bool.
    EXPECT_EQ(std::get<bool>(f->props.at("oneway")), c.oneway) << c.ident;
  }
}

TEST(EnrouteTiles, SplitWaypointsAndBeaconsIntoEnrouteAndTerminal) {
  const auto enroute = tile("enroute", tileAt(121.8, 31.1, 7));
  const auto* waypoints = layer(enroute, "waypoints");
  ASSERT_NE(waypoints, nullptr);
  EXPECT_EQ(propOf(waypoints, "ANDIN", "area"), "enroute");  // on an airway
  EXPECT_EQ(propOf(waypoints, "ANDIN", "icon-type"), "waypoint.conventional");
  EXPECT_EQ(byProp(waypoints, "ident", "PD411"), nullptr);  // terminal fixes wait for zoom 9
  // 3122E has four digits, which is what makes the generator mark a waypoint as coordinate-like.
  const auto* coordlike = byProp(waypoints, "ident", "3122E");
  ASSERT_NE(coordlike, nullptr);
  EXPECT_TRUE(std::get<bool>(coordlike->props.at("coordlike")));
  // NDBs appear from zoom 6 and VORs from 5, so zoom 7 carries both.
  EXPECT_EQ(propOf(layer(enroute, "ndbs"), "OJ", "area"), "enroute");
  EXPECT_EQ(propOf(layer(enroute, "vors"), "SHA", "icon-type"), "vor.only");

  // Zoom 9 is where terminal waypoints appear; terminal NDBs already show from 8.
  const auto terminal = tile("enroute", tileAt(121.85, 31.1, 9));
  EXPECT_EQ(propOf(layer(terminal, "waypoints"), "PD411", "area"), "terminal");
  EXPECT_EQ(propOf(layer(terminal, "waypoints"), "PD411", "icon-type"), "waypoint.rnav");
  EXPECT_EQ(propOf(layer(terminal, "ndbs"), "PD", "area"), "terminal");
  EXPECT_EQ(propOf(layer(terminal, "vors"), "PDN", "icon-type"), "vor.dme");
}

TEST(AmmTiles, DrawEveryRunwayWithCoordinatesAsPolygonAndCentreline) {
  const auto layers = tile("amm", tileAt(121.8052, 31.1434, 12));
  const auto* runways = layer(layers, "runway");
  const auto* centrelines = layer(layers, "runway_centerline");
  ASSERT_NE(runways, nullptr);
  ASSERT_NE(centrelines, nullptr);
  std::set<std::string> refs;
  for (const auto& f : runways->features) {
    // Type 3 is a polygon.
    EXPECT_EQ(f.type, 3);
    EXPECT_EQ(text(f, "airport"), "ZSPD");
    refs.insert(text(f, "ref"));
  }
  // 17L/35R from both thresholds; 16R from its threshold, bearing and length alone.
  EXPECT_EQ(refs, (std::set<std::string>{"17L/35R", "16R"}));
  // One centreline per drawn runway, matching the two refs.
  EXPECT_EQ(centrelines->features.size(), 2u);
  ASSERT_NE(layer(layers, "airport_area"), nullptr);
}

TEST(AirspaceTiles, CarryDemoAirspaceFirsAndGridMora) {
  // Zoom 6 is above the zoom 5 at which grid MORA cells start.
  const auto layers = tile("airspace", tileAt(116.6, 40.0, 6));
  const auto* labels = layer(layers, "airspace_label");
  ASSERT_NE(labels, nullptr);
  const auto* tma = byProp(labels, "name", "BEIJING TMA");
  ASSERT_NE(tma, nullptr);
  EXPECT_EQ(text(*tma, "kind"), "controlled");
  const auto* areas = layer(layers, "airspace");
  ASSERT_NE(areas, nullptr);
  EXPECT_NE(byProp(areas, "kind", "fir"), nullptr);
  EXPECT_NE(byProp(areas, "kind", "restrictive"), nullptr);
  const auto* mora = layer(layers, "grid_mora");
  ASSERT_NE(mora, nullptr);
  EXPECT_FALSE(mora->features.empty());
}

TEST(GridMora, ClearsTheHighestTerrainOfTheCell) {
  const auto& model = sharedService().elevation();
  // The cell of the hills north-west of the capital and a cell of the delta plain.
  const struct {
    int lon, lat;
  } cells[] = {{115, 40}, {121, 31}};
  for (const auto& c : cells) {
    // Highest terrain of the one-degree cell in feet; the bounds mirror gridMoraHundredsFt, which
    // adds 1000 ft, or 2000 ft above 5000 ft, and rounds up to the next hundred, so the result
    // stays under 2100 ft above the peak.
    const double highestFt = model.maxHeightIn({double(c.lon), double(c.lat), c.lon + 1.0, c.lat + 1.0}, 24) / 0.3048;
    const int mora = gridMoraHundredsFt(model, c.lon, c.lat);
    EXPECT_GE(mora * 100, highestFt + 1000) << c.lon << "," << c.lat;
    EXPECT_LT(mora * 100, highestFt + 2100) << c.lon << "," << c.lat;
  }
  // In hundreds of feet: above 6000 ft for the hills, at most 2000 ft for the plain.
  EXPECT_GT(gridMoraHundredsFt(model, 115, 40), 60);
  EXPECT_LE(gridMoraHundredsFt(model, 121, 31), 20);
}

TEST(BasemapTiles, CutLandOutOfTheWater) {
  // Mid-ocean: one water ring and nothing cut out of it.
  const auto oceanTile = tile("basemap", tileAt(-150, 20, 6));
  const auto* ocean = layer(oceanTile, "water");
  ASSERT_NE(ocean, nullptr);
  // The generator's sea polygon is the buffered tile square with each land ring appended, so with
  // no land in reach it has exactly one ring.
  ASSERT_EQ(ocean->features.size(), 1u);
  EXPECT_EQ(ocean->features[0].parts.size(), 1u);
  // Deep inland: no sea, lakes at most.
  EXPECT_EQ(byProp(layer(tile("basemap", tileAt(90, 45, 6)), "water"), "class", "ocean"), nullptr);
  // The coast: water with land holes.
  const auto coastTile = tile("basemap", tileAt(121.8, 31.2, 6));
  const auto* coast = layer(coastTile, "water");
  ASSERT_NE(coast, nullptr);
  // More than one ring means land outlines were cut out of the sea square.
  EXPECT_GT(coast->features[0].parts.size(), 1u);
  // Country borders from zoom 2.
  const auto borderTile = tile("basemap", tileAt(110, 42, 4));
  const auto* borders = layer(borderTile, "boundary");
  ASSERT_NE(borders, nullptr);
  EXPECT_FALSE(borders->features.empty());
}

// −1 for a missing or non-integer value, so the population check fails for it.
std::int64_t intProp(const DecodedFeature& f, const std::string& key) {
  const auto it = f.props.find(key);
  const auto* v = it == f.props.end() ? nullptr : std::get_if<std::int64_t>(&it->second);
  return v ? *v : -1;
}

TEST(BasemapTiles, PlaceLabelsThinOutByPopulationAsTheMapZoomsOut) {
  const struct {
    int z;
    const char* present;
    const char* absentClass;  // no place of this class at this zoom
  } cases[] = {{5, "Shanghai", "village"}, {8, "Shanghai", "village"}, {11, nullptr, nullptr}};
  for (const auto& c : cases) {
    const auto layers = tile("basemap", tileAt(121.47, 31.23, c.z));
    const auto* places = layer(layers, "place");
    ASSERT_NE(places, nullptr) << c.z;
    for (const auto& f : places->features) {
      // Every place must meet the zoom's population floor, the same floor the generator passes to
      // its place query.
      EXPECT_GE(intProp(f, "population"), std::int64_t{minPopulationAt(c.z)}) << c.z << " " << text(f, "name");
      EXPECT_GT(intProp(f, "rank"), 0);
      if (c.absentClass) {
        EXPECT_NE(text(f, "class"), c.absentClass) << c.z << " " << text(f, "name");
      }
    }
    if (c.present) {
      const auto* city = byProp(places, "name", c.present);
      ASSERT_NE(city, nullptr) << c.z;
      EXPECT_EQ(text(*city, "class"), "city");
      EXPECT_LT(intProp(*city, "rank"), 100);
    }
  }
}

TEST(BasemapTiles, RiversAndLakesByZoom) {
  // The Yangtze at Wuhan and Poyang Lake to its east.
  const auto z6 = tile("basemap", tileAt(115.0, 30.0, 6));
  const auto* rivers = layer(z6, "waterway");
  ASSERT_NE(rivers, nullptr);
  EXPECT_NE(byProp(rivers, "class", "river"), nullptr);
  EXPECT_EQ(byProp(rivers, "class", "stream"), nullptr);  // small streams wait for closer zooms
  const auto* water = layer(z6, "water");
  ASSERT_NE(water, nullptr);
  EXPECT_NE(byProp(water, "class", "lake"), nullptr);
  // Closer in, the smaller waters join.
  const auto closer = tile("basemap", tileAt(116.3, 29.1, 9));
  EXPECT_NE(byProp(layer(closer, "waterway"), "class", "stream"), nullptr);
}

TEST(VectorTiles, RefuseUnknownSetsAndAddressesOutsideTheirRange) {
  auto& service = sharedService();
  const struct {
    const char* set;
    TileId tile;
  } cases[] = {{"roads", {5, 0, 0}},    {"basemap", {13, 0, 0}}, {"enroute", {1, 0, 0}}, {"amm", {8, 0, 0}},
               {"enroute", {5, 32, 0}}, {"enroute", {5, 0, -1}}, {"airspace", {-1, 0, 0}}};
  for (const auto& c : cases)
    EXPECT_FALSE(service.vectorTile(c.set, c.tile)) << c.set << " " << c.tile.z << "/" << c.tile.x << "/" << c.tile.y;
}

}  // namespace
}  // namespace vireo::map
