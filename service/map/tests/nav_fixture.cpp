/*
 * Builds a SQLite navigation database for tests from a single SQL script. The script creates
 * tables for airports, runways, VORs, NDBs, waypoints and airways, each paired with an rtree
 * index, and fills them with a few rows near Shanghai and Beijing. writeNavFixture writes the
 * file. sharedNav opens it once per process, and sharedService builds one MapService on top of it,
 * so every test in a program sees the same data and the same service.
 */
#include "nav_fixture.hpp"

#include <sqlite3.h>

#include <unistd.h>

#include <stdexcept>
#include <string>

namespace vireo::map::testing {
namespace {

// Each rtree row is a point box (min equals max) taken from its base row's coordinates, in
// lat-then-lon column order, with the same id. The rows vary ifr_capability, surface codes,
// navaid_class, route_type, flightlevel and direction_restriction, so each takes more than one
// value.
constexpr const char* kFixture = R"SQL(
CREATE TABLE airports (id INTEGER PRIMARY KEY, airport_identifier TEXT, airport_name TEXT,
  airport_ref_latitude REAL, airport_ref_longitude REAL, elevation INTEGER, ifr_capability TEXT,
  longest_runway_surface_code TEXT);
CREATE TABLE runways (id INTEGER PRIMARY KEY, airport_identifier TEXT, runway_identifier TEXT,
  runway_true_bearing REAL, runway_length INTEGER, runway_width INTEGER, runway_latitude REAL,
  runway_longitude REAL, surface_code TEXT);
CREATE TABLE vors (id INTEGER PRIMARY KEY, vor_identifier TEXT, vor_name TEXT, vor_frequency REAL,
  navaid_class TEXT, vor_latitude REAL, vor_longitude REAL);
CREATE TABLE ndbs (id INTEGER PRIMARY KEY, ndb_identifier TEXT, ndb_name TEXT, ndb_frequency REAL,
  navaid_class TEXT, range INTEGER, ndb_latitude REAL, ndb_longitude REAL);
CREATE TABLE waypoints (id INTEGER PRIMARY KEY, waypoint_identifier TEXT, waypoint_type TEXT,
  waypoint_latitude REAL, waypoint_longitude REAL);
CREATE TABLE airways (id INTEGER PRIMARY KEY, route_identifier TEXT, seqno INTEGER, waypoint_identifier TEXT,
  route_type TEXT, flightlevel TEXT, direction_restriction TEXT, waypoint_latitude REAL, waypoint_longitude REAL);
CREATE VIRTUAL TABLE airports_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE vors_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE ndbs_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE waypoints_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE airways_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);

INSERT INTO airports VALUES
  (1, 'ZSPD', 'Shanghai Pudong', 31.1434, 121.8052, 13, 'Y', 'H'),
  (2, 'ZSSS', 'Shanghai Hongqiao', 31.1979, 121.3364, 10, 'Y', 'H'),
  (3, 'ZBAA', 'Beijing Capital', 40.0801, 116.5846, 116, 'Y', 'H'),
  (4, 'ZSXX', 'Grass Field', 31.60, 121.00, 20, 'N', 'S'),
  (5, 'ZSWW', 'Lake Base', 31.00, 121.20, 10, 'N', 'W');
INSERT INTO runways VALUES
  (1, 'ZSPD', 'RW17L', 174, 13123, 197, 31.1640, 121.8165, 'H'),
  (2, 'ZSPD', 'RW35R', 354, 13123, 197, 31.1288, 121.8206, 'H'),
  (3, 'ZSPD', 'RW16R', 168, 12467, 197, 31.1658, 121.7876, 'H'),
  (4, 'ZSSS', 'RW18L', 180, 11155, 197, 31.2110, 121.3406, 'H'),
  (5, 'ZBAA', 'RW01', 1, 12467, 164, 40.0640, 116.5750, 'H');
INSERT INTO vors VALUES
  (1, 'PDN', 'Pudong', 114.6, 'VDH', 31.1500, 121.8300),
  (2, 'SHA', 'Hongqiao', 113.9, 'V H', 31.2000, 121.3300),
  (3, 'PEK', 'Capital', 114.7, 'VTH', 40.0700, 116.6000);
INSERT INTO ndbs VALUES
  (1, 'OJ', 'Outer', 355, 'H', 75, 31.40, 121.60),
  (2, 'PD', 'Locator', 250, 'L', 25, 31.11, 121.82);
INSERT INTO waypoints VALUES
  (1, 'ANDIN', 'R', 31.40, 122.20),
  (2, 'NHW', 'W', 31.60, 121.20),
  (3, 'PD411', 'W', 31.05, 121.90),
  (4, '3122E', 'W', 31.00, 122.00);
INSERT INTO airways VALUES
  (1, 'A593', 10, 'NHW', 'O', 'L', '', 31.60, 121.20),
  (2, 'A593', 20, 'ANDIN', 'O', 'L', '', 31.40, 122.20),
  (3, 'Y1', 10, 'ANDIN', 'R', 'H', 'F', 31.40, 122.20),
  (4, 'Y1', 20, 'NHW', 'R', 'H', 'F', 31.60, 121.20),
  (5, 'W4', 10, '3122E', '', 'B', '', 31.00, 122.00),
  (6, 'W4', 20, 'ANDIN', '', 'B', '', 31.40, 122.20);
INSERT INTO airports_geo SELECT id, airport_ref_latitude, airport_ref_latitude, airport_ref_longitude, airport_ref_longitude FROM airports;
INSERT INTO vors_geo SELECT id, vor_latitude, vor_latitude, vor_longitude, vor_longitude FROM vors;
INSERT INTO ndbs_geo SELECT id, ndb_latitude, ndb_latitude, ndb_longitude, ndb_longitude FROM ndbs;
INSERT INTO waypoints_geo SELECT id, waypoint_latitude, waypoint_latitude, waypoint_longitude, waypoint_longitude FROM waypoints;
INSERT INTO airways_geo SELECT id, waypoint_latitude, waypoint_latitude, waypoint_longitude, waypoint_longitude FROM airways;
)SQL";

}  // namespace

std::filesystem::path writeNavFixture(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const auto file = dir / "nav-fixture.sqlite";
  // Deleting the old file means sqlite3_open creates an empty database; against existing tables
  // the CREATE TABLE statements would fail.
  std::filesystem::remove(file);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create fixture database");
  char* error = nullptr;
  // sqlite3_exec runs the script's statements in order and stops at the first error, which it
  // reports through error.
  const int rc = sqlite3_exec(db, kFixture, nullptr, nullptr, &error);
  // The message is copied before sqlite3_free releases it, and the database is closed before any
  // throw, so the handle is always released.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  if (rc != SQLITE_OK) throw std::runtime_error("fixture database: " + message);
  return file;
}

std::shared_ptr<const SqliteNavData> sharedNav() {
  // A function-local static is initialised once, even when several threads call at the same time.
  // The process id keeps concurrent test programs from replacing each other's file.
  static const auto nav = std::make_shared<const SqliteNavData>(
      writeNavFixture(std::filesystem::temp_directory_path() / ("vireo-map-test-" + std::to_string(::getpid()))));
  return nav;
}

MapService& sharedService() {
  // Built on the first call and then shared, so state set by one test, such as setPublicBaseUrl,
  // is still there for later tests.
  static MapService service(defaultMapSettings(), sharedNav());
  return service;
}

}  // namespace vireo::map::testing
