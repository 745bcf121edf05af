// The navigation data dispatch works on, read once from the database (and again after an
// import): fixes and navaids, airways in sequence order, airports with their longest runway,
// and the terminal procedure names per airport.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "db.hpp"

namespace vireo::dispatch {

struct NavPoint {
  enum class Kind { Waypoint, Vor, Ndb };
  Kind kind = Kind::Waypoint;
  std::string ident, name, type;  // type: waypoint type or navaid class
  double lat = 0, lon = 0;
};

const char* elementName(NavPoint::Kind kind);  // "Waypoint", "VOR", "NDB"

struct Airway {
  std::string ident;
  std::vector<int> points;  // indices into NavData::points, in sequence order
};

struct AirportInfo {
  std::string ident, name;
  double lat = 0, lon = 0;
  double elevationFt = 0;
  std::optional<int> transitionAltitude, transitionLevel;
  bool ifr = false;
  int longestRunwayFt = 0;  // 0 when no runway is known
};

class NavData {
 public:
  // Reads everything from `db` (one read transaction).
  explicit NavData(service::Database& db);

  const std::vector<NavPoint>& points() const { return points_; }
  const NavPoint& point(int index) const { return points_.at(static_cast<std::size_t>(index)); }
  // Every point with this identifier.
  std::vector<int> pointsNamed(const std::string& ident) const;
  // The point with this identifier nearest to (lat, lon), or -1.
  int nearestNamed(const std::string& ident, double lat, double lon) const;
  const Airway* airway(const std::string& ident) const;
  const std::map<std::string, Airway>& airways() const { return airways_; }
  const AirportInfo* airport(const std::string& ident) const;
  const std::vector<AirportInfo>& airports() const { return airports_; }
  // SID or STAR identifiers of an airport.
  bool hasProcedure(const std::string& airport, const std::string& kind, const std::string& ident) const;
  // Whether any airport has a SID or STAR of this name.
  bool isProcedure(const std::string& ident) const;
  // The airway points and public navaids (VOR, NDB), by index.
  const std::vector<int>& graphPoints() const { return graphPoints_; }

 private:
  std::vector<NavPoint> points_;
  std::unordered_multimap<std::string, int> byIdent_;
  std::map<std::string, Airway> airways_;
  std::vector<AirportInfo> airports_;
  std::unordered_map<std::string, std::size_t> airportIndex_;
  std::set<std::tuple<std::string, std::string, std::string>> procedures_;  // airport, kind, ident
  std::vector<int> graphPoints_;
};

// The current navigation data, read again when an import has stamped the database anew.
class NavDataSource {
 public:
  explicit NavDataSource(service::DatabasePool& pool) : pool_(pool) {}
  std::shared_ptr<const NavData> current();

 private:
  service::DatabasePool& pool_;
  std::mutex mutex_;
  std::string stamp_;
  std::shared_ptr<const NavData> data_;
};

}  // namespace vireo::dispatch
