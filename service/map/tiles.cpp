/*
 * Builds encoded vector tiles for four layer sets from shared source data. generate checks the set
 * name and zoom range from layerSets and dispatches to basemap, enroute, airspace or amm; each
 * builder picks source features whose boxes meet the tile's box plus a margin, projects them into
 * the tile's 4096-unit space with TileProjection, tags them with properties and encodes its layers
 * in a fixed order. Grid MORA values are computed from the elevation model once per one-degree
 * cell and kept in a map shared by all calls under moraMutex_.
 */
#include "tiles.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "mvt.hpp"

namespace vireo::map {
namespace {

// Margin in degrees around the tile box when selecting basemap and airspace features, so shapes
// crossing the edge are still drawn.
constexpr double kBufferDeg = 0.02;

std::vector<Point> project(const TileProjection& tp, const std::vector<LonLat>& pts) {
  std::vector<Point> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back({tp.px(p.lon), tp.py(p.lat)});
  return out;
}

Point project(const TileProjection& tp, LonLat p) { return {tp.px(p.lon), tp.py(p.lat)}; }

GeoBox queryBox(const TileId& tile) {
  // Symbols near a tile edge are drawn by the neighbour too; a margin keeps them whole.
  const GeoBox b = tileBounds(tile);
  // 10% of the tile's width in longitude: 36° at zoom 0, about 0.07° at zoom 9.
  const double margin = (b.east - b.west) * 0.1;
  return b.expanded(margin);
}

// Coordinate-like waypoint names such as 4030N or 40N130E.
bool coordLike(const std::string& ident) {
  // Counts digits anywhere in the name: 4030N and 40N130E reach four, ANDIN has none.
  int digits = 0;
  for (char c : ident) digits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
  return digits >= 4;
}

// A closed five-point rectangle of the runway's width around the segment between thresholds a and
// b, or empty when they coincide.
std::vector<LonLat> runwayOutline(const RunwayFeature& r) {
  const double k = std::numbers::pi / 180;
  const double coslat = std::cos(r.a.lat * k);
  // Work in a local metric frame around the first threshold.
  const double ex = (r.b.lon - r.a.lon) * coslat, ey = r.b.lat - r.a.lat;
  const double len = std::hypot(ex, ey);
  if (len == 0) return {};
  const double halfWidthDeg = r.widthFt * 0.3048 / 2 / 111320.0;
  const double nx = -ey / len * halfWidthDeg, ny = ex / len * halfWidthDeg;
  auto at = [&](LonLat p, double sx, double sy) { return LonLat{p.lon + sx / coslat, p.lat + sy}; };
  return {at(r.a, nx, ny), at(r.b, nx, ny), at(r.b, -nx, -ny), at(r.a, -nx, -ny), at(r.a, nx, ny)};
}

// steps + 1 points, the last at angle 2π repeating the first so the ring closes; metres become
// degrees at 111320 m per degree, divided by cos(lat) for longitude.
std::vector<LonLat> circleAround(LonLat c, double radiusM, int steps) {
  std::vector<LonLat> ring;
  const double k = std::numbers::pi / 180;
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * std::numbers::pi * i / steps;
    ring.push_back({c.lon + radiusM * std::sin(a) / (111320.0 * std::cos(c.lat * k)), c.lat + radiusM * std::cos(a) / 111320.0});
  }
  return ring;
}

// minZoom is the first zoom showing the label; labels from zoom 1 are classed ocean, later ones
// sea.
struct SeaLabel {
  const char* name;
  LonLat pos;
  int minZoom;
};
const SeaLabel kSeaLabels[] = {
    {"Pacific Ocean", {165, 20}, 1},       {"Atlantic Ocean", {-35, 25}, 1},  {"Indian Ocean", {78, -20}, 1},
    {"Arctic Ocean", {0, 84}, 1},          {"Southern Ocean", {60, -62}, 1},  {"Yellow Sea", {123.5, 35.5}, 4},
    {"East China Sea", {125.5, 29.0}, 4}, {"Bohai Sea", {119.8, 38.8}, 5},   {"South China Sea", {114, 15}, 3},
    {"Sea of Japan", {134, 40}, 3},        {"Philippine Sea", {132, 22}, 3},  {"Mediterranean Sea", {18, 35}, 3},
};

// Small lakes appear as the map zooms in.
double lakeMinAreaKm2(int zoom) { return zoom < 5 ? 500 : zoom < 7 ? 50 : 0; }

const char* placeClass(const Place& p) {
  // The PPLC feature code makes a city whatever the population, and placeLayer marks the same code
  // as capital.
  if (p.population >= 100'000 || p.featureCode == "PPLC") return "city";
  if (p.population >= 10'000) return "town";
  return "village";
}

}  // namespace

const std::vector<LayerSet>& layerSets() {
  // Min and max zooms are inclusive: generate rejects z below the first and above the second.
  static const std::vector<LayerSet> sets = {
      {"basemap", 0, 12}, {"enroute", 2, 14}, {"airspace", 2, 12}, {"amm", 9, 15}};
  return sets;
}

const LayerSet* findLayerSet(const std::string& name) {
  for (const auto& s : layerSets())
    if (s.name == name) return &s;
  return nullptr;
}

int gridMoraHundredsFt(const ElevationModel& model, int lonDeg, int latDeg) {
  // Highest sampled height in the one-degree cell with below-zero heights raised to 0, in feet;
  // the result is hundreds of feet rounded up. A 1500 m peak is 4921.3 ft, plus 1000 is 5921.3,
  // giving 60; a 2000 m peak is 6561.7 ft, plus 2000 gives 86.
  const double maxFt = std::max(0.0, model.maxHeightIn({double(lonDeg), double(latDeg), lonDeg + 1.0, latDeg + 1.0}, 24)) / 0.3048;
  const double clearance = maxFt > 5000 ? 2000 : 1000;
  return static_cast<int>(std::ceil((maxFt + clearance) / 100.0));
}

// The lock is released while computing, so other cells are not held up; two threads may compute
// the same cell and the later write replaces the earlier.
int TileGenerator::moraFor(int lonDeg, int latDeg) const {
  {
    std::lock_guard lock(moraMutex_);
    if (auto it = mora_.find({lonDeg, latDeg}); it != mora_.end()) return it->second;
  }
  const int value = gridMoraHundredsFt(src_.elevation, lonDeg, latDeg);
  std::lock_guard lock(moraMutex_);
  mora_[{lonDeg, latDeg}] = value;
  return value;
}

std::optional<std::string> TileGenerator::generate(const std::string& set, const TileId& tile) const {
  const LayerSet* ls = findLayerSet(set);
  // Unknown sets, off-grid addresses and zooms outside the set's range give nullopt; since
  // findLayerSet admits only four names, the fall-through reaches amm only for amm.
  if (!ls || !isValidTile(tile, ls->maxZoom) || tile.z < ls->minZoom) return std::nullopt;
  if (set == "basemap") return basemap(tile);
  if (set == "enroute") return enroute(tile);
  if (set == "airspace") return airspace(tile);
  return amm(tile);
}

std::string TileGenerator::basemap(const TileId& tile) const {
  const TileProjection tp{tile};
  const GeoBox box = tileBounds(tile).expanded(kBufferDeg);
  MvtLayer water("water"), boundary("boundary"), landcover("landcover"), waterName("water_name");
  MvtLayer waterway = waterwayLayer(tile), place = placeLayer(tile);
  // Water is the tile square with the land cut out of it; lakes inside land are water again.
  Polygon sea{{{-64, -64}, {4160, -64}, {4160, 4160}, {-64, 4160}, {-64, -64}}};
  std::vector<Polygon> lakes;
  std::vector<Polygon> ice;
  // The sea starts as the tile square widened by 64 units on each side; 4224 is that square's
  // side. Each land outer ring is clipped to it and appended to the sea as a hole, unless a ring
  // covers 99.99% of the square, which clears the sea for good since later rings are only added
  // while it is non-empty.
  for (const auto& poly : src_.world.landFor(tile.z)) {
    if (!poly.box.intersects(box)) continue;
    Ring outer = clipRing(project(tp, poly.rings.front()), -64, 4160);
    if (outer.size() < 3) continue;
    if (std::fabs(signedArea(outer)) >= 4224.0 * 4224.0 * 0.9999) {
      sea.clear();  // the tile lies wholly inside this land mass
    } else if (!sea.empty()) {
      sea.push_back(outer);
    }
    // Inner rings of land polygons become separate water polygons, projected without clipping.
    for (std::size_t r = 1; r < poly.rings.size(); ++r) lakes.push_back({project(tp, poly.rings[r])});
    // Ice is land whose box lies wholly south of 60°S, or inside 75°W to 10°W and north of 59°N.
    if (poly.box.north < -60 || (poly.box.west > -75 && poly.box.east < -10 && poly.box.south > 59))
      ice.push_back({project(tp, poly.rings.front())});
  }
  std::vector<Polygon> waterPolys;
  if (!sea.empty()) waterPolys.push_back(sea);
  waterPolys.insert(waterPolys.end(), lakes.begin(), lakes.end());
  water.addPolygons(waterPolys, {{"class", std::string("ocean")}});
  const HydroLayer& hydro = src_.hydro.forZoom(tile.z);
  std::vector<Polygon> inland;
  const double minLakeKm2 = lakeMinAreaKm2(tile.z);
  for (const auto& lake : hydro.lakes) {
    // The first lake under the zoom's minimum ends the scan, so smaller ones after it are never
    // read.
    if (lake.areaKm2 < minLakeKm2) break;  // largest first
    if (!lake.polygon.box.intersects(box)) continue;
    Ring ring = clipRing(project(tp, lake.polygon.rings.front()), -64, 4160);
    if (ring.size() >= 3) inland.push_back({std::move(ring)});
  }
  water.addPolygons(inland, {{"class", std::string("lake")}});
  if (!ice.empty()) landcover.addPolygons(ice, {{"class", std::string("ice")}, {"subclass", std::string("glacier")}});
  if (tile.z >= 2) {
    for (const auto& line : src_.world.countryBorders())
      if (line.box.intersects(box))
        boundary.addLine(project(tp, line.points), {{"admin_level", std::int64_t{2}}, {"maritime", std::int64_t{0}}});
  }
  for (const auto& s : kSeaLabels) {
    if (tile.z < s.minZoom) continue;
    const Point p = project(tp, s.pos);
    // Labels are placed only inside the unbuffered square, so neighbouring tiles do not both draw
    // one.
    if (p.x >= 0 && p.x < 4096 && p.y >= 0 && p.y < 4096)
      waterName.addPoint(p, {{"name", std::string(s.name)}, {"class", std::string(s.minZoom <= 1 ? "ocean" : "sea")}});
  }
  std::vector<MvtLayer> layers;
  layers.push_back(std::move(water));
  layers.push_back(std::move(landcover));
  layers.push_back(std::move(waterway));
  layers.push_back(std::move(boundary));
  layers.push_back(std::move(waterName));
  layers.push_back(std::move(place));
  return encodeTile(layers);
}

MvtLayer TileGenerator::waterwayLayer(const TileId& tile) const {
  const TileProjection tp{tile};
  const GeoBox box = tileBounds(tile).expanded(kBufferDeg);
  MvtLayer waterway("waterway");
  for (const auto& river : src_.hydro.forZoom(tile.z).rivers) {
    // Rivers are kept from their level's minimum zoom; levels 5 to 7 are tagged intermittent.
    if (tile.z < riverMinZoom(river.level) || !river.line.box.intersects(box)) continue;
    waterway.addLine(project(tp, river.line.points),
                     {{"class", std::string(riverClass(river.level))}, {"intermittent", std::int64_t{river.level >= 5 && river.level <= 7}}});
  }
  return waterway;
}

MvtLayer TileGenerator::placeLayer(const TileId& tile) const {
  const TileProjection tp{tile};
  MvtLayer place("place");
  // Places are queried in the bare tile bounds with the zoom's population floor.
  for (const Place* p : src_.places.query(tileBounds(tile), minPopulationAt(tile.z))) {
    place.addPoint(project(tp, p->pos), {{"name", p->name},
                                         {"class", std::string(placeClass(*p))},
                                         {"capital", std::int64_t{p->featureCode == "PPLC" ? 1 : 0}},
                                         {"population", std::int64_t{p->population}},
                                         {"rank", std::int64_t{p->rank}}});
  }
  return place;
}

std::string TileGenerator::enroute(const TileId& tile) const {
  const TileProjection tp{tile};
  const GeoBox box = queryBox(tile);
  MvtLayer airports("airports"), vors("vors"), ndbs("ndbs"), waypoints("waypoints"), airways("airways");
  for (const auto& a : src_.nav.airports(box)) {
    const bool major = a.iconType == "airport.hard_ifr" && a.longestRunwayFt >= 8000;
    const bool ifr = a.iconType == "airport.hard_ifr";
    // Below zoom 5 only major airports (hard_ifr with an 8000 ft runway) show, at zooms 5 and 6
    // any hard_ifr field, and from 7 every airport; rank follows the same tiers, 1 to 3.
    if ((tile.z < 5 && !major) || (tile.z < 7 && !ifr && !major)) continue;
    airports.addPoint(project(tp, a.pos), {{"icon-type", a.iconType},
                                           {"ident", a.ident},
                                           {"name", a.name},
                                           {"elevation", std::int64_t(std::lround(a.elevationFt))},
                                           {"rank", std::int64_t(major ? 1 : ifr ? 2 : 3)}});
  }
  // VORs from zoom 5, NDBs from 6 with terminal ones from 8, waypoints from 7 with terminal ones
  // from 9, airways from 4.
  if (tile.z >= 5) {
    for (const auto& v : src_.nav.vors(box))
      vors.addPoint(project(tp, v.pos), {{"icon-type", v.iconType}, {"ident", v.ident}, {"name", v.name},
                                         {"frequency", v.frequency}});
  }
  if (tile.z >= 6) {
    for (const auto& n : src_.nav.ndbs(box)) {
      if (n.terminal && tile.z < 8) continue;
      ndbs.addPoint(project(tp, n.pos), {{"icon-type", n.iconType}, {"ident", n.ident}, {"name", n.name},
                                         {"frequency", n.frequency}, {"area", std::string(n.terminal ? "terminal" : "enroute")}});
    }
  }
  if (tile.z >= 7) {
    for (const auto& w : src_.nav.waypoints(box)) {
      if (w.terminal && tile.z < 9) continue;
      waypoints.addPoint(project(tp, w.pos), {{"icon-type", w.iconType}, {"ident", w.ident},
                                              {"area", std::string(w.terminal ? "terminal" : "enroute")},
                                              {"coordlike", coordLike(w.ident)}});
    }
  }
  if (tile.z >= 4) {
    for (const auto& leg : src_.nav.airways(box)) {
      // One-way legs are drawn in their direction of flight so arrows point the right way.
      const LonLat from = leg.direction < 0 ? leg.to : leg.from, to = leg.direction < 0 ? leg.from : leg.to;
      airways.addLine({project(tp, from), project(tp, to)},
                      {{"ident", leg.ident}, {"flight_level", leg.flightLevel}, {"line-type", leg.lineType},
                       {"oneway", leg.direction != 0}});
    }
  }
  std::vector<MvtLayer> layers;
  for (auto* l : {&airways, &airports, &vors, &ndbs, &waypoints}) layers.push_back(std::move(*l));
  return encodeTile(layers);
}

std::string TileGenerator::airspace(const TileId& tile) const {
  const TileProjection tp{tile};
  const GeoBox box = tileBounds(tile).expanded(kBufferDeg);
  MvtLayer areas("airspace"), labels("airspace_label"), mora("grid_mora"), moraLabels("grid_mora_label");
  for (const auto& a : src_.airspaces) {
    if (!a.box.intersects(box)) continue;
    const Properties props{{"kind", a.kind}, {"type", a.type}, {"name", a.name}, {"lower", a.lower}, {"upper", a.upper}};
    areas.addPolygons({{project(tp, a.ring)}}, props);
    LonLat c{0, 0};
    // The label point is the mean of the ring's vertices, skipping the closing vertex that repeats
    // the first; a closed square of five points averages its four corners.
    for (std::size_t i = 0; i + 1 < a.ring.size(); ++i) {
      c.lon += a.ring[i].lon;
      c.lat += a.ring[i].lat;
    }
    const double n = static_cast<double>(a.ring.size() - 1);
    c = {c.lon / n, c.lat / n};
    // FIR names sit just inside the northern edge so they do not collide with the airports.
    if (a.kind == "fir") c.lat = a.box.north - (a.box.north - a.box.south) * 0.08;
    labels.addPoint(project(tp, c), props);
  }
  if (tile.z >= 5) {
    const GeoBox grid = tileBounds(tile);
    // Grid MORA starts at zoom 5, one cell per whole degree where the tile overlaps kDemoRegion;
    // floor and ceil widen the overlap to whole degrees, so a tile spanning 121.3 to 121.6 gets
    // the cell 121.
    for (int lat = static_cast<int>(std::floor(std::max(grid.south, kDemoRegion.south)));
         lat < static_cast<int>(std::ceil(std::min(grid.north, kDemoRegion.north))); ++lat) {
      for (int lon = static_cast<int>(std::floor(std::max(grid.west, kDemoRegion.west)));
           lon < static_cast<int>(std::ceil(std::min(grid.east, kDemoRegion.east))); ++lon) {
        const int value = moraFor(lon, lat);
        // The cell outline is a closed ring drawn as a line, and its label sits at the cell
        // centre.
        const std::vector<LonLat> cell{{double(lon), double(lat)}, {lon + 1.0, double(lat)}, {lon + 1.0, lat + 1.0},
                                       {double(lon), lat + 1.0}, {double(lon), double(lat)}};
        mora.addLine(project(tp, cell), {{"mora", std::int64_t{value}}});
        char text[8];
        std::snprintf(text, sizeof text, "%d", value);
        moraLabels.addPoint(project(tp, LonLat{lon + 0.5, lat + 0.5}), {{"mora", std::int64_t{value}}, {"text", std::string(text)}});
      }
    }
  }
  std::vector<MvtLayer> layers;
  for (auto* l : {&areas, &labels, &mora, &moraLabels}) layers.push_back(std::move(*l));
  return encodeTile(layers);
}

std::string TileGenerator::amm(const TileId& tile) const {
  const TileProjection tp{tile};
  const GeoBox box = queryBox(tile);
  MvtLayer area("airport_area"), runway("runway"), centreline("runway_centerline"), label("runway_label");
  // Runways come from an extra 0.05° beyond the query box, and grouping by a std::map visits
  // airports in identifier order.
  const auto runways = src_.nav.runways(box.expanded(0.05));
  std::map<std::string, std::vector<const RunwayFeature*>> byAirport;
  for (const auto& r : runways) byAirport[r.airport].push_back(&r);
  for (const auto& [ident, list] : byAirport) {
    // The aerodrome area: a rounded margin around the runway thresholds.
    LonLat c{0, 0};
    double radius = 0;
    for (const auto* r : list) {
      c.lon += (r->a.lon + r->b.lon) / 2;
      c.lat += (r->a.lat + r->b.lat) / 2;
    }
    c = {c.lon / double(list.size()), c.lat / double(list.size())};
    for (const auto* r : list)
      for (const auto& p : {r->a, r->b})
        radius = std::max(radius, std::hypot((p.lon - c.lon) * 111320.0 * std::cos(c.lat * std::numbers::pi / 180),
                                             (p.lat - c.lat) * 111320.0));
    area.addPolygons({{project(tp, circleAround(c, radius + 600, 48))}}, {{"ident", ident}});
    for (const auto* r : list) {
      const auto outline = runwayOutline(*r);
      // A runway whose thresholds coincide has no outline and is left out of all three layers.
      if (outline.empty()) continue;
      const Properties props{{"airport", r->airport}, {"ref", r->ident}, {"surface", r->surface},
                             {"class", std::string("runway")}};
      runway.addPolygons({{project(tp, outline)}}, props);
      centreline.addLine({project(tp, r->a), project(tp, r->b)}, props);
      label.addPoint(project(tp, r->a), props);
    }
  }
  std::vector<MvtLayer> layers;
  for (auto* l : {&area, &runway, &centreline, &label}) layers.push_back(std::move(*l));
  return encodeTile(layers);
}

}  // namespace vireo::map
