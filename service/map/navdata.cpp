/*
 * Reads airports, runways, navaids, waypoints and airway legs for a geographic box from a
 * read-only SQLite navigation database, mapping database codes to symbol keys, and parses airspace
 * outlines from JSON. Each SqliteNavData query method locks the shared mutex, prepares a statement
 * through Query, binds the box into the common overlap clause and turns rows into feature structs.
 * Runways come from pairing opposite ends at one airport; airways come from chaining consecutive
 * route points into legs. Errors from SQLite and from the JSON parser are raised as
 * std::runtime_error.
 */
#include "navdata.hpp"

#include <sqlite3.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <stdexcept>

namespace vireo::map {
namespace {

// Owns one prepared statement for its lifetime and finalizes it on destruction. Copying is deleted
// so the statement is finalized only once.
class Query {
 public:
  Query(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("navigation query failed: ") + sqlite3_errmsg(db));
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Binds to ?1..?4 of kInBox in the order south, north, west, east, so a row matches when its
  // extent overlaps the box.
  Query& box(const GeoBox& b) {
    sqlite3_bind_double(stmt_, 1, b.south);
    sqlite3_bind_double(stmt_, 2, b.north);
    sqlite3_bind_double(stmt_, 3, b.west);
    sqlite3_bind_double(stmt_, 4, b.east);
    return *this;
  }
  Query& bind(int i, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so `s` may be a temporary that dies before
    // step().
    sqlite3_bind_text(stmt_, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // Returns true per row and false at the end; any other result code throws with the connection's
  // message.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("navigation query failed: ") + sqlite3_errmsg(sqlite3_db_handle(stmt_)));
  }
  // Resetting and clearing the bindings lets the same statement run again with new parameters, as
  // airways() does once per route.
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::string text(int i) const {
    const auto* p = sqlite3_column_text(stmt_, i);
    // A NULL column becomes an empty string rather than a null pointer dereference.
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  }
  double real(int i) const { return sqlite3_column_double(stmt_, i); }
  bool null(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The rtree tables hold points; a box query matches points inside it.
constexpr const char* kInBox = " g.max_lat >= ?1 AND g.min_lat <= ?2 AND g.max_lon >= ?3 AND g.min_lon <= ?4";

// Great-circle destination on a sphere of mean Earth radius in metres: angular distance d = metres
// / r, then the standard forward formula. Returns longitude and latitude in degrees.
LonLat destination(LonLat from, double bearingDeg, double metres) {
  const double k = std::numbers::pi / 180, r = 6371008.8;
  const double d = metres / r, th = bearingDeg * k, p1 = from.lat * k, l1 = from.lon * k;
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(th));
  const double l2 = l1 + std::atan2(std::sin(th) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  return {l2 / k, p2 / k};
}

// Opposite end of a runway: the heading number plus 18, wrapped into 1..36, with L and R swapped.
// 17L gives (17+17)%36+1 = 35, so "35R"; 36 gives (36+17)%36+1 = 18, so "18"; 9 gives "27". Other
// suffixes such as C are kept. A designator with no leading digits, or more than two, yields an
// empty string.
std::string reciprocal(const std::string& designator) {
  std::size_t digits = 0;
  while (digits < designator.size() && std::isdigit(static_cast<unsigned char>(designator[digits]))) ++digits;
  if (digits == 0 || digits > 2) return {};
  int n = std::stoi(designator.substr(0, digits));
  n = (n + 18 - 1) % 36 + 1;
  std::string suffix = designator.substr(digits);
  if (suffix == "L") suffix = "R";
  else if (suffix == "R") suffix = "L";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf + suffix;
}

}  // namespace

std::string airportIconType(const std::string& ifrCapability, const std::string& surfaceCode) {
  if (surfaceCode == "W") return "airport.water";
  if (surfaceCode == "S") return "airport.soft";
  return ifrCapability == "Y" ? "airport.hard_ifr" : "airport.hard_vfr";
}

std::string vorIconType(const std::string& navaidClass) {
  // Missing characters count as spaces, so short or empty class codes fall through to the later
  // cases. "VT" gives vortac, "VD" vor.dme, "V" vor.only, " T" tacan.
  const char a = navaidClass.size() > 0 ? navaidClass[0] : ' ';
  const char b = navaidClass.size() > 1 ? navaidClass[1] : ' ';
  if (a == 'V' && (b == 'T' || b == 'M')) return "vortac";
  if (a == 'V' && b == 'D') return "vor.dme";
  if (a == 'V') return "vor.only";
  if (b == 'T' || b == 'M') return "tacan";
  return "vor.dme";  // DME-only stations share the VOR/DME symbol
}

std::string airwayLineType(const std::string& routeType, const std::string& ident) {
  if (routeType == "O") return "airway.oceanic";
  if (routeType == "R") return "airway.rnav";
  // Designators of area-navigation routes.
  if (!ident.empty() && std::string("LMNPQTYZ").find(ident[0]) != std::string::npos) return "airway.rnav";
  return "airway.conventional";
}

std::string airwayFlightLevel(const std::string& code) {
  if (code == "H") return "airway.high";
  if (code == "L") return "airway.low";
  return "airway.both";
}

SqliteNavData::SqliteNavData(const std::filesystem::path& file) {
  // FULLMUTEX lets SQLite serialise its own use of the connection. On failure the handle may still
  // be allocated and is closed before throwing; a null handle means allocation failed.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open navigation database " + file.string() + ": " + msg);
  }
  // Waits up to 2000 ms on a locked database instead of failing straight away.
  sqlite3_busy_timeout(db_, 2000);
}

SqliteNavData::~SqliteNavData() { sqlite3_close(db_); }

std::vector<AirportFeature> SqliteNavData::airports(const GeoBox& box) const {
  std::lock_guard lock(mutex_);
  // The subquery takes the longest runway at the airport; when it has none the column is NULL and
  // real() yields 0, so longestRunwayFt is 0.
  Query q(db_, (std::string("SELECT a.airport_identifier, a.airport_name, a.airport_ref_longitude, a.airport_ref_latitude,"
                            " a.elevation, a.ifr_capability, a.longest_runway_surface_code,"
                            " (SELECT MAX(runway_length) FROM runways r WHERE r.airport_identifier = a.airport_identifier)"
                            " FROM airports a JOIN airports_geo g ON g.id = a.id WHERE") + kInBox).c_str());
  q.box(box);
  std::vector<AirportFeature> out;
  while (q.step()) {
    AirportFeature a{q.text(0), q.text(1), airportIconType(q.text(5), q.text(6)), {q.real(2), q.real(3)}, q.real(4),
                     static_cast<int>(q.real(7))};
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<RunwayFeature> SqliteNavData::runways(const GeoBox& box) const {
  std::lock_guard lock(mutex_);
  Query q(db_, (std::string("SELECT r.airport_identifier, r.runway_identifier, r.runway_longitude, r.runway_latitude,"
                            " r.runway_true_bearing, r.runway_length, r.runway_width, r.surface_code"
                            " FROM runways r JOIN airports a ON a.airport_identifier = r.airport_identifier"
                            " JOIN airports_geo g ON g.id = a.id WHERE") + kInBox +
                " AND r.runway_latitude IS NOT NULL AND r.runway_longitude IS NOT NULL ORDER BY r.airport_identifier").c_str());
  q.box(box);
  struct End {
    std::string designator;
    LonLat pos;
    double bearing;
    double lengthFt;
    double widthFt;
    std::string surface;
    bool hasBearing;
  };
  std::map<std::string, std::vector<End>> byAirport;
  while (q.step()) {
    std::string id = q.text(1);
    // Strips the "RW" prefix, so "RW17L" becomes "17L" and matches the output of reciprocal().
    if (id.rfind("RW", 0) == 0) id = id.substr(2);
    // A missing width defaults to 150 ft, and a missing bearing is recorded in hasBearing so that
    // end cannot be projected.
    byAirport[q.text(0)].push_back({id, {q.real(2), q.real(3)}, q.real(4), q.real(5), q.null(6) ? 150 : q.real(6),
                                    q.text(7), !q.null(4)});
  }
  std::vector<RunwayFeature> out;
  // std::map visits airports in identifier order. Each end is used once: either paired with an
  // unused end carrying its reciprocal designator, or drawn alone.
  for (const auto& [airport, ends] : byAirport) {
    std::set<std::size_t> used;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (used.count(i)) continue;
      used.insert(i);
      const End& e = ends[i];
      const std::string other = reciprocal(e.designator);
      std::size_t match = ends.size();
      for (std::size_t j = 0; j < ends.size(); ++j)
        if (!used.count(j) && ends[j].designator == other) match = j;
      RunwayFeature r{airport, e.designator, e.pos, e.pos, e.widthFt, e.surface};
      if (match < ends.size()) {
        used.insert(match);
        // A paired runway spans both thresholds and gets an ident such as "17L/35R".
        r.ident = e.designator + "/" + other;
        r.b = ends[match].pos;
      } else if (e.hasBearing && e.lengthFt > 0) {
        // A lone end is extended along its true bearing by its length converted from feet to
        // metres: 10,000 ft becomes 3,048 m.
        r.b = destination(e.pos, e.bearing, e.lengthFt * 0.3048);
      } else {
        // Without a partner, a bearing or a positive length there is no second point, so the end
        // is dropped.
        continue;
      }
      out.push_back(std::move(r));
    }
  }
  return out;
}

std::vector<NavaidFeature> SqliteNavData::vors(const GeoBox& box) const {
  std::lock_guard lock(mutex_);
  Query q(db_, (std::string("SELECT v.vor_identifier, v.vor_name, v.navaid_class, v.vor_longitude, v.vor_latitude,"
                            " v.vor_frequency FROM vors v JOIN vors_geo g ON g.id = v.id WHERE") + kInBox).c_str());
  q.box(box);
  std::vector<NavaidFeature> out;
  while (q.step()) {
    const std::string cls = q.text(2);
    out.push_back({q.text(0), q.text(1), vorIconType(cls), {q.real(3), q.real(4)}, q.real(5),
                   cls.size() > 2 && cls[2] == 'T'});
  }
  return out;
}

std::vector<NavaidFeature> SqliteNavData::ndbs(const GeoBox& box) const {
  std::lock_guard lock(mutex_);
  Query q(db_, (std::string("SELECT n.ndb_identifier, n.ndb_name, n.navaid_class, n.ndb_longitude, n.ndb_latitude,"
                            " n.ndb_frequency, n.range FROM ndbs n JOIN ndbs_geo g ON g.id = n.id WHERE") + kInBox).c_str());
  q.box(box);
  std::vector<NavaidFeature> out;
  while (q.step()) {
    // Low-powered beacons serve terminal areas.
    const bool terminal = q.text(2) == "L" || (!q.null(6) && q.real(6) <= 25);
    out.push_back({q.text(0), q.text(1), "navaid.ndb", {q.real(3), q.real(4)}, q.real(5), terminal});
  }
  return out;
}

std::vector<WaypointFeature> SqliteNavData::waypoints(const GeoBox& box) const {
  std::lock_guard lock(mutex_);
  // Fixes that lie on an airway are enroute; the rest serve terminal procedures.
  Query q(db_, (std::string("SELECT w.waypoint_identifier, w.waypoint_type, w.waypoint_longitude, w.waypoint_latitude,"
                            " EXISTS(SELECT 1 FROM airways r WHERE r.waypoint_identifier = w.waypoint_identifier"
                            " AND abs(r.waypoint_latitude - w.waypoint_latitude) < 0.01"
                            " AND abs(r.waypoint_longitude - w.waypoint_longitude) < 0.01)"
                            " FROM waypoints w JOIN waypoints_geo g ON g.id = w.id WHERE") + kInBox).c_str());
  q.box(box);
  std::vector<WaypointFeature> out;
  while (q.step()) {
    const std::string type = q.text(1);
    std::string icon = "waypoint.conventional";
    // V marks VFR fixes, W or C RNAV fixes; a second character E adds ".compulsory" except for
    // VFR, so "WE" gives "waypoint.rnav.compulsory".
    if (!type.empty() && type[0] == 'V') icon = "waypoint.vfr";
    else if (!type.empty() && (type[0] == 'W' || type[0] == 'C')) icon = "waypoint.rnav";
    if (icon != "waypoint.vfr" && type.size() > 1 && type[1] == 'E') icon += ".compulsory";
    // The EXISTS column is 0 when no airway passes the fix, which makes it terminal.
    out.push_back({q.text(0), icon, {q.real(2), q.real(3)}, q.real(4) == 0});
  }
  return out;
}

std::vector<AirwayLeg> SqliteNavData::airways(const GeoBox& box) const {
  std::lock_guard lock(mutex_);
  // Legs can be long: look for route points well outside the box, then draw whole routes.
  Query routes(db_, (std::string("SELECT DISTINCT a.route_identifier FROM airways a JOIN airways_geo g ON g.id = a.id WHERE") +
                     kInBox).c_str());
  // Only route identifiers are taken from the widened box; the legs themselves are filtered
  // against the original box below.
  routes.box(box.expanded(3));
  std::vector<std::string> idents;
  while (routes.step()) idents.push_back(routes.text(0));
  Query points(db_, "SELECT seqno, waypoint_longitude, waypoint_latitude, route_type, flightlevel, direction_restriction"
                    " FROM airways WHERE route_identifier = ?1 ORDER BY seqno");
  std::vector<AirwayLeg> out;
  for (const auto& ident : idents) {
    points.bind(1, ident);
    bool have = false;
    double prevSeq = 0;
    LonLat prev;
    while (points.step()) {
      const LonLat p{points.real(1), points.real(2)};
      const double seq = points.real(0);
      // A gap in the sequence numbering starts a new segment of the same designator.
      if (have && seq - prevSeq < 100) {
        const GeoBox legBox{std::min(prev.lon, p.lon), std::min(prev.lat, p.lat), std::max(prev.lon, p.lon),
                            std::max(prev.lat, p.lat)};
        // The test uses the leg's bounding box, so a leg passing through the tile with both ends
        // outside it is still kept.
        if (legBox.intersects(box)) {
          const std::string dir = points.text(5);
          out.push_back({ident, airwayFlightLevel(points.text(4)), airwayLineType(points.text(3), ident), prev, p,
                         dir == "F" ? 1 : dir == "B" ? -1 : 0});
        }
      }
      prev = p;
      prevSeq = seq;
      have = true;
    }
    points.reset();
  }
  return out;
}

std::vector<AirspaceFeature> parseAirspaces(const std::string& text) {
  std::vector<AirspaceFeature> out;
  try {
    const auto doc = nlohmann::json::parse(text);
    for (const auto& a : doc.at("airspaces")) {
      AirspaceFeature f{a.at("name").get<std::string>(), a.at("kind").get<std::string>(),
                        a.at("type").get<std::string>(), a.value("lower", ""), a.value("upper", ""), {}, {}};
      if (f.kind != "controlled" && f.kind != "restrictive" && f.kind != "fir")
        throw std::runtime_error("unknown airspace kind " + f.kind);
      // Each ring point is a [longitude, latitude] pair.
      for (const auto& p : a.at("ring")) f.ring.push_back({p.at(0).get<double>(), p.at(1).get<double>()});
      if (f.ring.size() < 3) throw std::runtime_error("airspace " + f.name + " has fewer than three points");
      // An open ring is closed by repeating its first point, so three distinct points become four.
      if (f.ring.front().lon != f.ring.back().lon || f.ring.front().lat != f.ring.back().lat) f.ring.push_back(f.ring.front());
      // Sentinels well beyond any coordinate ensure the first point sets all four edges.
      f.box = {1e9, 1e9, -1e9, -1e9};
      for (const auto& p : f.ring) {
        f.box.west = std::min(f.box.west, p.lon);
        f.box.east = std::max(f.box.east, p.lon);
        f.box.south = std::min(f.box.south, p.lat);
        f.box.north = std::max(f.box.north, p.lat);
      }
      out.push_back(std::move(f));
    }
  } catch (const nlohmann::json::exception& e) {
    // Only JSON errors are rewrapped; the runtime_errors thrown above for bad kinds or short rings
    // pass through unchanged.
    throw std::runtime_error(std::string("malformed airspace file: ") + e.what());
  }
  return out;
}

}  // namespace vireo::map
