/*
 * Implements DispatchService. Each endpoint parses a JSON body or a query string, checks its
 * fields with the helpers here (badField throws on the first bad value), resolves airports and
 * aircraft against the current navigation data, and then hands off to the store or to route
 * planning and OFP computation. The constructor picks the atmosphere once. prepare creates the
 * dispatch schema on a pooled connection, and seedDemo builds demo records a single time, guarded
 * by a meta row.
 */
#include "dispatch_service.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "atmosphere_seam.hpp"
#include "iso_time.hpp"
#include "messages.hpp"
#include "log.hpp"
#include "plan_import.hpp"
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

// Length cap for flight, OFP and template ids.
constexpr std::size_t kIdLength = 64;

// A missing or null member gives the fallback, which is not checked against maxLength; an empty
// string that is sent comes back empty, not as the fallback.
std::string optionalString(const json& object, const char* field, std::size_t maxLength, std::string fallback = {}) {
  const auto it = object.find(field);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_string()) badField(field, "must be a string");
  std::string text = it->get<std::string>();
  if (text.size() > maxLength) badField(field, "is too long");
  return text;
}

// Matching is exact and case-sensitive; a rejection lists the allowed values, for example "must be
// one of IFR, VFR".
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
  // An empty text is treated as missing and gives now; a valid time is re-formatted through
  // isoTime, so the stored form is normalised.
  const std::string text = optionalString(request, "departure_time", 40);
  if (text.empty()) return service::isoTime(nowMs);
  const auto ms = parseIsoTime(text);
  if (!ms) badField("departure_time", "must be an ISO 8601 time like 2026-12-16T06:30:00Z");
  return service::isoTime(*ms);
}

// A procedure selection: `departure` and `arrival` objects whose members are texts or null.
void checkSelection(const json& procedures) {
  // A null selection means no selection; a missing or null side is skipped, and each member must
  // be null or a text of at most 32 bytes.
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
  // The total size is checked after the per-member checks, against the compact dump of the whole
  // object.
  if (procedures.dump().size() > 4096) badField("procedures", "is too large");
}

// A known airport by ICAO code; a PilotError names an unknown one.
const AirportInfo& airportOf(const NavData& nav, const json& request, const char* field) {
  // The code is trimmed and uppercased before lookup, so " zspd " finds ZSPD.
  const std::string icao = service::upper(service::trim(requireString(request, field, 8)));
  const AirportInfo* airport = nav.airport(icao);
  // The ICAO code fills the message, and the field name goes into the error details.
  if (!airport) throw PilotError(Message::UnknownAirport, {{"icao", icao}}, {{"field", field}});
  return *airport;
}

json waypointsOf(const std::vector<RoutePoint>& points) {
  json out = json::array();
  for (const RoutePoint& p : points) {
    // The ident is sent twice, as both ident and waypoint_id.
    json w = {{"ident", p.ident}, {"waypoint_id", p.ident}, {"lonx", p.lon}, {"laty", p.lat}, {"kind", p.kind}};
    if (!p.viaAirway.empty()) w["via_airway"] = p.viaAirway;
    out.push_back(std::move(w));
  }
  return out;
}

// Missing or null gives the fallback; NaN and infinity are rejected; the bounds are inclusive and
// are shown with %g, as in "must be from 0 to 999".
double numberField(const json& object, const char* field, double min, double max, double fallback) {
  const auto it = object.find(field);
  if (it == object.end() || it->is_null()) return fallback;
  if (!it->is_number() || !std::isfinite(it->get<double>())) badField(field, "must be a number");
  const double value = it->get<double>();
  if (value < min || value > max) {
    char range[96];
    std::snprintf(range, sizeof range, "must be from %g to %g", min, max);
    badField(field, range);
  }
  return value;
}

// The route as sent: [{waypoint_id, ident, lonx, laty}], between the two airports (which take
// their own coordinates whether or not the route names them).
std::vector<RoutePoint> routeOf(const json& request, const AirportInfo& departure, const AirportInfo& destination) {
  // The departure airport always comes first, with its own coordinates.
  std::vector<RoutePoint> points = {{departure.ident, departure.lat, departure.lon, "Airport", ""}};
  const auto it = request.find("route");
  if (it != request.end() && !it->is_null()) {
    if (!it->is_array()) badField("route", "must be an array");
    if (it->size() > 2000) badField("route", "has more than 2000 points");
    for (std::size_t i = 0; i < it->size(); ++i) {
      const json& w = (*it)[i];
      const std::string where = "route[" + std::to_string(i) + "]";
      if (!w.is_object()) badField(where, "must be an object");
      std::string ident = service::upper(service::trim(optionalString(w, "ident", 32)));
      // waypoint_id is used only when ident is missing or blank.
      if (ident.empty()) ident = service::upper(service::trim(optionalString(w, "waypoint_id", 32)));
      // A NaN fallback marks a missing coordinate, and the next line rejects it.
      const double lon = numberField(w, "lonx", -180, 180, NAN), lat = numberField(w, "laty", -90, 90, NAN);
      if (ident.empty() || std::isnan(lat) || std::isnan(lon)) badField(where, "needs ident, lonx and laty");
      // Only a first point that names the departure, or a last point that names the destination,
      // is dropped; so [ZSPD, A, B, ZBAA] becomes the ZSPD airport, A, B, then the ZBAA airport,
      // while an airport ident in the middle stays as a waypoint.
      const bool airportEnd = (i == 0 && ident == departure.ident) || (i + 1 == it->size() && ident == destination.ident);
      if (airportEnd) continue;
      points.push_back({ident, lat, lon, "Waypoint", ""});
    }
  }
  points.push_back({destination.ident, destination.lat, destination.lon, "Airport", ""});
  return points;
}

}  // namespace

DispatchService::DispatchService(const std::filesystem::path& databaseFile, Clock clock, DispatchOptions options)
    : pool_(databaseFile), store_(pool_, std::move(clock)), navData_(pool_), options_(std::move(options)) {
  // The atmosphere is fixed for the service's lifetime: synthetic when a weather seed is set, and
  // ISA still air otherwise.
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
  // An empty status or "all" means no filter; any other value must be one of those listed.
  if (const std::string* status = service::queryValue(query, "status"); status && !status->empty() && *status != "all")
    filter.status = oneOf(*status, "status", {"active", "inactive", "completed", "cancelled"});
  if (const std::string* type = service::queryValue(query, "flight_type"); type && !type->empty() && *type != "all")
    filter.flightType = oneOf(*type, "flight_type", {"scheduled", "temporary"});
  // limit is bounded to 1–200 with 50 as the default; offset is bounded to 0–1,000,000 with 0 as
  // the default.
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
  // The callsign falls back to the flight number only when it is missing or null; a blank callsign
  // stays empty after trimming.
  flight.callsign = service::upper(service::trim(optionalString(request, "callsign", 16, flight.flightNumber)));
  // The default "temporary" still passes through oneOf, so an empty string that is sent is
  // rejected.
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
  // Returns null data, which answer wraps in a success envelope.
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
  // A missing procedures member becomes null, which checkSelection accepts and which is passed to
  // setProcedures as it is.
  const json procedures = request.value("procedures", json(nullptr));
  checkSelection(procedures);
  store_.setProcedures(userId, id, procedures);
  return nullptr;
}

json DispatchService::templateCreate(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const std::string flightId = requireString(request, "flight_id", kIdLength);
  const std::string name = service::trim(requireString(request, "name", 80));
  // A name made only of whitespace is rejected after trimming.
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
  // The user is not used; the text is parsed against the current navigation data.
  return parseRoute(*navData_.current(), text).document;
}

json DispatchService::routePlan(std::int64_t, std::string_view body) {
  const json request = parseObject(body);
  // The snapshot is held for the whole request, so both airport lookups and the planning read the
  // same data.
  const auto nav = navData_.current();
  const AirportInfo& departure = airportOf(*nav, request, "departure_airport");
  const AirportInfo& destination = airportOf(*nav, request, "destination_airport");
  if (departure.ident == destination.ident) badField("destination_airport", "must differ from the departure");
  int maxRoutes = 3;
  // A constraints value that is not an object is ignored here; max_routes must be an integer from
  // 1 to 8.
  if (const auto c = request.find("constraints"); c != request.end() && c->is_object()) {
    if (const auto m = c->find("max_routes"); m != c->end()) {
      if (!m->is_number_integer() || m->get<int>() < 1 || m->get<int>() > 8) badField("constraints.max_routes", "must be 1 to 8");
      maxRoutes = m->get<int>();
    }
  }
  json routes = json::array();
  for (const PlannedRoute& r : planRoutes(*nav, departure, destination, maxRoutes)) {
    // The distance is rounded to 0.1 NM, so 583.47 becomes 583.5.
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

json DispatchService::ofpCalculate(std::int64_t userId, std::string_view body) {
  json request = parseObject(body);
  const auto nav = navData_.current();
  OfpInput in;
  in.departure = airportOf(*nav, request, "departure_icao");
  in.destination = airportOf(*nav, request, "destination_icao");
  const std::string type = service::upper(service::trim(requireString(request, "aircraft_type", 8)));
  in.aircraft = performanceOf(type);
  // An unknown type is reported as a PilotError naming the type and the field.
  if (!in.aircraft) throw PilotError(Message::UnknownAircraft, {{"type", type}}, {{"field", "aircraft_type"}});
  in.route = routeOf(request, in.departure, in.destination);
  // The route always holds both airport ends, so a size below 3 means no waypoint between them; a
  // round trip needs at least one.
  if (in.departure.ident == in.destination.ident && in.route.size() < 3) throw PilotError(Message::RouteTooShort, {});
  in.aircraftReg = service::upper(service::trim(optionalString(request, "aircraft_reg", 16)));
  if (in.aircraftReg.empty()) in.aircraftReg = "N/A";
  in.flightNumber = service::upper(service::trim(optionalString(request, "flight_number", 16)));
  // The default flight number joins the two codes, as in ZSPDZBAA.
  if (in.flightNumber.empty()) in.flightNumber = in.departure.ident + in.destination.ident;
  in.callsign = service::upper(service::trim(optionalString(request, "callsign", 16)));
  if (in.callsign.empty()) in.callsign = in.flightNumber;
  in.routeString = service::trim(optionalString(request, "route_string", 4000));
  in.costIndex = numberField(request, "cost_index", 0, 999, 40);
  in.reserveFuel = numberField(request, "reserve_fuel", 0, 1e6, 1200);
  // Passengers are rounded to a whole count.
  in.passengers = std::round(numberField(request, "passengers", 0, 850, 0));
  in.payload = numberField(request, "payload", 0, 1e6, 0);
  in.fuelPolicy = oneOf(optionalString(request, "fuel_policy", 16, "standard"), "fuel_policy",
                        {"minimum", "economy", "standard", "conservative"});
  // Missing constraints become an empty object, which gives every default below; a value that is
  // present but not an object is rejected.
  const json constraints = request.value("constraints", json::object());
  if (!constraints.is_object()) badField("constraints", "must be an object");
  in.flightRules = oneOf(optionalString(constraints, "flight_rules", 8, "IFR"), "flight_rules", {"IFR", "VFR"});
  // Without a given altitude, the aircraft family's optimum is used.
  in.cruiseAltitudeFt = numberField(constraints, "cruise_altitude_ft", 1000, 60000, in.aircraft->family->optimumFt);
  in.avgPassengerWeight = numberField(constraints, "avg_passenger_weight", 1, 300, 86);
  in.cargoWeight = numberField(constraints, "cargo_weight", 0, 1e6, 0);
  in.taxiFuel = numberField(constraints, "taxi_fuel", 0, 1e5, 250);
  in.alternateFuel = numberField(constraints, "alternate_fuel", 0, 1e6, 700);
  in.extraFuel = numberField(constraints, "extra_fuel", 0, 1e6, 0);
  // departureTimeOf returns isoTime output, so this dereference relies on parseIsoTime reading
  // that format back.
  in.departureTimeMs = *parseIsoTime(departureTimeOf(request, store_.now()));
  json ofp = computeAndStore(userId, in, *nav);
  // The inputs, without the route, are attached after computeAndStore has run.
  request.erase("route");
  ofp["inputs"] = std::move(request);
  return ofp;
}

json DispatchService::computeAndStore(std::int64_t userId, OfpInput& in, const NavData& nav) {
  // Shared by ofpCalculate and seedDemo: picks the alternate nearest to the destination, computes
  // the OFP with the service atmosphere, and stores it.
  in.alternate = nearestAlternate(nav, in.destination, *in.aircraft);
  json ofp = computeOfp(in, *atmosphere_);
  store_.addOfp(userId, ofp);
  return ofp;
}

json DispatchService::simbriefImport(std::int64_t userId, std::string_view body) {
  const json request = parseObject(body);
  const json& raw = service::requireMember(request, "simbrief_user_id");
  // Accepts an unsigned number or a string; a negative or fractional number becomes empty and is
  // rejected below.
  std::string pilotId = raw.is_number_unsigned() ? std::to_string(raw.get<std::uint64_t>())
                        : raw.is_string()        ? service::trim(raw.get<std::string>())
                                                 : std::string();
  if (pilotId.empty() || pilotId.size() > 20 || pilotId.find_first_not_of("0123456789") != std::string::npos)
    badField("simbrief_user_id", "must be 1 to 20 decimal digits");
  const auto stored = store_.pilotPlan(pilotId);
  // With no plan stored for the pilot, the data is null rather than an error.
  if (!stored) return nullptr;
  const auto& [plan, type] = *stored;
  const auto nav = navData_.current();
  // The aircraft is looked up first but checked after the plan, so a plan that the new navigation
  // data rejects gives 409 before an unknown type can be reported.
  const AircraftPerformance* aircraft = performanceOf(type);
  try {
    checkExportedPlan(plan, *nav);
  } catch (const std::invalid_argument& e) {
    // Checked when it was stored; only new navigation data can make it fail now.
    throw ApiError(409, std::string("The stored plan can no longer be used: ") + e.what());
  }
  if (!aircraft) throw PilotError(Message::UnknownAircraft, {{"type", type}});
  OfpInput in = ofpInputOfPlan(plan, *nav, *aircraft, store_.now());
  in.alternate = nearestAlternate(*nav, in.destination, *aircraft);
  json ofp = computeOfp(in, *atmosphere_);
  // The plan is dumped compactly, replacing invalid UTF-8 rather than throwing.
  ofp["raw_data"] = json{{"simbrief_data", plan}}.dump(-1, ' ', false, json::error_handler_t::replace);
  // Both airports get an empty NOTAM list and a null ATIS.
  const json airportExtras = {{"notam", json::array()}, {"atis", nullptr}};
  ofp["simbrief_metadata"] = {{"departure", airportExtras}, {"destination", airportExtras}};
  store_.addOfp(userId, ofp);
  return ofp;
}

// Errors name the command-line flags, because their messages are meant for the command that
// imports the plan.
void DispatchService::importPlan(const std::string& pilotId, const std::string& aircraftType, const std::string& text) {
  if (pilotId.empty() || pilotId.size() > 20 || pilotId.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("--pilot-id must be 1 to 20 decimal digits");
  const std::string type = service::upper(service::trim(aircraftType));
  if (!performanceOf(type)) throw std::invalid_argument("--aircraft " + type + " is not one of the aircraft options");
  // Parsing without exceptions; a discarded value marks text that is not JSON.
  const json plan = json::parse(text, nullptr, false);
  if (plan.is_discarded()) throw std::invalid_argument("the file is not JSON");
  // The plan is checked before it is stored, so a later failure in simbriefImport can only come
  // from changed navigation data.
  checkExportedPlan(plan, *navData_.current());
  store_.storePilotPlan(pilotId, type, plan);
}

void DispatchService::seedDemo() {
  std::int64_t userId = 0;
  {
    auto db = pool_.acquire();
    auto seeded = db->prepare("SELECT 1 FROM meta WHERE key = 'dispatch_demo_seeded'");
    // A marker row means demo records already exist, so seeding runs at most once.
    if (seeded.step()) return;
    auto user = db->prepare("SELECT id FROM users WHERE username = ?");
    user.bind(1, options_.demoUser);
    // Without the demo user nothing is seeded and no marker is written, so a later call tries
    // again.
    if (!user.step()) return;
    userId = user.getInt(0);
  }
  const auto nav = navData_.current();
  const std::int64_t now = store_.now();
  // One hour in milliseconds.
  constexpr std::int64_t kHour = 3600'000;
  struct DemoFlight {
    const char *from, *to, *type, *number, *flightType, *status;
    std::int64_t departureOffsetMs;
  };
  // Every status, a long-haul flight and one under 2,500 kg of fuel, for the roster and the monitor.
  const DemoFlight flights[] = {
      {"ZSPD", "ZBAA", "A320", "MU5101", "scheduled", "active", 2 * kHour},
      {"ZBAA", "ZSPD", "B738", "CA1501", "scheduled", "inactive", 26 * kHour},
      {"ZSSS", "ZBAA", "A20N", "FM9101", "temporary", "completed", -46 * kHour},
      {"ZBAA", "ZSSS", "A321", "CA1883", "scheduled", "cancelled", -20 * kHour},
      {"ZBAA", "EGLL", "B77W", "CA937", "scheduled", "inactive", 50 * kHour},
      {"ZSSS", "ZSPD", "C208", "B9801", "temporary", "inactive", 5 * kHour},
  };
  std::vector<std::string> ids;
  for (const DemoFlight& f : flights) {
    const AirportInfo* dep = nav->airport(f.from);
    const AirportInfo* arr = nav->airport(f.to);
    // A flight whose airports are not in the data is skipped.
    if (!dep || !arr) continue;
    const PlannedRoute route = planRoutes(*nav, *dep, *arr, 1).front();
    OfpInput in;
    in.departure = *dep;
    in.destination = *arr;
    in.aircraft = performanceOf(f.type);
    in.route = route.points;
    in.routeString = route.routeString;
    in.flightNumber = in.callsign = f.number;
    in.cruiseAltitudeFt = in.aircraft->family->optimumFt;
    // Aircraft under 10,000 kg maximum takeoff weight get fixed light loads; larger ones carry a
    // payload 3,000 kg below the limit, for example a maximum zero-fuel weight of 62,500 kg with a
    // 42,600 kg empty weight gives 16,900 kg.
    const bool small = in.aircraft->maxTakeoffKg < 10000;
    in.passengers = small ? 6 : 150;
    in.payload = small ? 600 : in.aircraft->maxZeroFuelKg - in.aircraft->emptyKg - 3000;
    in.taxiFuel = small ? 10 : 250;
    // Larger aircraft keep the OfpInput defaults for alternate and reserve fuel.
    in.alternateFuel = small ? 60 : in.alternateFuel;
    in.reserveFuel = small ? 70 : in.reserveFuel;
    in.departureTimeMs = now + f.departureOffsetMs;
    const json ofp = computeAndStore(userId, in, *nav);
    NewFlight flight{ofp["ofp_id"], f.number, f.number, f.flightType, service::isoTime(in.departureTimeMs),
                     "Demo flight, not for navigation.", f.status};
    ids.push_back(store_.saveFlight(userId, flight));
  }
  // Templates are made only when at least the first two flights were saved.
  if (ids.size() >= 2) {
    store_.createTemplate(userId, ids[0], "Shanghai - Beijing shuttle", "Demo template");
    store_.createTemplate(userId, ids[1], "Beijing - Shanghai return", "");
  }
  // The demo pilot's plan is stored only when a demo pilot id is configured and both airports
  // exist.
  if (!options_.demoPilotId.empty()) {
    if (const AirportInfo *dep = nav->airport("ZSPD"), *arr = nav->airport("ZBAA"); dep && arr)
      store_.storePilotPlan(options_.demoPilotId, "A320", exportedPlanOf(planRoutes(*nav, *dep, *arr, 1).front(), *dep, *arr, "A320"));
  }
  auto db = pool_.acquire();
  // The marker is written only after every demo record has been created.
  db->exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('dispatch_demo_seeded', '1')");
  service::logEvent(service::LogLevel::Info, "demo dispatch records created", {{"flights", ids.size()}});
}

}  // namespace vireo::dispatch
