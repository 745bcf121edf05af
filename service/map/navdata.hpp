#pragma once
// Read-only view of the navigation database that the aviation tiles are drawn from.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tile_math.hpp"
#include "world.hpp"

struct sqlite3;

namespace vireo::map {

struct AirportFeature {
  std::string ident, name, iconType;  // iconType: airport.hard_ifr / hard_vfr / soft / water
  LonLat pos;
  double elevationFt = 0;
  int longestRunwayFt = 0;
};

struct RunwayFeature {
  std::string airport, ident;  // ident like "17L/35R"
  LonLat a, b;                 // threshold positions
  double widthFt = 150;
  std::string surface;  // H hard, S soft, W water, U unknown
};

struct NavaidFeature {
  std::string ident, name, iconType;  // vor.only, vor.dme, vortac, tacan, navaid.ndb
  LonLat pos;
  double frequency = 0;  // MHz for VORs, kHz for NDBs
  bool terminal = false;
};

struct WaypointFeature {
  std::string ident, iconType;  // waypoint.rnav, waypoint.conventional[.compulsory], waypoint.vfr
  LonLat pos;
  bool terminal = false;
};

struct AirwayLeg {
  std::string ident, flightLevel, lineType;  // airway.low/high/both; airway.rnav/conventional
  LonLat from, to;
  int direction = 0;  // 1 only from -> to, -1 only to -> from
};

class NavDataSource {
 public:
  virtual ~NavDataSource() = default;
  virtual std::vector<AirportFeature> airports(const GeoBox& box) const = 0;
  virtual std::vector<RunwayFeature> runways(const GeoBox& box) const = 0;
  virtual std::vector<NavaidFeature> vors(const GeoBox& box) const = 0;
  virtual std::vector<NavaidFeature> ndbs(const GeoBox& box) const = 0;
  virtual std::vector<WaypointFeature> waypoints(const GeoBox& box) const = 0;
  virtual std::vector<AirwayLeg> airways(const GeoBox& box) const = 0;
};

// Symbol keys derived from database codes.
std::string airportIconType(const std::string& ifrCapability, const std::string& surfaceCode);
std::string vorIconType(const std::string& navaidClass);
std::string airwayLineType(const std::string& routeType, const std::string& ident);
std::string airwayFlightLevel(const std::string& flightLevelCode);

// The service's SQLite navigation database, opened read-only.
class SqliteNavData final : public NavDataSource {
 public:
  explicit SqliteNavData(const std::filesystem::path& file);
  ~SqliteNavData() override;
  SqliteNavData(const SqliteNavData&) = delete;
  SqliteNavData& operator=(const SqliteNavData&) = delete;

  std::vector<AirportFeature> airports(const GeoBox& box) const override;
  std::vector<RunwayFeature> runways(const GeoBox& box) const override;
  std::vector<NavaidFeature> vors(const GeoBox& box) const override;
  std::vector<NavaidFeature> ndbs(const GeoBox& box) const override;
  std::vector<WaypointFeature> waypoints(const GeoBox& box) const override;
  std::vector<AirwayLeg> airways(const GeoBox& box) const override;

 private:
  sqlite3* db_ = nullptr;
  mutable std::mutex mutex_;
};

// Airspace outlines of the demo region, authored as JSON.
struct AirspaceFeature {
  std::string name, kind, type;  // kind: controlled, restrictive, fir
  std::string lower, upper;
  GeoRing ring;
  GeoBox box;
};

// Throws std::runtime_error on malformed input.
std::vector<AirspaceFeature> parseAirspaces(const std::string& json);

}  // namespace vireo::map
