/*
 * Creates the service's SQLite tables from one script and reports whether navigation data is
 * present. The script holds the navigation tables (airports, runways, frequencies, navaids,
 * waypoints, airways, procedure legs and the runways each procedure serves). It adds one R-tree
 * table per searchable kind for box queries and a trigram full-text table of names for substring
 * search. The account tables cover users, refresh tokens, the sealed replies of rotations, revoked
 * families, login nonces, history and pins. The refresh tokens, history and pins reference users
 * with ON DELETE CASCADE, and rotation replies cascade from their token. createSchema must run
 * before statements on these tables are prepared.
 */
#include "schema.hpp"

namespace vireo::service {

namespace {
// Column names follow the ARINC 424 field names that the interface reads.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);

CREATE TABLE IF NOT EXISTS airports (
  id INTEGER PRIMARY KEY,
  airport_identifier TEXT NOT NULL UNIQUE,
  icao_code TEXT NOT NULL DEFAULT '',
  airport_name TEXT NOT NULL,
  iata_ata_designator TEXT NOT NULL DEFAULT '',
  airport_identifier_3letter TEXT NOT NULL DEFAULT '',
  airport_ref_latitude REAL NOT NULL,
  airport_ref_longitude REAL NOT NULL,
  elevation INTEGER,
  ifr_capability TEXT NOT NULL DEFAULT 'N',
  longest_runway_surface_code TEXT NOT NULL DEFAULT 'U',
  transition_altitude INTEGER,
  transition_level INTEGER,
  speed_limit INTEGER,
  speed_limit_altitude INTEGER,
  iso_country TEXT NOT NULL DEFAULT '',
  municipality TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS airports_iata ON airports(iata_ata_designator);

CREATE TABLE IF NOT EXISTS runways (
  id INTEGER PRIMARY KEY,
  airport_identifier TEXT NOT NULL,
  runway_identifier TEXT NOT NULL,
  runway_magnetic_bearing REAL,
  runway_true_bearing REAL,
  runway_length INTEGER,
  runway_width INTEGER,
  landing_threshold_elevation INTEGER,
  llz_identifier TEXT NOT NULL DEFAULT '',
  runway_latitude REAL,
  runway_longitude REAL,
  surface_code TEXT NOT NULL DEFAULT 'U'
);
CREATE INDEX IF NOT EXISTS runways_airport ON runways(airport_identifier);

CREATE TABLE IF NOT EXISTS frequencies (
  pk_id INTEGER PRIMARY KEY,
  airport_identifier TEXT NOT NULL,
  communication_type TEXT NOT NULL,
  callsign TEXT NOT NULL DEFAULT '',
  communication_frequency REAL NOT NULL,
  frequency_units TEXT NOT NULL DEFAULT 'V'
);
CREATE INDEX IF NOT EXISTS frequencies_airport ON frequencies(airport_identifier);

CREATE TABLE IF NOT EXISTS vors (
  id INTEGER PRIMARY KEY,
  vor_identifier TEXT NOT NULL,
  vor_name TEXT NOT NULL DEFAULT '',
  vor_frequency REAL,
  navaid_class TEXT NOT NULL DEFAULT '',
  range INTEGER,
  magnetic_variation REAL,
  vor_latitude REAL NOT NULL,
  vor_longitude REAL NOT NULL,
  icao_code TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS vors_ident ON vors(vor_identifier);

CREATE TABLE IF NOT EXISTS ndbs (
  id INTEGER PRIMARY KEY,
  ndb_identifier TEXT NOT NULL,
  ndb_name TEXT NOT NULL DEFAULT '',
  ndb_frequency REAL,
  navaid_class TEXT NOT NULL DEFAULT '',
  range INTEGER,
  ndb_latitude REAL NOT NULL,
  ndb_longitude REAL NOT NULL,
  icao_code TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS ndbs_ident ON ndbs(ndb_identifier);

CREATE TABLE IF NOT EXISTS waypoints (
  id INTEGER PRIMARY KEY,
  waypoint_identifier TEXT NOT NULL,
  waypoint_name TEXT NOT NULL DEFAULT '',
  waypoint_type TEXT NOT NULL DEFAULT '',
  icao_code TEXT NOT NULL DEFAULT '',
  waypoint_latitude REAL NOT NULL,
  waypoint_longitude REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS waypoints_ident ON waypoints(waypoint_identifier);

CREATE TABLE IF NOT EXISTS airways (
  id INTEGER PRIMARY KEY,
  route_identifier TEXT NOT NULL,
  seqno INTEGER NOT NULL,
  waypoint_identifier TEXT NOT NULL,
  route_type TEXT NOT NULL DEFAULT '',
  flightlevel TEXT NOT NULL DEFAULT '',
  direction_restriction TEXT NOT NULL DEFAULT '',
  minimum_altitude1 INTEGER,
  maximum_altitude INTEGER,
  inbound_course REAL,
  outbound_course REAL,
  waypoint_latitude REAL NOT NULL,
  waypoint_longitude REAL NOT NULL,
  UNIQUE(route_identifier, seqno)
);
CREATE INDEX IF NOT EXISTS airways_point ON airways(waypoint_identifier);

-- Terminal procedures as ARINC 424 leg records, in flight order within each
-- transition; the coordinates are those of the named fixes in the tables above.
CREATE TABLE IF NOT EXISTS procedure_legs (
  id INTEGER PRIMARY KEY,
  airport_identifier TEXT NOT NULL,
  procedure_kind TEXT NOT NULL,
  procedure_identifier TEXT NOT NULL,
  route_type TEXT NOT NULL,
  transition_identifier TEXT NOT NULL DEFAULT '',
  seqno INTEGER NOT NULL,
  path_termination TEXT NOT NULL,
  waypoint_icao_code TEXT,
  waypoint_identifier TEXT,
  waypoint_latitude REAL,
  waypoint_longitude REAL,
  waypoint_description_code TEXT,
  turn_direction TEXT,
  rnp REAL,
  recommanded_navaid TEXT,
  recommanded_navaid_latitude REAL,
  recommanded_navaid_longitude REAL,
  arc_radius REAL,
  theta REAL,
  rho REAL,
  magnetic_course REAL,
  route_distance_holding_distance_time REAL,
  distance_time TEXT,
  altitude_description TEXT,
  altitude1 INTEGER,
  altitude2 INTEGER,
  transition_altitude INTEGER,
  speed_limit_description TEXT,
  speed_limit INTEGER,
  vertical_angle REAL,
  center_waypoint TEXT,
  center_waypoint_latitude REAL,
  center_waypoint_longitude REAL,
  aircraft_category TEXT
);
CREATE INDEX IF NOT EXISTS procedure_legs_airport ON procedure_legs(airport_identifier);

-- The runways each procedure serves.
CREATE TABLE IF NOT EXISTS procedure_runways (
  airport_identifier TEXT NOT NULL,
  procedure_kind TEXT NOT NULL,
  procedure_identifier TEXT NOT NULL,
  runway_identifier TEXT NOT NULL,
  PRIMARY KEY (airport_identifier, procedure_kind, procedure_identifier, runway_identifier)
);

CREATE VIRTUAL TABLE IF NOT EXISTS airports_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE IF NOT EXISTS vors_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE IF NOT EXISTS ndbs_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE IF NOT EXISTS waypoints_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);
CREATE VIRTUAL TABLE IF NOT EXISTS airways_geo USING rtree(id, min_lat, max_lat, min_lon, max_lon);

-- Names of airports (with their town), navaids and waypoints for substring search.
CREATE VIRTUAL TABLE IF NOT EXISTS search_names USING fts5(kind UNINDEXED, ref UNINDEXED, name, tokenize='trigram');

CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS refresh_tokens (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  family_id TEXT NOT NULL,
  token_hash TEXT NOT NULL UNIQUE,
  expires_at INTEGER NOT NULL,
  rotated INTEGER NOT NULL DEFAULT 0,
  revoked INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS refresh_tokens_family ON refresh_tokens(family_id);

-- The reply a rotation gave, sealed under the rotated token, kept for the
-- short interval in which the same token may come back from another window.
CREATE TABLE IF NOT EXISTS refresh_successors (
  token_id INTEGER PRIMARY KEY REFERENCES refresh_tokens(id) ON DELETE CASCADE,
  rotated_at INTEGER NOT NULL,
  sealed_reply TEXT NOT NULL
);

-- Families revoked for refresh-token reuse, for as long as their access tokens live.
CREATE TABLE IF NOT EXISTS revoked_families (
  family_id TEXT PRIMARY KEY,
  revoked_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS login_nonces (
  nonce TEXT PRIMARY KEY,
  seen_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS history (
  history_id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  item_type TEXT NOT NULL,
  item_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE(user_id, item_type, item_id)
);

CREATE TABLE IF NOT EXISTS pinboard (
  pin_id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  chart_id TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE(user_id, chart_id)
);
)SQL";
}  // namespace

// The whole script runs in one exec call. Because every statement is CREATE ... IF NOT EXISTS, a
// later run leaves existing tables, indexes and rows as they are. A table that already exists with
// other columns is not altered either, which is why navigation data is judged by the stored layout
// version and not by whether the tables exist.
void createSchema(Database& db) { db.exec(kSchema); }

// Returns false both when meta has no navdata_version row and when the stored value differs from
// kNavDataVersion. A database whose navigation tables follow another layout therefore reads the
// same as one with none.
bool hasNavData(Database& db) {
  auto stmt = db.prepare("SELECT value FROM meta WHERE key = 'navdata_version'");
  // step() is false when there is no row, so getText is read only from a current row. The
  // comparison is of text, so a stored "3.0" does not equal "3".
  return stmt.step() && stmt.getText(0) == kNavDataVersion;
}

}  // namespace vireo::service
