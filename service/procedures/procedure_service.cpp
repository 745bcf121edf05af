/*
 * Builds the procedures reply for one airport. parseRequest checks the code and type, and
 * airportProceduresReply either serves a cached envelope or calls compose under a read
 * transaction. compose reads the airport, its procedure legs in stored order, the runways each
 * procedure serves and the runway rows, then emits one block per runway. composeProcedure orders
 * one procedure's legs for one runway into transitions. The reply cache is shared between requests
 * under mutex_ and is emptied when the import stamp or the AIRAC cycle used for magnetic
 * declination changes.
 */
#include "procedures/procedure_service.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vireo/geo/magnetic.hpp>

#include "airac.hpp"
#include "api.hpp"
#include "procedures/identifier.hpp"

namespace vireo::service {

namespace {

using nlohmann::json;

// Dividing a height in feet by this gives kilometres, the unit passed to the declination model
// below.
constexpr double kFeetPerKm = 1000 / 0.3048;

bool isCommonRoute(const std::string& transition) { return transition.empty() || transition == "ALL"; }

// Declination is served for the current AIRAC cycle's first day, as the cycle's charts are drawn.
double declinationYear() {
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  const AiracCycle cycle = airacCycleAt(now.count());
  // The cycle's effective day, a day count since the epoch, becomes a calendar date and then a
  // fractional year, so the value moves only when a new cycle takes effect.
  return geo::decimalYear(std::chrono::sys_days{std::chrono::days{cycle.effectiveDay}});
}

// Keeps a column's SQL type in the reply: NULL becomes JSON null, an INTEGER stays an integer and
// anything else is read as a double, so a stored 90 is sent as 90 rather than 90.0.
json numberOrNull(Statement& stmt, int column) {
  if (stmt.isNull(column)) return nullptr;
  if (stmt.columnType(column) == SQLITE_INTEGER) return stmt.getInt(column);
  return stmt.getDouble(column);
}

// The columns every served leg carries, named as the legs' record fields.
constexpr const char* kLegColumns =
    "seqno, route_type, procedure_identifier, transition_identifier, waypoint_icao_code, waypoint_identifier,"
    " waypoint_latitude, waypoint_longitude, waypoint_description_code, turn_direction, rnp, path_termination,"
    " recommanded_navaid, recommanded_navaid_latitude, recommanded_navaid_longitude, arc_radius, theta, rho,"
    " magnetic_course, route_distance_holding_distance_time, distance_time, altitude_description, altitude1,"
    " altitude2, transition_altitude, speed_limit_description, speed_limit, vertical_angle, center_waypoint,"
    " center_waypoint_latitude, center_waypoint_longitude, aircraft_category";

struct Procedure {
  std::string kind, identifier;
  std::vector<json> legs;
  std::set<std::string> runways;
};

const char* listOf(const std::string& kind) {
  return kind == "SID" ? "sids" : kind == "STAR" ? "stars" : "apps";
}

}  // namespace

json composeProcedure(std::string_view kind, const std::string& procedureIdentifier, const std::vector<json>& legs,
                      const std::string& runwayKey, const std::set<std::string>& airportRunwayKeys) {
  // Each leg goes to one bucket by its transition: the requested runway's own, the common route,
  // or a named transition; a transition naming another runway of the airport matches none and is
  // dropped.
  std::vector<json> runwayLegs, common;
  std::vector<std::pair<std::string, std::vector<json>>> named;  // in order of first appearance
  for (const json& leg : legs) {
    const std::string transition = normalizedIdentifier(leg.value("transition_identifier", ""));
    if (transition == runwayKey) {
      runwayLegs.push_back(leg);
    } else if (isCommonRoute(transition)) {
      common.push_back(leg);
    } else if (!airportRunwayKeys.count(transition)) {
      auto it = std::find_if(named.begin(), named.end(), [&](const auto& n) { return n.first == transition; });
      if (it == named.end()) it = named.insert(named.end(), {transition, {}});
      it->second.push_back(leg);
    }
  }
  const auto joined = [](std::initializer_list<const std::vector<json>*> parts) {
    std::vector<json> out;
    for (const auto* part : parts) out.insert(out.end(), part->begin(), part->end());
    return out;
  };
  const bool departure = kind == "SID";
  // For a SID on RW27 with legs A,B of RW27, common C and transition XYZ with D, own is A,B,C and
  // XYZ compiles to A,B,C,D; for a STAR the same legs give own C,A,B and XYZ D,C,A,B.
  const std::vector<json> own = departure ? joined({&runwayLegs, &common}) : joined({&common, &runwayLegs});
  json transitions = json::array();
  if (kind == "APP") transitions.push_back({{"transition_identifier", ""}, {"compiled_legs", own}});
  for (const auto& [identifier, transitionLegs] : named) {
    const std::vector<json> compiled = departure ? joined({&own, &transitionLegs}) : joined({&transitionLegs, &own});
    transitions.push_back({{"transition_identifier", identifier}, {"compiled_legs", compiled}});
  }
  return {{"procedure_identifier", procedureIdentifier}, {"transitions", std::move(transitions)}, {"compiled_legs", own}};
}

ProcedureService::ProcedureService(std::filesystem::path databaseFile) : pool_(std::move(databaseFile)) {}

// The length limit applies to the normalized code; an empty type becomes ALL before the allowed
// values are checked.
ProcedureService::Request ProcedureService::parseRequest(std::string_view icao, std::string_view type) {
  Request request{normalizedIdentifier(icao), normalizedIdentifier(type)};
  if (request.icao.size() < 3 || request.icao.size() > 8 ||
      !std::all_of(request.icao.begin(), request.icao.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    throw ApiError(400, "ICAO: must be 3 to 8 letters or digits");
  if (request.kind.empty()) request.kind = "ALL";
  if (request.kind != "ALL" && request.kind != "SID" && request.kind != "STAR" && request.kind != "APP")
    throw ApiError(400, "type: must be ALL, SID, STAR or APP");
  return request;
}

std::string ProcedureService::airportProceduresReply(std::string_view icao, std::string_view type) {
  const Request request = parseRequest(icao, type);
  const std::string key = request.icao + "|" + request.kind;
  auto db = pool_.acquire();
  Transaction snapshot(*db, Transaction::Kind::Read);
  // An import stamps the data; the declination changes with the AIRAC cycle.
  auto stampOf = db->prepare("SELECT value FROM meta WHERE key = 'navdata_imported_at'");
  // The second part is the declination year counted in whole days; it changes only when a new
  // AIRAC cycle takes effect, and a missing import stamp leaves the first part empty.
  const std::string stamp = (stampOf.step() ? stampOf.getText(0) : std::string()) + "|" +
                            std::to_string(static_cast<long>(declinationYear() * 365.25));
  {
    std::lock_guard lock(mutex_);
    // A changed stamp empties the whole cache before the lookup, so no reply built from older data
    // or an older declination is served.
    if (stamp != cacheStamp_) {
      cache_.clear();
      cacheStamp_ = stamp;
    }
    if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
  }
  // Composed outside the lock so a slow build does not hold up cache hits; two requests for one
  // key may both compose, and emplace keeps the first stored. Invalid UTF-8 in the data is
  // replaced rather than thrown.
  std::string text = envelope(0, "success", compose(*db, request)).dump(-1, ' ', false, json::error_handler_t::replace);
  std::lock_guard lock(mutex_);
  // The reply is cached only if no newer stamp replaced the cache meanwhile; once kCachedReplies
  // entries are held, the whole cache is emptied instead of evicting one.
  if (stamp == cacheStamp_) {
    if (cache_.size() >= kCachedReplies) cache_.clear();
    cache_.emplace(key, text);
  }
  return text;
}

json ProcedureService::compose(Database& db, const Request& request) {
  const std::string& ident = request.icao;
  const std::string& kind = request.kind;
  auto airport = db.prepare(
      "SELECT airport_ref_latitude, airport_ref_longitude, elevation FROM airports WHERE airport_identifier = ?");
  airport.bind(1, ident);
  if (!airport.step()) throw ApiError(404, "Airport " + ident + " not found");
  const double airportLat = airport.getDouble(0), airportLon = airport.getDouble(1);
  const double airportElevationFt = airport.isNull(2) ? 0.0 : airport.getDouble(2);
  const double year = declinationYear();

  // Procedures in authored order, with their legs and runways.
  std::vector<Procedure> procedures;
  // Maps kind and identifier to the procedure's position, so a SID and a STAR sharing an
  // identifier stay apart and one procedure's legs are grouped even when rows of others come
  // between them.
  std::map<std::pair<std::string, std::string>, std::size_t> index;
  auto legs = db.prepare(std::string("SELECT ") + kLegColumns + ", procedure_kind" +
                          " FROM procedure_legs WHERE airport_identifier = ?1 AND (?2 = 'ALL' OR procedure_kind = ?2)"
                          " ORDER BY id");
  legs.bind(1, ident).bind(2, kind);
  while (legs.step()) {
    // procedure_kind is appended after the leg columns, so its index is the last column whatever
    // kLegColumns lists; column 2 is procedure_identifier.
    const int kindColumn = legs.columnCount() - 1;
    const std::string procedureKind = legs.getText(kindColumn);
    const std::string identifier = legs.getText(2);
    auto [it, added] = index.try_emplace({procedureKind, identifier}, procedures.size());
    if (added) procedures.push_back({procedureKind, identifier, {}, {}});
    procedures[it->second].legs.push_back(rowObject(legs, kindColumn));
  }
  auto served = db.prepare(
      "SELECT procedure_kind, procedure_identifier, runway_identifier FROM procedure_runways WHERE airport_identifier = ?");
  served.bind(1, ident);
  while (served.step()) {
    // Runway links of procedures not read above, such as those of another kind when one type is
    // requested, are skipped.
    const auto it = index.find({served.getText(0), served.getText(1)});
    if (it != index.end()) procedures[it->second].runways.insert(served.getText(2));
  }

  auto runways = db.prepare(
      "SELECT runway_identifier, runway_true_bearing, landing_threshold_elevation, runway_latitude, runway_longitude"
      " FROM runways WHERE airport_identifier = ? ORDER BY id");
  runways.bind(1, ident);
  struct Runway {
    std::string key;
    json trueBearing, elevation;
    std::optional<std::pair<double, double>> threshold;
  };
  std::vector<Runway> runwayList;
  std::set<std::string> runwayKeys;
  while (runways.step()) {
    Runway r{normalizedIdentifier(runways.getText(0)), numberOrNull(runways, 1), numberOrNull(runways, 2), std::nullopt};
    if (!runways.isNull(3) && !runways.isNull(4)) r.threshold = {runways.getDouble(3), runways.getDouble(4)};
    runwayKeys.insert(r.key);
    runwayList.push_back(std::move(r));
  }

  json blocks = json::object();
  for (const Runway& r : runwayList) {
    // Declination is taken at the threshold, or at the airport reference point without
    // coordinates, and at the threshold elevation or else the airport's (0 ft when both are null);
    // it is rounded to hundredths, e.g. 3.14159 gives round(314.159)/100 = 3.14.
    const auto [lat, lon] = r.threshold.value_or(std::make_pair(airportLat, airportLon));
    const double elevationFt = r.elevation.is_number() ? r.elevation.get<double>() : airportElevationFt;
    const double declination = geo::magneticDeclination(lat, lon, elevationFt / kFeetPerKm, year);
    json block = {
        {"runway_identifier", r.key},
        {"runway_metadata",
         {{"threshold_elevation", r.elevation},
          {"magnetic_declination", std::round(declination * 100) / 100},
          {"true_bearing", r.trueBearing}}},
        {"threshold_coordinate", r.threshold ? json{{"lat", r.threshold->first}, {"lon", r.threshold->second}} : json(nullptr)},
        {"sids", json::array()},
        {"stars", json::array()},
        {"apps", json::array()},
    };
    // A procedure appears under every runway procedure_runways names for it, composed separately
    // for each; lists keep the stored procedure order.
    for (const Procedure& p : procedures) {
      if (!p.runways.count(r.key)) continue;
      block[listOf(p.kind)].push_back(composeProcedure(p.kind, p.identifier, p.legs, r.key, runwayKeys));
    }
    blocks[r.key] = std::move(block);
  }
  return {{"airport_icao", ident}, {"runways", std::move(blocks)}};
}

}  // namespace vireo::service
