/*
 * Loads a snapshot of the navigation database into memory and answers lookups by identifier. The
 * constructor works inside one read transaction and reads waypoints, VORs, NDBs, airways, airports
 * and procedure names in that order. Points are numbered in the order they are read, and airways
 * and the graph list refer to them by those indices. NavDataSource::current rebuilds the whole
 * snapshot when the import stamp in the meta table changes. It hands out shared pointers, so a
 * caller holding an older snapshot can go on using it.
 */
#include "navdata.hpp"

#include <algorithm>

#include "geo.hpp"

namespace vireo::dispatch {

using service::Database;
using service::Statement;
namespace geo = service::geo;

// Waypoint falls out of the switch, so a kind value outside the enumerators also yields
// "Waypoint".
const char* elementName(NavPoint::Kind kind) {
  switch (kind) {
    case NavPoint::Kind::Vor: return "VOR";
    case NavPoint::Kind::Ndb: return "NDB";
    case NavPoint::Kind::Waypoint: break;
  }
  return "Waypoint";
}

NavData::NavData(Database& db) {
  // A single read transaction keeps all the tables read below consistent with one another.
  service::Transaction snapshot(db, service::Transaction::Kind::Read);
  // add keeps byIdent_ and points_ in step: the index it records is the position the point is
  // about to take in points_.
  const auto add = [this](NavPoint p) {
    byIdent_.emplace(p.ident, static_cast<int>(points_.size()));
    points_.push_back(std::move(p));
  };
  {
    auto s = db.prepare("SELECT waypoint_identifier, waypoint_name, waypoint_type, waypoint_latitude, waypoint_longitude FROM waypoints");
    while (s.step()) add({NavPoint::Kind::Waypoint, s.getText(0), s.getText(1), s.getText(2), s.getDouble(3), s.getDouble(4)});
  }
  // Indices of the VORs and NDBs, so that those not on any airway can be appended to the graph
  // later.
  std::vector<int> navaids;
  {
    auto s = db.prepare("SELECT vor_identifier, vor_name, navaid_class, vor_latitude, vor_longitude FROM vors");
    while (s.step()) {
      navaids.push_back(static_cast<int>(points_.size()));
      add({NavPoint::Kind::Vor, s.getText(0), s.getText(1), s.getText(2), s.getDouble(3), s.getDouble(4)});
    }
  }
  {
    auto s = db.prepare("SELECT ndb_identifier, ndb_name, navaid_class, ndb_latitude, ndb_longitude FROM ndbs");
    while (s.step()) {
      navaids.push_back(static_cast<int>(points_.size()));
      add({NavPoint::Kind::Ndb, s.getText(0), s.getText(1), s.getText(2), s.getDouble(3), s.getDouble(4)});
    }
  }
  std::set<int> onAirways;
  {
    // Each airway fix is matched to the stored point of that name at the fix's position.
    auto s = db.prepare("SELECT route_identifier, waypoint_identifier, waypoint_latitude, waypoint_longitude FROM airways"
                        " ORDER BY route_identifier, seqno");
    while (s.step()) {
      // operator[] creates the airway on its first row, and the ORDER BY on seqno appends its
      // points in sequence.
      Airway& airway = airways_[s.getText(0)];
      airway.ident = s.getText(0);
      const std::string ident = s.getText(1);
      const double lat = s.getDouble(2), lon = s.getDouble(3);
      // The lookup also sees the points added for earlier airway rows, so a fix shared by several
      // airways gets a single index.
      int index = nearestNamed(ident, lat, lon);
      // A point of the same name more than 1 NM away counts as a different fix, such as a
      // duplicate identifier in another region. The fix is then appended as a new point with type
      // "airway".
      if (index < 0 || geo::distanceNm(lat, lon, points_[static_cast<std::size_t>(index)].lat,
                                       points_[static_cast<std::size_t>(index)].lon) > 1) {
        index = static_cast<int>(points_.size());
        add({NavPoint::Kind::Waypoint, ident, ident, "airway", lat, lon});
      }
      airway.points.push_back(index);
      onAirways.insert(index);
    }
  }
  // The std::set makes the airway indices ascending and free of duplicates. Navaids not on any
  // airway follow them, in reading order.
  graphPoints_.assign(onAirways.begin(), onAirways.end());
  for (int n : navaids)
    if (!onAirways.count(n)) graphPoints_.push_back(n);
  {
    auto s = db.prepare(
        "SELECT a.airport_identifier, a.airport_name, a.airport_ref_latitude, a.airport_ref_longitude, a.elevation,"
        " a.transition_altitude, a.transition_level, a.ifr_capability,"
        " (SELECT MAX(runway_length) FROM runways r WHERE r.airport_identifier = a.airport_identifier)"
        " FROM airports a");
    while (s.step()) {
      AirportInfo a;
      a.ident = s.getText(0);
      a.name = s.getText(1);
      a.lat = s.getDouble(2);
      a.lon = s.getDouble(3);
      a.elevationFt = s.isNull(4) ? 0 : s.getDouble(4);
      if (!s.isNull(5)) a.transitionAltitude = static_cast<int>(s.getInt(5));
      if (!s.isNull(6)) a.transitionLevel = static_cast<int>(s.getInt(6));
      // Only the exact text "Y" marks an airport as IFR.
      a.ifr = s.getText(7) == "Y";
      a.longestRunwayFt = s.isNull(8) ? 0 : static_cast<int>(s.getInt(8));
      // emplace does not overwrite, so for a repeated identifier the lookup finds the first
      // airport read, even though airports_ holds both.
      airportIndex_.emplace(a.ident, airports_.size());
      airports_.push_back(std::move(a));
    }
  }
  {
    // Only exact (airport, kind, identifier) triples are stored, and DISTINCT collapses the many
    // legs of each procedure into one entry.
    auto s = db.prepare("SELECT DISTINCT airport_identifier, procedure_kind, procedure_identifier FROM procedure_legs");
    while (s.step()) procedures_.emplace(s.getText(0), s.getText(1), s.getText(2));
  }
}

std::vector<int> NavData::pointsNamed(const std::string& ident) const {
  std::vector<int> out;
  const auto [first, last] = byIdent_.equal_range(ident);
  for (auto it = first; it != last; ++it) out.push_back(it->second);
  // The multimap yields equal keys in unspecified order. Sorting makes the result, and therefore
  // nearestNamed's tie-breaking, deterministic.
  std::sort(out.begin(), out.end());
  return out;
}

int NavData::nearestNamed(const std::string& ident, double lat, double lon) const {
  int best = -1;
  double bestDistance = 0;
  for (int index : pointsNamed(ident)) {
    const NavPoint& p = points_[static_cast<std::size_t>(index)];
    const double d = geo::distanceNm(lat, lon, p.lat, p.lon);
    // The strict comparison keeps the lowest index when two points are equally near; an unknown
    // identifier leaves -1.
    if (best < 0 || d < bestDistance) {
      best = index;
      bestDistance = d;
    }
  }
  return best;
}

const Airway* NavData::airway(const std::string& ident) const {
  const auto it = airways_.find(ident);
  return it == airways_.end() ? nullptr : &it->second;
}

const AirportInfo* NavData::airport(const std::string& ident) const {
  const auto it = airportIndex_.find(ident);
  // airports_ is never changed after construction, so the stored position remains valid.
  return it == airportIndex_.end() ? nullptr : &airports_[it->second];
}

bool NavData::hasProcedure(const std::string& airport, const std::string& kind, const std::string& ident) const {
  return procedures_.count({airport, kind, ident}) > 0;
}

bool NavData::isProcedure(const std::string& ident) const {
  return std::any_of(procedures_.begin(), procedures_.end(), [&](const auto& p) {
    // A linear scan over all procedures. Kind "APP" is excluded, so only non-approach procedures
    // count.
    return std::get<2>(p) == ident && std::get<1>(p) != "APP";
  });
}

std::shared_ptr<const NavData> NavDataSource::current() {
  auto db = pool_.acquire();
  std::string stamp;
  {
    // The stamp is read outside the mutex on a pooled connection; if the row is missing, the stamp
    // stays empty.
    auto stampOf = db->prepare("SELECT value FROM meta WHERE key = 'navdata_imported_at'");
    if (stampOf.step()) stamp = stampOf.getText(0);
  }
  std::lock_guard lock(mutex_);
  // The snapshot is rebuilt while the mutex is held, so concurrent callers that see a new stamp
  // wait for one rebuild rather than each reading the database.
  if (!data_ || stamp != stamp_) {
    data_ = std::make_shared<const NavData>(*db);
    stamp_ = stamp;
  }
  return data_;
}

}  // namespace vireo::dispatch
