/*
 * Checks plans that pilots export as JSON, turns a checked plan into an OfpInput, and writes a
 * planned route back out in the same form. checkExportedPlan must pass, with the same NavData,
 * before ofpInputOfPlan runs, because the conversion dereferences the airport lookups and fix
 * positions without testing them again. Figures may arrive as JSON numbers or as numeric texts.
 * exportedPlanOf writes every figure as text, which numberOf reads back, so an exported plan can
 * be imported again.
 */
#include "plan_import.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <stdexcept>

namespace vireo::dispatch {

using nlohmann::json;

namespace {

// A number sent as a number or as a numeric text.
std::optional<double> numberOf(const json& value) {
  // std::from_chars skips no whitespace and takes no leading '+', and the whole text must be used,
  // so "12.5" gives 12.5 while " 12", "+12" and "12.5kg" give none; inf and nan are refused as
  // well.
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  double out = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(out)) return std::nullopt;
  return out;
}

// A missing section, a section that is not an object, a missing name and a value that is not
// numeric all give none, so callers fall back to a default in each case.
std::optional<double> member(const json& plan, const char* section, const char* name) {
  const auto s = plan.find(section);
  if (s == plan.end() || !s->is_object()) return std::nullopt;
  const auto v = s->find(name);
  return v == s->end() ? std::nullopt : numberOf(*v);
}

// A value that is not a string reads as empty, the same as a missing one.
std::string text(const json& plan, const char* section, const char* name) {
  const auto s = plan.find(section);
  if (s == plan.end() || !s->is_object()) return {};
  const auto v = s->find(name);
  return v != s->end() && v->is_string() ? v->get<std::string>() : std::string();
}

std::string icaoOf(const json& plan, const char* side) { return text(plan, side, "icao_code"); }

// Dropped from the route: the climb and descent markers, and airport entries, because
// ofpInputOfPlan adds both airports itself from the navigation data.
bool skipped(const json& fix) {
  const std::string ident = fix.value("ident", "");
  return ident == "TOC" || ident == "TOD" || fix.value("type", "") == "apt";
}

// For example, fixed(31.5, 6) gives "31.500000".
std::string fixed(double value, int decimals) {
  char out[32];
  std::snprintf(out, sizeof out, "%.*f", decimals, value);
  return out;
}

}  // namespace

void checkExportedPlan(const json& plan, const NavData& nav) {
  if (!plan.is_object()) throw std::invalid_argument("the plan must be a JSON object");
  if (!plan.contains("general") || !plan["general"].is_object()) throw std::invalid_argument("the plan has no general section");
  // Both airports must be known here, so that ofpInputOfPlan can dereference nav.airport for each
  // of them.
  for (const char* side : {"origin", "destination"}) {
    const std::string icao = icaoOf(plan, side);
    if (icao.empty()) throw std::invalid_argument(std::string("the plan's ") + side + " has no icao_code");
    if (!nav.airport(icao)) throw std::invalid_argument(std::string("the plan's ") + side + " " + icao + " is not a known airport");
  }
  // The list only has to be non-empty. A list that holds nothing but skipped entries still passes
  // and yields a route made of the two airports alone.
  const auto navlog = plan.find("navlog");
  if (navlog == plan.end() || !navlog->is_object() || !navlog->contains("fix") || !(*navlog)["fix"].is_array() ||
      (*navlog)["fix"].empty())
    throw std::invalid_argument("the plan has no navlog.fix list");
  std::size_t i = 0;
  for (const json& fix : (*navlog)["fix"]) {
    // The index counts every entry, skipped ones included, so "navlog.fix[3]" is the fourth
    // element of the sent list.
    const std::string where = "navlog.fix[" + std::to_string(i++) + "]";
    if (!fix.is_object() || !fix.contains("ident") || !fix["ident"].is_string())
      throw std::invalid_argument(where + " has no ident");
    const auto lat = fix.contains("pos_lat") ? numberOf(fix["pos_lat"]) : std::nullopt;
    const auto lon = fix.contains("pos_long") ? numberOf(fix["pos_long"]) : std::nullopt;
    // The bounds are inclusive: a latitude of exactly 90 passes and 90.1 is refused.
    if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180)
      throw std::invalid_argument(where + " has no valid pos_lat and pos_long");
  }
}

OfpInput ofpInputOfPlan(const json& plan, const NavData& nav, const AircraftPerformance& aircraft, std::int64_t nowMs) {
  OfpInput in;
  in.departure = *nav.airport(icaoOf(plan, "origin"));
  in.destination = *nav.airport(icaoOf(plan, "destination"));
  in.aircraft = &aircraft;
  // The route starts and ends with the airports, as OfpInput expects, and the plan's own fixes go
  // between them.
  in.route.push_back({in.departure.ident, in.departure.lat, in.departure.lon, "Airport", ""});
  for (const json& fix : plan["navlog"]["fix"]) {
    if (skipped(fix)) continue;
    const std::string via = fix.value("via_airway", "");
    // "DCT" is stored as an empty airway, the reverse of what exportedPlanOf writes.
    in.route.push_back({fix["ident"].get<std::string>(), *numberOf(fix["pos_lat"]), *numberOf(fix["pos_long"]), "Waypoint",
                        via == "DCT" ? std::string() : via});
  }
  in.route.push_back({in.destination.ident, in.destination.lat, in.destination.lon, "Airport", ""});
  // The route_ifps text is preferred; the plain route text is used only when it is missing or
  // empty.
  in.routeString = text(plan, "general", "route_ifps");
  if (in.routeString.empty()) in.routeString = text(plan, "general", "route");
  in.costIndex = member(plan, "general", "costindex").value_or(in.costIndex);
  // value_or evaluates its argument even when the plan has a level, so aircraft.family must never
  // be null. The level is clamped to 1,000–60,000 ft: "450000" becomes 60,000 and "500" becomes
  // 1,000.
  in.cruiseAltitudeFt = std::clamp(member(plan, "general", "initial_altitude").value_or(aircraft.family->optimumFt), 1000.0, 60000.0);
  // Missing load figures become 0 rather than OfpInput's defaults of 120 passengers and 12,000
  // payload. Missing fuel figures keep their defaults, except extra, which also becomes 0.
  in.passengers = member(plan, "weights", "pax_count").value_or(0);
  in.payload = member(plan, "weights", "payload").value_or(0);
  in.cargoWeight = member(plan, "weights", "cargo").value_or(0);
  in.taxiFuel = member(plan, "fuel", "taxi").value_or(in.taxiFuel);
  in.alternateFuel = member(plan, "fuel", "alternate_burn").value_or(in.alternateFuel);
  in.reserveFuel = member(plan, "fuel", "reserve").value_or(in.reserveFuel);
  in.extraFuel = member(plan, "fuel", "extra").value_or(0);
  in.aircraftReg = text(plan, "aircraft", "reg");
  if (in.aircraftReg.empty()) in.aircraftReg = "N/A";
  // The airline code and number are joined, so "CES" and "5101" give "CES5101". When both are
  // missing the two airport idents are used, so "AAAA" and "BBBB" give "AAAABBBB".
  in.flightNumber = text(plan, "general", "icao_airline") + text(plan, "general", "flight_number");
  if (in.flightNumber.empty()) in.flightNumber = in.departure.ident + in.destination.ident;
  in.callsign = text(plan, "atc", "callsign");
  if (in.callsign.empty()) in.callsign = in.flightNumber;
  const auto out = member(plan, "times", "sched_out");
  // sched_out is read as seconds. The cast drops the fraction, so 100.7 gives 100,000 ms. Without
  // it, the caller's current time is used.
  in.departureTimeMs = out ? static_cast<std::int64_t>(*out) * 1000 : nowMs;
  return in;
}

json exportedPlanOf(const PlannedRoute& route, const AirportInfo& origin, const AirportInfo& destination,
                    const std::string& aircraftType) {
  // Coordinates are written with six decimals and the elevation is rounded to a whole number.
  // Unknown transition values become empty texts.
  const auto airport = [](const AirportInfo& a) {
    return json{{"icao_code", a.ident}, {"name", a.name}, {"pos_lat", fixed(a.lat, 6)}, {"pos_long", fixed(a.lon, 6)},
                {"elevation", std::to_string(std::lround(a.elevationFt))},
                {"trans_alt", a.transitionAltitude ? std::to_string(*a.transitionAltitude) : ""},
                {"trans_level", a.transitionLevel ? std::to_string(*a.transitionLevel) : ""}};
  };
  json fixes = json::array();
  // The first and last points are the airports and are left out. With fewer than three points the
  // fix list is empty, which checkExportedPlan then refuses.
  for (std::size_t i = 1; i + 1 < route.points.size(); ++i) {
    const RoutePoint& p = route.points[i];
    const std::string type = p.kind == "VOR" ? "vor" : p.kind == "NDB" ? "ndb" : p.kind == "LatLon" ? "ltlg" : "wpt";
    fixes.push_back({{"ident", p.ident}, {"name", p.ident}, {"type", type},
                     {"via_airway", p.viaAirway.empty() ? "DCT" : p.viaAirway}, {"is_sid_star", "0"},
                     {"pos_lat", fixed(p.lat, 6)}, {"pos_long", fixed(p.lon, 6)}});
  }
  // The route text without the airports at its ends.
  const auto first = route.routeString.find(' '), last = route.routeString.rfind(' ');
  // This keeps the text between the first and the last space, so "AAAA DCT BBBB CCCC" gives "DCT
  // BBBB". With no space at all, or only one, it gives an empty text.
  const std::string between = first < last ? route.routeString.substr(first + 1, last - first - 1) : std::string();
  // All other figures are fixed values written as text, which ofpInputOfPlan reads through
  // numberOf.
  return {{"notice", "Made by the Vireo route planner for the demo pilot. Demo data, not for navigation."},
          {"general", {{"icao_airline", "CES"}, {"flight_number", "5101"}, {"costindex", "40"}, {"initial_altitude", "35000"},
                       {"route", between}, {"route_ifps", route.routeString}}},
          {"origin", airport(origin)},
          {"destination", airport(destination)},
          {"aircraft", {{"icaocode", aircraftType}, {"reg", "B-6001"}}},
          {"atc", {{"callsign", "CES5101"}}},
          {"weights", {{"pax_count", "150"}, {"payload", "14000"}, {"cargo", "1100"}}},
          {"fuel", {{"taxi", "250"}, {"alternate_burn", "900"}, {"reserve", "1300"}, {"extra", "0"}}},
          {"navlog", {{"fix", std::move(fixes)}}}};
}

}  // namespace vireo::dispatch
