#include "dispatch_service.hpp"

#include <algorithm>

#include "atmosphere_seam.hpp"
#include "iso_time.hpp"
#include "messages.hpp"
#include "route_parser.hpp"
#include "route_planner.hpp"
#include "request_fields.hpp"

namespace vireo::dispatch {

using nlohmann::json;
using service::ApiError;
using service::badField;
using service::parseObject;
using service::requireString;

namespace {

constexpr std::size_t kIdLength = 64;

std::string optionalString(const json& object, const char* field, std::size_t maxLength, std::string fallback = {}) {
  const auto it = object.find(field);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_string()) badField(field, "must be a string");
  std::string text = it->get<std::string>();
  if (text.size() > maxLength) badField(field, "is too long");
  return text;
}

std::string oneOf(const std::string& value, const char* field, std::initializer_list<const char*> allowed) {
  if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return value == a; })) {
    std::string list;
    for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    badField(field, "must be one of " + list);
  }
  return value;
}

// A departure time as sent (ISO 8601), checked; missing: now.
std::string departureTimeOf(const json& request, std::int64_t nowMs) {
  const std::string text = optionalString(request, "departure_time", 40);
  if (text.empty()) return service::isoTime(nowMs);
  const auto ms = parseIsoTime(text);
  if (!ms) badField("departure_time", "must be an ISO 8601 time like 2026-12-16T06:30:00Z");
  return service::isoTime(*ms);
}

// A procedure selection: `departure` and `arrival` objects whose members are texts or null.
void checkSelection(const json& procedures) {
  if (procedures.is_null()) return;
  if (!procedures.is_object()) badField("procedures", "must be an object or null");
  for (const char* side : {"departure", "arrival"}) {
    const auto it = procedures.find(side);
    if (it == procedures.end() || it->is_null()) continue;
    if (!it->is_object()) badField("procedures", std::string(side) + " must be an object");
    for (const auto& [name, value] : it->items()) {
      if (!value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().size() <= 32))
        badField("procedures", std::string(side) + "." + name + " must be a short text or null");
    }
  }
  if (procedures.dump().size() > 4096) badField("procedures", "is too large");
}

// A known airport by ICAO code; a PilotError names an unknown one.
const AirportInfo& airportOf(const NavData& nav, const json& request, const char* field) {
  const std::string icao = service::upper(service::trim(requireString(request, field, 8)));
  const AirportInfo* airport = nav.airport(icao);
  if (!airport) throw PilotError(Message::UnknownAirport, {{"icao", icao}}, {{"field", field}});
  return *airport;
}

json waypointsOf(const std::vector<RoutePoint>& points) {
  json out = json::array();
  for (const RoutePoint& p : points) {
    json w = {{"ident", p.ident}, {"waypoint_id", p.ident}, {"lonx", p.lon}, {"laty", p.lat}, {"kind", p.kind}};
    if (!p.viaAirway.empty()) w["via_airway"] = p.viaAirway;
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace

DispatchService::DispatchService(const std::filesystem::path& databaseFile, Clock clock, DispatchOptions options)
    : pool_(databaseFile), store_(pool_, std::move(clock)), navData_(pool_), options_(std::move(options)) {
  if (options_.weatherSeed) atmosphere_ = std::make_unique<SyntheticAtmosphere>(*options_.weatherSeed);
  else atmosphere_ = std::make_unique<StillIsaAtmosphere>();
}

DispatchService::~DispatchService() = default;

void DispatchService::prepare() {
  auto db = pool_.acquire();
  createDispatchSchema(*db);
}

json DispatchService::flightList(std::int64_t userId, const service::Query& query) {
  FlightFilter filter;
  if (const std::string* status = service::queryValue(query, "status"); status && !status->empty() && *status != "all")
    filter.status = oneOf(*status, "status", {"active", "inactive", "completed", "cancelled"});
  if (const std::string* type = service::queryValue(query, "flight_type"); type && !type->empty() && *type != "all")
    filter.flightType = oneOf(*type, "flight_type", {"scheduled", "temporary"});
  filter.limit = static_cast<int>(service::queryInteger(query, "limit", 1, 200, 50));
  filter.offset = static_cast<int>(service::queryInteger(query, "offset", 0, 1'000'000, 0));
  return store_.listFlights(userId, filter);
}

json DispatchService::flightDetail(std::int64_t userId, const service::Query& query) {
  const std::string* id = service::queryValue(query, "flight_id");
  if (!id || id->empty()) badField("flight_id", "is required");
  if (id->size() > kIdLength) badField("flight_id", "is too long");
  return store_.flight(userId, *id);
}

json DispatchService::flightSave(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  NewFlight flight;
  flight.ofpId = requireString(request, "ofp_id", kIdLength);
  flight.flightNumber = service::upper(service::trim(requireString(request, "flight_number", 16)));
  flight.callsign = service::upper(service::trim(optionalString(request, "callsign", 16, flight.flightNumber)));
  flight.flightType = oneOf(optionalString(request, "flight_type", 16, "temporary"), "flight_type", {"scheduled", "temporary"});
  flight.departureTime = departureTimeOf(request, store_.now());
  flight.notes = optionalString(request, "notes", 2000);
  return {{"flight_id", store_.saveFlight(userId, flight)}};
}

json DispatchService::flightUpdate(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  FlightChange change;
  change.flightId = requireString(request, "flight_id", kIdLength);
  change.ofpId = requireString(request, "ofp_id", kIdLength);
  change.flightNumber = service::upper(service::trim(requireString(request, "flight_number", 16)));
  change.departureTime = departureTimeOf(request, store_.now());
  change.notes = optionalString(request, "notes", 2000);
  store_.updateFlight(userId, change);
  return nullptr;
}

json DispatchService::flightDelete(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  store_.deleteFlight(userId, requireString(request, "flight_id", kIdLength));
  return nullptr;
}

json DispatchService::flightStatus(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string id = requireString(request, "flight_id", kIdLength);
  const std::string status = oneOf(requireString(request, "status", 16), "status", {"active", "inactive", "completed", "cancelled"});
  store_.setStatus(userId, id, status);
  return nullptr;
}

json DispatchService::flightProcedures(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string id = requireString(request, "flight_id", kIdLength);
  const json procedures = request.value("procedures", json(nullptr));
  checkSelection(procedures);
  store_.setProcedures(userId, id, procedures);
  return nullptr;
}

json DispatchService::templateCreate(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string flightId = requireString(request, "flight_id", kIdLength);
  const std::string name = service::trim(requireString(request, "name", 80));
  if (name.empty()) badField("name", "must not be blank");
  return {{"template_id", store_.createTemplate(userId, flightId, name, optionalString(request, "description", 500))}};
}

json DispatchService::templateList(std::int64_t userId) { return store_.listTemplates(userId); }

json DispatchService::templateDetail(std::int64_t userId, const service::Query& query) {
  const std::string* id = service::queryValue(query, "template_id");
  if (!id || id->empty()) badField("template_id", "is required");
  if (id->size() > kIdLength) badField("template_id", "is too long");
  return store_.templateDetail(userId, *id);
}

json DispatchService::templateUpdate(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string id = requireString(request, "template_id", kIdLength);
  const std::string name = service::trim(requireString(request, "name", 80));
  if (name.empty()) badField("name", "must not be blank");
  store_.updateTemplate(userId, id, name, optionalString(request, "description", 500));
  return nullptr;
}

json DispatchService::templateDelete(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  store_.deleteTemplate(userId, requireString(request, "template_id", kIdLength));
  return nullptr;
}

json DispatchService::routeParse(std::int64_t, std::string_view body) {
  const json request = parseObject(body);
  const std::string text = requireString(request, "route_string", 4000);
  return parseRoute(*navData_.current(), text).document;
}

json DispatchService::routePlan(std::int64_t, std::string_view body) {
  const json request = parseObject(body);
  const auto nav = navData_.current();
  const AirportInfo& departure = airportOf(*nav, request, "departure_airport");
  const AirportInfo& destination = airportOf(*nav, request, "destination_airport");
  if (departure.ident == destination.ident) badField("destination_airport", "must differ from the departure");
  int maxRoutes = 3;
  if (const auto c = request.find("constraints"); c != request.end() && c->is_object()) {
    if (const auto m = c->find("max_routes"); m != c->end()) {
      if (!m->is_number_integer() || m->get<int>() < 1 || m->get<int>() > 8) badField("constraints.max_routes", "must be 1 to 8");
      maxRoutes = m->get<int>();
    }
  }
  json routes = json::array();
  for (const PlannedRoute& r : planRoutes(*nav, departure, destination, maxRoutes)) {
    routes.push_back({{"route_string", r.routeString},
                      {"total_distance_nm", std::round(r.distanceNm * 10) / 10},
                      {"departure_lonx", departure.lon}, {"departure_laty", departure.lat},
                      {"destination_lonx", destination.lon}, {"destination_laty", destination.lat},
                      {"kind", r.greatCircle ? "great_circle" : "airways"},
                      {"airways", r.airways},
                      {"waypoints", waypointsOf(r.points)}});
  }
  return {{"routes", std::move(routes)}};
}

}  // namespace vireo::dispatch
