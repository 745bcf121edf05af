/*
 * Gathers what a chart needs for one airport: its database row, runway ends paired into runways,
 * frequencies, nearby VOR and NDB navaids, and procedures flown into leg trajectories.
 * loadAirportData holds one read transaction so every query sees the same snapshot. Procedures
 * come from a ProcedureService JSON reply. Each composed procedure and each named transition is
 * turned into ArincRecords and passed to trajectory::buildProcedure, with runway threshold data as
 * the starting conditions. runwayDesignator and reciprocalDesignator normalise runway names for
 * pairing and lookup.
 */
#include "airport_data.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "procedures/identifier.hpp"

namespace vireo::charts {

namespace {

using nlohmann::json;

// Mean Earth radius, used only by destination to turn metres into an angle.
constexpr double kEarthRadiusM = 6371008.8;
constexpr double kMetresPerFoot = 0.3048;
// One degree of latitude is about 60 NM, so the navaid search box reaches roughly that far north
// and south.
constexpr double kNavaidRadiusDeg = 1.0;  // about 60 NM north-south

// A NULL column becomes nullopt instead of 0.
std::optional<double> optionalNumber(service::Statement& stmt, int column) {
  if (stmt.isNull(column)) return std::nullopt;
  return stmt.getDouble(column);
}

// A missing or non-numeric member yields nullopt, so a string such as "12" is ignored rather than
// converted.
std::optional<double> jsonNumber(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::string jsonText(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The point `distanceM` along the great circle from (lat, lon) at `bearingDeg` true.
std::pair<double, double> destination(double lat, double lon, double bearingDeg, double distanceM) {
  // The angular distance is metres divided by the radius. For example, the 3000 ft default is
  // 914.4 m, which is about 1.435e-4 rad.
  const double d = distanceM / kEarthRadiusM, b = bearingDeg * std::numbers::pi / 180;
  const double p1 = lat * std::numbers::pi / 180, l1 = lon * std::numbers::pi / 180;
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
  const double l2 = l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  return {p2 * 180 / std::numbers::pi, l2 * 180 / std::numbers::pi};
}

// Rows whose identifier is not a valid designator are dropped silently. Rows with missing or
// non-finite coordinates are recorded by designator in unplaced instead of being returned.
std::vector<RunwayEnd> loadRunwayEnds(service::Database& db, const std::string& icao, std::vector<std::string>& unplaced) {
  auto stmt = db.prepare(
      "SELECT runway_identifier, runway_latitude, runway_longitude, runway_true_bearing, runway_magnetic_bearing,"
      " runway_length, runway_width, landing_threshold_elevation, llz_identifier FROM runways"
      " WHERE airport_identifier = ? ORDER BY id");
  stmt.bind(1, icao);
  std::vector<RunwayEnd> ends;
  while (stmt.step()) {
    const std::string designator = runwayDesignator(stmt.getText(0));
    if (designator.empty()) continue;
    const auto lat = optionalNumber(stmt, 1), lon = optionalNumber(stmt, 2);
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) {
      unplaced.push_back(designator);
      continue;
    }
    ends.push_back({designator, *lat, *lon, optionalNumber(stmt, 3), optionalNumber(stmt, 4), optionalNumber(stmt, 5),
                    optionalNumber(stmt, 6), optionalNumber(stmt, 7), stmt.getText(8)});
  }
  return ends;
}

// Pairs greedily in query order. Each end takes the first unused end with the reciprocal
// designator, and an end with no partner becomes a one-ended runway.
std::vector<Runway> pairRunways(std::vector<RunwayEnd> ends) {
  std::vector<Runway> runways;
  std::vector<bool> used(ends.size(), false);
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    // Length and width come from the first end only and are 0 when that end lacks them.
    Runway runway{ends[i], std::nullopt, 0, 0, ends[i].lengthFt.value_or(0), ends[i].widthFt.value_or(0)};
    // For example, "09L" looks for "27R".
    const std::string wanted = reciprocalDesignator(ends[i].designator);
    for (std::size_t j = i + 1; j < ends.size(); ++j) {
      if (!used[j] && ends[j].designator == wanted) {
        used[j] = true;
        runway.second = ends[j];
        break;
      }
    }
    if (runway.second) {
      runway.farLat = runway.second->lat;
      runway.farLon = runway.second->lon;
    } else {
      // A lone end is drawn along its bearing; its heading number stands in when the data lacks one.
      double bearing = runway.first.trueBearing.value_or(std::atoi(runway.first.designator.c_str()) * 10.0);
      // A length of 3000 ft is assumed when none is known, so a lone end still draws a visible
      // strip.
      const double lengthM = (runway.lengthFt > 0 ? runway.lengthFt : 3000) * kMetresPerFoot;
      std::tie(runway.farLat, runway.farLon) = destination(runway.first.lat, runway.first.lon, bearing, lengthM);
    }
    // A missing or zero width becomes 148 ft.
    if (runway.widthFt <= 0) runway.widthFt = 148;
    runways.push_back(std::move(runway));
  }
  return runways;
}

std::vector<Navaid> loadNavaids(service::Database& db, double lat, double lon) {
  // The longitude half-span grows by 1/cos(lat) so the box covers a similar distance east-west. At
  // 60° latitude, cos is 0.5 and the span is ±2°; the 0.1 clamp caps it at ±10° near the poles.
  const double dLon = kNavaidRadiusDeg / std::max(0.1, std::cos(lat * std::numbers::pi / 180));
  std::vector<Navaid> out;
  auto vors = db.prepare(
      "SELECT vor_identifier, vor_name, navaid_class, vor_latitude, vor_longitude, vor_frequency FROM vors"
      " WHERE id IN (SELECT id FROM vors_geo WHERE min_lat >= ?1 AND max_lat <= ?2 AND min_lon >= ?3 AND max_lon <= ?4)"
      " ORDER BY vor_identifier");
  auto ndbs = db.prepare(
      "SELECT ndb_identifier, ndb_name, navaid_class, ndb_latitude, ndb_longitude, ndb_frequency FROM ndbs"
      " WHERE id IN (SELECT id FROM ndbs_geo WHERE min_lat >= ?1 AND max_lat <= ?2 AND min_lon >= ?3 AND max_lon <= ?4)"
      " ORDER BY ndb_identifier");
  // Both statements take the same bounds. VORs come first, then NDBs, each sorted by identifier,
  // and the pointer comparison picks the kind.
  for (auto* stmt : {&vors, &ndbs}) {
    stmt->bind(1, lat - kNavaidRadiusDeg).bind(2, lat + kNavaidRadiusDeg).bind(3, lon - dLon).bind(4, lon + dLon);
    while (stmt->step()) {
      out.push_back({stmt == &vors ? Navaid::Kind::Vor : Navaid::Kind::Ndb, stmt->getText(0), stmt->getText(1),
                     stmt->getText(2), stmt->getDouble(3), stmt->getDouble(4), optionalNumber(*stmt, 5)});
    }
  }
  return out;
}

// For example, the key "09L" gives {"09L", "RW09L", "09L"}, so the list can hold duplicates.
std::vector<std::string> runwayTransitionNames(const std::string& runwayKey) {
  const std::string bare = runwayDesignator(runwayKey);
  return {runwayKey, "RW" + bare, bare};
}

// An error from buildProcedure gives an empty trajectory instead of an exception, so one bad
// procedure does not stop the airport loading.
std::vector<trajectory::LegTrajectory> fly(const std::string& kind, const std::vector<json>& legs, const json& block,
                                           const std::string& runwayKey, const std::string& transition) {
  std::vector<trajectory::ArincRecord> records;
  records.reserve(legs.size());
  for (const json& leg : legs) records.push_back(arincRecordOf(leg));
  trajectory::ProcedureBuildOptions options;
  options.procedureKind = kind == "SID" ? trajectory::ProcedureKind::Sid
                          : kind == "STAR" ? trajectory::ProcedureKind::Star
                                           : trajectory::ProcedureKind::Iap;
  options.selectedTransitionIdentifiers = runwayTransitionNames(runwayKey);
  if (!transition.empty()) options.selectedTransitionIdentifiers.push_back(transition);
  // value() returns a copy here; binding it to a const reference keeps the temporary alive for the
  // whole function.
  const json& meta = block.value("runway_metadata", json::object());
  const json& threshold = block.value("threshold_coordinate", json());
  if (auto elevation = jsonNumber(meta, "threshold_elevation")) options.initialAltitude = *elevation;
  if (auto declination = jsonNumber(meta, "magnetic_declination")) options.magVar = *declination;
  // Only a SID starts at the runway threshold and takes the runway's true heading; every kind gets
  // the threshold elevation and the declination.
  if (kind == "SID") {
    if (threshold.is_object()) {
      const auto lat = jsonNumber(threshold, "lat"), lon = jsonNumber(threshold, "lon");
      if (lat && lon) options.initialPos = trajectory::GeoPoint{*lat, *lon, std::nullopt};
    }
    options.runwayTrueHeading = jsonNumber(meta, "true_bearing");
  }
  auto built = trajectory::buildProcedure(records, options);
  return built.error ? std::vector<trajectory::LegTrajectory>{} : std::move(built.legs);
}

void loadProcedures(service::ProcedureService& service, AirportData& airport) {
  // The reply is expected to hold data.runways as an object keyed by runway; operator[] on the
  // const json assumes both keys exist.
  const json reply = json::parse(service.airportProceduresReply(airport.icao, "ALL"));
  const json& blocks = reply["data"]["runways"];
  for (const auto& [runwayKey, block] : blocks.items()) {
    // Each block with a declination overwrites the airport's value, so the last such block wins.
    if (const auto declination = jsonNumber(block.value("runway_metadata", json::object()), "magnetic_declination"))
      airport.magneticDeclination = *declination;
    // "APP" is not SID or STAR, so fly builds these as Iap.
    for (const auto& [list, kind] : {std::pair{"sids", "SID"}, {"stars", "STAR"}, {"apps", "APP"}}) {
      for (const json& composed : block.value(list, json::array())) {
        const std::string ident = jsonText(composed, "procedure_identifier");
        // A procedure is merged across runways by kind and identifier, so one Procedure collects
        // every runway it serves.
        auto it = std::find_if(airport.procedures.begin(), airport.procedures.end(),
                               [&](const Procedure& p) { return p.kind == kind && p.ident == ident; });
        if (it == airport.procedures.end()) it = airport.procedures.insert(airport.procedures.end(), {kind, ident, {}, {}});
        it->runways.push_back(runwayKey);
        const auto own = composed.value("compiled_legs", json::array()).get<std::vector<json>>();
        // The procedure's own legs form a route with an empty transition name. Each named
        // transition adds another route, and unnamed transitions are skipped.
        it->routes.push_back({runwayKey, "", own, fly(kind, own, block, runwayKey, "")});
        for (const json& transition : composed.value("transitions", json::array())) {
          const std::string name = jsonText(transition, "transition_identifier");
          if (name.empty()) continue;
          const auto legs = transition.value("compiled_legs", json::array()).get<std::vector<json>>();
          it->routes.push_back({runwayKey, name, legs, fly(kind, legs, block, runwayKey, name)});
        }
      }
    }
  }
}

}  // namespace

// "RW9L" becomes "09L" and "RWY36" becomes "36", while "37", "09X" and "123" become "". RWY is
// tested before RW because RW would also match the start of RWY.
std::string runwayDesignator(const std::string& key) {
  std::string text = service::normalizedIdentifier(key);
  if (text.starts_with("RWY")) text.erase(0, 3);
  else if (text.starts_with("RW")) text.erase(0, 2);
  std::size_t digits = 0;
  while (digits < text.size() && digits < 2 && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == 0) return {};
  const std::string rest = text.substr(digits);
  if (!(rest.empty() || rest == "L" || rest == "R" || rest == "C")) return {};
  const int number = std::atoi(text.substr(0, digits).c_str());
  if (number < 1 || number > 36) return {};
  return (number < 10 ? "0" : "") + std::to_string(number) + rest;
}

std::string reciprocalDesignator(const std::string& designator) {
  const std::string d = runwayDesignator(designator);
  if (d.empty()) return {};
  const int number = std::atoi(d.substr(0, 2).c_str());
  // Adds 18 within the range 1 to 36: 9 gives 27, 18 gives 36 and 36 gives 18. A "C" suffix stays
  // unchanged.
  const int opposite = (number + 17) % 36 + 1;
  std::string suffix = d.substr(2);
  if (suffix == "L") suffix = "R";
  else if (suffix == "R") suffix = "L";
  return (opposite < 10 ? "0" : "") + std::to_string(opposite) + suffix;
}

// Returns the first match as a pointer into procedures, valid only while that vector is unchanged.
const Procedure* AirportData::procedure(const std::string& kind, const std::string& ident) const {
  for (const auto& p : procedures)
    if (p.kind == kind && p.ident == ident) return &p;
  return nullptr;
}

// The key is normalised first, so "RW09L" and "09L" find the same end, on either side of a runway.
const RunwayEnd* AirportData::runwayEnd(const std::string& key) const {
  const std::string designator = runwayDesignator(key);
  for (const auto& r : runways) {
    if (r.first.designator == designator) return &r.first;
    if (r.second && r.second->designator == designator) return &*r.second;
  }
  return nullptr;
}

// Every field missing from the leg, or of the wrong JSON type, becomes an empty string or nullopt.
trajectory::ArincRecord arincRecordOf(const json& leg) {
  trajectory::ArincRecord r;
  const auto text = [&](const char* key) { return jsonText(leg, key); };
  const auto number = [&](const char* key) { return jsonNumber(leg, key); };
  r.seqno = number("seqno");
  r.routeType = text("route_type");
  r.procedureIdentifier = text("procedure_identifier");
  r.transitionIdentifier = text("transition_identifier");
  r.waypointIcaoCode = text("waypoint_icao_code");
  r.waypointIdentifier = text("waypoint_identifier");
  r.waypointLatitude = number("waypoint_latitude");
  r.waypointLongitude = number("waypoint_longitude");
  r.waypointDescriptionCode = text("waypoint_description_code");
  r.turnDirection = text("turn_direction");
  r.rnp = number("rnp");
  r.pathTermination = text("path_termination");
  r.recommandedNavaid = text("recommanded_navaid");
  r.recommandedNavaidLatitude = number("recommanded_navaid_latitude");
  r.recommandedNavaidLongitude = number("recommanded_navaid_longitude");
  r.arcRadius = number("arc_radius");
  r.theta = number("theta");
  r.rho = number("rho");
  r.magneticCourse = number("magnetic_course");
  r.routeDistanceHoldingDistanceTime = number("route_distance_holding_distance_time");
  r.distanceTime = text("distance_time");
  r.altitudeDescription = text("altitude_description");
  r.altitude1 = number("altitude1");
  r.altitude2 = number("altitude2");
  r.transitionAltitude = number("transition_altitude");
  r.speedLimitDescription = text("speed_limit_description");
  r.speedLimit = number("speed_limit");
  r.verticalAngle = number("vertical_angle");
  r.centerWaypoint = text("center_waypoint");
  r.centerWaypointLatitude = number("center_waypoint_latitude");
  r.centerWaypointLongitude = number("center_waypoint_longitude");
  r.aircraftCategory = text("aircraft_category");
  return r;
}

std::optional<AirportData> loadAirportData(service::Database& db, service::ProcedureService& procedures,
                                           const std::string& icao) {
  // The read transaction spans every query below, including those inside the helpers, so the
  // result comes from one snapshot.
  service::Transaction snapshot(db, service::Transaction::Kind::Read);
  auto row = db.prepare(
      "SELECT airport_identifier, iata_ata_designator, airport_name, municipality, iso_country, airport_ref_latitude,"
      " airport_ref_longitude, elevation, transition_altitude, transition_level, speed_limit, speed_limit_altitude"
      " FROM airports WHERE airport_identifier = ?");
  row.bind(1, icao);
  // An unknown identifier returns nullopt before any other table is read.
  if (!row.step()) return std::nullopt;
  AirportData a;
  a.icao = row.getText(0);
  a.iata = row.getText(1);
  a.name = row.getText(2);
  a.municipality = row.getText(3);
  a.country = row.getText(4);
  a.lat = row.getDouble(5);
  a.lon = row.getDouble(6);
  a.elevationFt = optionalNumber(row, 7);
  a.transitionAltitude = optionalNumber(row, 8);
  a.transitionLevel = optionalNumber(row, 9);
  a.speedLimit = optionalNumber(row, 10);
  a.speedLimitAltitude = optionalNumber(row, 11);

  // dataStamp keeps its default when the meta row is missing.
  auto stamp = db.prepare("SELECT value FROM meta WHERE key = 'navdata_imported_at'");
  if (stamp.step()) a.dataStamp = stamp.getText(0);

  // Ends without a usable position are kept only by designator in runwaysWithoutPosition.
  a.runways = pairRunways(loadRunwayEnds(db, a.icao, a.runwaysWithoutPosition));
  auto freq = db.prepare(
      "SELECT communication_type, callsign, communication_frequency, frequency_units FROM frequencies"
      " WHERE airport_identifier = ? ORDER BY pk_id");
  freq.bind(1, a.icao);
  while (freq.step()) a.frequencies.push_back({freq.getText(0), freq.getText(1), freq.getDouble(2), freq.getText(3)});
  a.navaids = loadNavaids(db, a.lat, a.lon);
  // Procedures are loaded only when at least one runway could be placed.
  if (!a.runways.empty()) loadProcedures(procedures, a);
  return a;
}

}  // namespace vireo::charts
