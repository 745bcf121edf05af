/*
 * Imports hand-written procedures from a JSON file into procedure_runways and procedure_legs.
 * Reader walks airports, then procedures, then legs. It keeps the current airport, procedure and
 * leg number so that every failure message names where it happened, and it keeps the airport's
 * reference position for resolving fixes. Fix positions and region codes never come from the file:
 * each named fix is looked up as a runway of the airport, or as the nearest waypoint, VOR or NDB
 * within 300 NM. The first bad value throws std::runtime_error, and rows already inserted have
 * been run by then.
 */
#include "procedures/procedure_import.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "geo.hpp"
#include "procedures/identifier.hpp"

namespace vireo::service {

namespace {

using nlohmann::json;

// Path terminators the trajectory builder draws.
constexpr std::array<std::string_view, 23> kPathTerminators = {
    "IF", "TF", "DF", "CF", "RF", "AF", "CA", "VA", "FA", "CD", "FD", "VD",
    "CR", "VR", "CI", "VI", "FC", "VM", "FM", "HA", "HF", "HM", "PI"};

// Selects both the JSON type check a copied field must pass and the bind overload used for it.
enum class FieldKind { Text, Real, Integer };

struct LegField {
  const char* name;
  FieldKind kind;
};

// Leg fields copied as written, in the column order of the insert below.
constexpr std::array<LegField, 17> kCopiedFields = {{
    {"waypoint_description_code", FieldKind::Text},
    {"turn_direction", FieldKind::Text},
    {"rnp", FieldKind::Real},
    {"arc_radius", FieldKind::Real},
    {"theta", FieldKind::Real},
    {"rho", FieldKind::Real},
    {"magnetic_course", FieldKind::Real},
    {"route_distance_holding_distance_time", FieldKind::Real},
    {"distance_time", FieldKind::Text},
    {"altitude_description", FieldKind::Text},
    {"altitude1", FieldKind::Integer},
    {"altitude2", FieldKind::Integer},
    {"transition_altitude", FieldKind::Integer},
    {"speed_limit_description", FieldKind::Text},
    {"speed_limit", FieldKind::Integer},
    {"vertical_angle", FieldKind::Real},
    {"aircraft_category", FieldKind::Text},
}};

// Fields naming a fix whose position the navigation data supplies.
constexpr std::array<const char*, 3> kFixFields = {"waypoint_identifier", "recommanded_navaid", "center_waypoint"};

// How far from the airport a named fix may lie (NM); nearer namesakes win.
constexpr double kFixRadiusNm = 300;

// Coordinates are in degrees; icaoCode is the region code read from the navigation tables.
struct Position {
  double lat, lon;
  std::string icaoCode;
};

// db_ is held by reference, so a Reader must not outlive the Database it was given.
class Reader {
 public:
  explicit Reader(Database& db) : db_(db) {}

  // Returns the total number of legs across every airport.
  long read(const json& root) {
    if (!root.is_object()) fail("the file is not a JSON object");
    const auto airports = root.find("airports");
    if (airports == root.end() || !airports->is_array()) fail("'airports' must be a list");
    long legs = 0;
    for (const json& airport : *airports) legs += readAirport(airport);
    return legs;
  }

 private:
  // Builds a prefix from whatever context is set, such as "AIRPORT SID NAME leg 3: reason". A leg_
  // of 0 means no leg is being read. [[noreturn]] lets callers use fail where a value would
  // otherwise be needed.
  [[noreturn]] void fail(const std::string& reason) const {
    std::string where;
    if (!airport_.empty()) where += airport_;
    if (!procedure_.empty()) where += " " + procedure_;
    if (leg_ > 0) where += " leg " + std::to_string(leg_);
    throw std::runtime_error("demo procedures: " + (where.empty() ? "" : where + ": ") + reason);
  }

  // Fails when the key is missing or is not a string, or when nothing remains after trimming, so
  // whitespace-only text is rejected. Returns the trimmed upper-case form.
  std::string requireText(const json& object, const char* key) const {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || normalizedIdentifier(it->get<std::string>()).empty())
      fail(std::string("'") + key + "' must be a non-empty text");
    return normalizedIdentifier(it->get<std::string>());
  }

  long readAirport(const json& airport) {
    // Context is reset first, so errors about this entry name neither the previous airport nor its
    // last procedure. Only the first matching airport row is used.
    airport_.clear();
    procedure_.clear();
    leg_ = 0;
    if (!airport.is_object()) fail("an airport entry is not an object");
    airport_ = requireText(airport, "airport_identifier");
    auto stmt = db_.prepare(
        "SELECT airport_ref_latitude, airport_ref_longitude, icao_code FROM airports WHERE airport_identifier = ?");
    stmt.bind(1, airport_);
    if (!stmt.step()) fail("the airport is not in the navigation data");
    airportPosition_ = {stmt.getDouble(0), stmt.getDouble(1), stmt.getText(2)};
    const auto procedures = airport.find("procedures");
    if (procedures == airport.end() || !procedures->is_array()) fail("'procedures' must be a list");
    long legs = 0;
    for (const json& procedure : *procedures) legs += readProcedure(procedure);
    return legs;
  }

  long readProcedure(const json& procedure) {
    // procedure_ is cleared before the kind and identifier are read, so errors there name only the
    // airport. The kind is checked after procedure_ is set, so the message shows the bad kind.
    procedure_.clear();
    leg_ = 0;
    if (!procedure.is_object()) fail("a procedure entry is not an object");
    const std::string kind = requireText(procedure, "procedure_kind");
    const std::string ident = requireText(procedure, "procedure_identifier");
    procedure_ = kind + " " + ident;
    if (kind != "SID" && kind != "STAR" && kind != "APP") fail("'procedure_kind' must be SID, STAR or APP");

    const auto runways = procedure.find("runways");
    if (runways == procedure.end() || !runways->is_array() || runways->empty())
      fail("'runways' must list the runways it serves");
    auto serves = db_.prepare(
        "INSERT INTO procedure_runways (airport_identifier, procedure_kind, procedure_identifier, runway_identifier)"
        " VALUES (?,?,?,?)");
    for (const json& runway : *runways) {
      // A non-string entry becomes an empty key, which no runway matches, so the message falls
      // back to the JSON text. Passing false requires the runway to exist but not to have a
      // threshold position.
      const std::string key = runway.is_string() ? normalizedIdentifier(runway.get<std::string>()) : std::string();
      if (!runwayPosition(key, false)) fail("runway '" + (key.empty() ? runway.dump() : key) + "' is not a runway of the airport");
      serves.bind(1, airport_).bind(2, kind).bind(3, ident).bind(4, key);
      try {
        serves.run();
      } catch (const DbError&) {
        fail("runway " + key + " is listed twice");
      }
      serves.reset();
    }

    const auto legs = procedure.find("legs");
    if (legs == procedure.end() || !legs->is_array() || legs->empty()) fail("'legs' must be a non-empty list");
    // Sequence numbers count separately for each transition within this procedure, with the empty
    // string standing for legs without one. For example, legs in the transitions "", "", "A" get
    // 10, 20 and 10.
    std::map<std::string, long> seqnoByTransition;
    for (const json& leg : *legs) {
      ++leg_;
      readLeg(leg, kind, ident, seqnoByTransition);
    }
    // This equals the number of rows written, because any leg that fails throws before returning.
    return static_cast<long>(legs->size());
  }

  void readLeg(const json& leg, const std::string& kind, const std::string& ident, std::map<std::string, long>& seqnos) {
    if (!leg.is_object()) fail("not an object");
    // Every key must be a known one, so coordinates or region codes supplied in the file are
    // rejected rather than ignored.
    for (const auto& item : leg.items()) {
      const std::string& key = item.key();
      const bool known = key == "route_type" || key == "transition_identifier" || key == "path_termination" ||
                         std::any_of(kFixFields.begin(), kFixFields.end(), [&](const char* f) { return key == f; }) ||
                         std::any_of(kCopiedFields.begin(), kCopiedFields.end(), [&](const LegField& f) { return key == f.name; });
      if (!known) fail("unknown field '" + key + "' (coordinates come from the navigation data)");
    }
    const std::string routeType = requireText(leg, "route_type");
    const auto transitionIt = leg.find("transition_identifier");
    if (transitionIt != leg.end() && !transitionIt->is_string()) fail("'transition_identifier' must be a text");
    // A missing transition becomes the empty string; a present one must be text.
    const std::string transition = transitionIt == leg.end() ? std::string() : normalizedIdentifier(transitionIt->get<std::string>());
    const std::string terminator = requireText(leg, "path_termination");
    // The terminator is checked after normalisation, so a lower-case "tf" is accepted as TF.
    if (std::find(kPathTerminators.begin(), kPathTerminators.end(), terminator) == kPathTerminators.end())
      fail("unknown path terminator '" + terminator + "'");

    auto insert = db_.cached(
        "INSERT INTO procedure_legs (airport_identifier, procedure_kind, procedure_identifier, route_type,"
        " transition_identifier, seqno, path_termination, waypoint_icao_code, waypoint_identifier, waypoint_latitude,"
        " waypoint_longitude, recommanded_navaid, recommanded_navaid_latitude, recommanded_navaid_longitude,"
        " center_waypoint, center_waypoint_latitude, center_waypoint_longitude, waypoint_description_code,"
        " turn_direction, rnp, arc_radius, theta, rho, magnetic_course, route_distance_holding_distance_time,"
        " distance_time, altitude_description, altitude1, altitude2, transition_altitude, speed_limit_description,"
        " speed_limit, vertical_angle, aircraft_category)"
        " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insert->bind(1, airport_).bind(2, kind).bind(3, ident).bind(4, routeType).bind(5, transition)
        .bind(6, static_cast<std::int64_t>(seqnos[transition] += 10)).bind(7, terminator);
    // Columns from 8 onward are filled in order. The waypoint takes four columns (region code,
    // identifier, latitude, longitude) and each of the other two fixes takes three, ending at 17.
    // The copied fields then fill 18 to 34, matching the 34 placeholders.
    int column = 8;
    for (const char* field : kFixFields) {
      const auto it = leg.find(field);
      if (it == leg.end()) {
        // An absent fix still binds NULL to each of its columns, which keeps later fields in their
        // own columns.
        if (std::string_view(field) == "waypoint_identifier") insert->bindNull(column++);
        for (int i = 0; i < 3; ++i) insert->bindNull(column++);
        continue;
      }
      const std::string fixIdent = requireText(leg, field);
      const Position p = resolveFix(fixIdent);
      // Only the waypoint has a region-code column; the region code resolved for a navaid or
      // centre fix is dropped.
      if (std::string_view(field) == "waypoint_identifier") insert->bind(column++, p.icaoCode);
      insert->bind(column++, fixIdent);
      insert->bind(column++, p.lat);
      insert->bind(column++, p.lon);
    }
    for (const LegField& field : kCopiedFields) {
      const auto it = leg.find(field.name);
      // An explicit JSON null is treated like an absent field.
      if (it == leg.end() || it->is_null()) {
        insert->bindNull(column++);
      } else if (field.kind == FieldKind::Text) {
        if (!it->is_string()) fail(std::string("'") + field.name + "' must be a text");
        insert->bind(column++, it->get<std::string>());
      } else {
        if (!it->is_number()) fail(std::string("'") + field.name + "' must be a number");
        if (field.kind == FieldKind::Integer) {
          // A value written as 3.0 parses as a floating-point number and is rejected here. Real
          // fields accept integers as well.
          if (!it->is_number_integer()) fail(std::string("'") + field.name + "' must be a whole number");
          insert->bind(column++, it->get<std::int64_t>());
        } else {
          insert->bind(column++, it->get<double>());
        }
      }
    }
    if (const auto course = leg.find("magnetic_course"); course != leg.end() && course->is_number()) {
      const double c = course->get<double>();
      // The check runs after binding but before run, so a bad course inserts nothing. North must
      // be written as 360, and 0 is rejected.
      if (!(c > 0 && c <= 360)) fail("'magnetic_course' must lie above 0 and at most 360 (north is 360)");
    }
    insert->run();
  }

  // A runway threshold of this airport; `needPosition` fails when it has none.
  std::optional<Position> runwayPosition(const std::string& key, bool needPosition) const {
    // When the runway row exists but lacks coordinates and needPosition is false, the 0,0 position
    // only marks that the runway exists.
    auto stmt = db_.prepare(
        "SELECT runway_latitude, runway_longitude FROM runways WHERE airport_identifier = ? AND runway_identifier = ?");
    stmt.bind(1, airport_).bind(2, key);
    if (!stmt.step()) return std::nullopt;
    if (stmt.isNull(0) || stmt.isNull(1)) {
      if (needPosition) fail("runway " + key + " has no threshold position in the navigation data");
      return Position{0, 0, airportPosition_.icaoCode};
    }
    return Position{stmt.getDouble(0), stmt.getDouble(1), airportPosition_.icaoCode};
  }

  // The waypoint, VOR or NDB of that identifier nearest the airport, or the airport's runway.
  Position resolveFix(const std::string& ident) const {
    // Runway names are tried first, so a runway shadows any fix of the same name. Passing true
    // makes a runway without a threshold fail here.
    if (auto runway = runwayPosition(ident, true)) return *runway;
    auto stmt = db_.prepare(
        "SELECT waypoint_latitude, waypoint_longitude, icao_code FROM waypoints WHERE waypoint_identifier = ?1"
        " UNION ALL SELECT vor_latitude, vor_longitude, icao_code FROM vors WHERE vor_identifier = ?1"
        " UNION ALL SELECT ndb_latitude, ndb_longitude, icao_code FROM ndbs WHERE ndb_identifier = ?1");
    stmt.bind(1, ident);
    std::optional<Position> best;
    // Starting at the radius with <= accepts a fix exactly 300 NM away. On equal distances, the
    // later row returned wins.
    double bestDistance = kFixRadiusNm;
    while (stmt.step()) {
      const Position p{stmt.getDouble(0), stmt.getDouble(1), stmt.getText(2)};
      const double d = geo::distanceNm(airportPosition_.lat, airportPosition_.lon, p.lat, p.lon);
      if (d <= bestDistance) {
        bestDistance = d;
        best = p;
      }
    }
    if (!best) fail("names unknown fix " + ident + " (no waypoint, navaid or runway of that name near the airport)");
    return *best;
  }

  Database& db_;
  std::string airport_, procedure_;
  long leg_ = 0;
  // readAirport sets this before any fix is resolved.
  Position airportPosition_{0, 0, {}};
};

}  // namespace

long importProcedures(Database& db, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // Parsing with exceptions off returns a discarded value on bad input, so the error can name the
  // file instead of a parser position.
  const json root = json::parse(in, nullptr, false);
  if (root.is_discarded()) throw std::runtime_error("not valid JSON: " + file.string());
  return Reader(db).read(root);
}

}  // namespace vireo::service
