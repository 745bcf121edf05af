/*
 * Turns route text into the parsed route document and a flat list of positioned points, using one
 * Parser object per call that walks the uppercased, whitespace-separated tokens. run takes airport
 * tokens off both ends and then hands each remaining token to token(), which picks the handler. An
 * airway token looks ahead and consumes the following token as its exit, and a speed/level group
 * attaches to the element emitted just before it. All state (points, elements, cruise, the last
 * resolved fix) lives in the Parser and is built in flight order, because each step reads the
 * point added before it.
 */
#include "route_parser.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>
#include <sstream>

#include "geo.hpp"
#include "messages.hpp"

namespace vireo::dispatch {

using nlohmann::json;
namespace geo = service::geo;

namespace {

// Uppercasing lets lower-case input match "DCT" and the capital-letter patterns used below; "kjfk
// dct" gives {"KJFK", "DCT"}.
std::vector<std::string> tokensOf(std::string_view text) {
  std::vector<std::string> tokens;
  std::istringstream in{std::string(text)};
  for (std::string token; in >> token;) {
    for (auto& c : token) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Name and type are written only when non-empty, so a point with no navdata name carries no name
// key.
json pointObject(const RoutePoint& p, const std::string& name, const std::string& type) {
  json point = {{"identifier", p.ident}, {"latitude", p.lat}, {"longitude", p.lon}};
  if (!name.empty()) point["name"] = name;
  if (!type.empty()) point["waypoint_type"] = type;
  return point;
}

// Where in the airway a point lies: the index in the airway's sequence, or -1.
int indexOnAirway(const NavData& nav, const Airway& airway, const std::string& ident, double lat, double lon) {
  // Both the identifier and a position within 1 nm must match, so the entry is the very fix the
  // route is at and not another fix with the same identifier.
  for (std::size_t i = 0; i < airway.points.size(); ++i) {
    const NavPoint& p = nav.point(airway.points[i]);
    if (p.ident == ident && geo::distanceNm(lat, lon, p.lat, p.lon) < 1) return static_cast<int>(i);
  }
  return -1;
}

// Matches by identifier alone and returns the first occurrence; it is used for the exit, whose
// position is only known once it is found on the airway.
int indexOnAirwayByName(const NavData& nav, const Airway& airway, const std::string& ident) {
  for (std::size_t i = 0; i < airway.points.size(); ++i)
    if (nav.point(airway.points[i]).ident == ident) return static_cast<int>(i);
  return -1;
}

class Parser {
 public:
  // raw_ is the tokens rejoined with single spaces, so raw_input comes back uppercased with its
  // whitespace collapsed.
  Parser(const NavData& nav, std::string_view text) : nav_(nav), tokens_(tokensOf(text)) {
    for (const auto& t : tokens_) raw_ += (raw_.empty() ? "" : " ") + t;
  }

  ParsedRoute run() {
    std::size_t begin = 0, end = tokens_.size();
    json departure = nullptr, destination = nullptr;
    // A first token that is a known four-character airport becomes the departure and the first
    // route point; otherwise parsing starts at token 0 with no departure.
    if (end > 0) {
      if (const AirportInfo* a = airportToken(tokens_[0])) {
        departure = airportObject(*a);
        departure_ = a;
        add({a->ident, a->lat, a->lon, "Airport", ""});
        begin = 1;
      }
    }
    // end > begin keeps a one-token route from using its airport as both ends: "KJFK" alone is a
    // departure with no destination. The destination is only recorded here and is added to the
    // points after the loop, so it comes last.
    if (end > begin) {
      if (const AirportInfo* a = airportToken(tokens_[end - 1])) {
        destination = airportObject(*a);
        destination_ = a;
        --end;
      }
    }
    // end_ bounds the look-ahead in airwayToken, so an airway cannot take the destination airport
    // as its exit.
    end_ = end;
    // token returns the last index it consumed, so the loop's ++i skips an airway's exit token.
    for (std::size_t i = begin; i < end; ++i) i = token(i);
    if (destination_) add({destination_->ident, destination_->lat, destination_->lon, "Airport", ""});
    result_.document = {{"raw_input", raw_},      {"is_valid", true},         {"departure", departure},
                        {"destination", destination}, {"elements", elements_}, {"route_points", routePoints()}};
    // cruise is the first speed/level group met anywhere in the route.
    if (result_.cruise) result_.document["cruise"] = speedLevelObject(*result_.cruise);
    return std::move(result_);
  }

 private:
  // The token and its position counted from 1 are put ahead of any other parameters; an index past
  // the last token names an empty token.
  [[noreturn]] void fail(Message message, std::size_t i, std::vector<std::pair<const char*, std::string>> more = {}) const {
    const std::string token = i < tokens_.size() ? tokens_[i] : std::string();
    more.insert(more.begin(), {{"token", token}, {"position", std::to_string(i + 1)}});
    throw PilotError(message, std::move(more), {{"token", token}, {"position", i + 1}});
  }

  // Only four alphanumeric characters are looked up, so "DCT" or a five-letter fix is never taken
  // for an airport.
  const AirportInfo* airportToken(const std::string& token) const {
    if (token.size() != 4 || !std::all_of(token.begin(), token.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
      return nullptr;
    return nav_.airport(token);
  }

  // A point equal to the last one in identifier and exact coordinates is dropped, so it appears
  // once in points even when it was written twice in a row; elements are not deduplicated.
  void add(RoutePoint p) {
    if (!result_.points.empty()) {
      const RoutePoint& last = result_.points.back();
      if (last.ident == p.ident && last.lat == p.lat && last.lon == p.lon) return;
    }
    result_.points.push_back(std::move(p));
  }

  const RoutePoint* previous() const { return result_.points.empty() ? nullptr : &result_.points.back(); }

  // Handles the token at i (and any it consumes); returns the last index used.
  std::size_t token(std::size_t i) {
    // The checks run in a fixed order (DCT, a bare speed/level group, a SID of the departure, a
    // STAR of the destination, an airway name, and only then a point), so a name that is both an
    // airway and a fix is read as the airway. SID, STAR and DCT produce elements but no route
    // points.
    const std::string& t = tokens_[i];
    if (t == "DCT") {
      elements_.push_back({{"DCT", "DCT"}});
      return i;
    }
    // A group standing alone applies to the element just before it, as in "ABC N0450F350".
    if (auto group = parseSpeedLevel(t)) {
      noteSpeedLevel(*group);
      return i;
    }
    if (departure_ && nav_.hasProcedure(departure_->ident, "SID", t)) {
      elements_.push_back({{"SID", t}});
      return i;
    }
    if (destination_ && nav_.hasProcedure(destination_->ident, "STAR", t)) {
      elements_.push_back({{"STAR", t}});
      return i;
    }
    if (const Airway* airway = nav_.airway(t)) return airwayToken(i, *airway);
    return pointToken(i, -1);
  }

  // Only the first group becomes cruise. The group is attached to each object in the last element
  // that has a latitude, which means a point element; an Airway or DCT element gets nothing, and a
  // group before any element only sets cruise.
  void noteSpeedLevel(const SpeedLevel& group) {
    if (!result_.cruise) result_.cruise = group;
    if (!elements_.empty()) {
      json& last = elements_.back();
      for (auto& [name, value] : last.items())
        if (value.is_object() && value.contains("latitude")) value["speed_level"] = speedLevelObject(group);
    }
  }

  static json speedLevelObject(const SpeedLevel& s) {
    json out = {{"speed", s.speed}, {"level", s.level}, {"altitude_ft", s.altitudeFt}};
    if (s.trueAirspeedKt) out["true_airspeed_kt"] = *s.trueAirspeedKt;
    if (s.mach) out["mach"] = *s.mach;
    return out;
  }

  // A point token, optionally with "/speed-level"; `forced` is the point an airway ends at.
  std::size_t pointToken(std::size_t i, int forced, const std::string& via = {}) {
    // The identifier is the text before the first '/', and anything after it must be a valid
    // group: "ABC/N0450F350" is point ABC with that group, while "ABC/X" fails with BadSpeedLevel.
    const std::string& whole = tokens_[i];
    const auto slash = whole.find('/');
    const std::string t = whole.substr(0, slash);
    std::optional<SpeedLevel> group;
    if (slash != std::string::npos) {
      group = parseSpeedLevel(whole.substr(slash + 1));
      if (!group) fail(Message::BadSpeedLevel, i);
    }
    RoutePoint p;
    json element;
    // With forced set, resolvePoint is not called and the airway's exit fix is used even if
    // another fix of that name lies nearer. Otherwise a named fix or navaid is tried before
    // lat/lon text and airport codes, so a fix wins over either.
    if (forced >= 0 || !(p = resolvePoint(t)).ident.empty()) {
      if (forced >= 0) p = fromNav(forced);
      p.viaAirway = via;
      // lastResolved_ is read right after resolvePoint set it, to give the element the navdata
      // name, type and kind; a forced point takes them from the airway fix instead.
      const NavPoint* np = forced >= 0 ? &nav_.point(forced) : lastResolved_;
      element = {{np ? elementName(np->kind) : "Waypoint", pointObject(p, np ? np->name : "", np ? np->type : "")}};
    } else if (auto ll = parseLatLon(t)) {
      p = {t, ll->first, ll->second, "LatLon", via};
      element = {{"Waypoint", pointObject(p, "", "LATLON")}};
    } else if (const AirportInfo* a = airportToken(t)) {
      p = {a->ident, a->lat, a->lon, "Airport", via};
      element = {{"Airport", pointObject(p, a->name, "airport")}};
    } else if (nav_.isProcedure(t)) {
      fail(Message::UnknownProcedure, i);
    } else {
      fail(Message::UnknownToken, i);
    }
    // The element is pushed before noteSpeedLevel so that a group written on this token attaches
    // to this point.
    elements_.push_back(std::move(element));
    add(p);
    if (group) noteSpeedLevel(*group);
    return i;
  }

  RoutePoint fromNav(int index) const {
    const NavPoint& n = nav_.point(index);
    return {n.ident, n.lat, n.lon, elementName(n.kind), ""};
  }

  // The named fix or navaid nearest the previous point (or the destination when there is none).
  RoutePoint resolvePoint(const std::string& ident) {
    // The search centre is the previous point, else the destination, else 0,0 when neither exists.
    // An empty identifier in the result means nothing of that name was found.
    const RoutePoint* prev = previous();
    double lat = 0, lon = 0;
    if (prev) lat = prev->lat, lon = prev->lon;
    else if (destination_) lat = destination_->lat, lon = destination_->lon;
    const int index = nav_.nearestNamed(ident, lat, lon);
    lastResolved_ = index < 0 ? nullptr : &nav_.point(index);
    return index < 0 ? RoutePoint{} : fromNav(index);
  }

  std::size_t airwayToken(std::size_t i, const Airway& airway) {
    // The previous point must lie on the airway within 1 nm, and a following token before the
    // destination must name either the exit or the next airway.
    const RoutePoint* prev = previous();
    if (!prev) fail(Message::AirwayWithoutEntry, i);
    const int entry = indexOnAirway(nav_, airway, prev->ident, prev->lat, prev->lon);
    if (entry < 0) fail(Message::EntryNotOnAirway, i, {{"point", prev->ident}});
    if (i + 1 >= end_) fail(Message::AirwayWithoutExit, i);
    // A group on the next token is ignored for the look-ahead; it is read later, when that token
    // is parsed as the exit.
    const std::string next = tokens_[i + 1].substr(0, tokens_[i + 1].find('/'));
    // The same airway written twice in a row is not treated as a junction and falls through to the
    // exit lookup.
    if (const Airway* following = nav_.airway(next); following && next != tokens_[i]) {
      // Two airways in a row: leave this one where it meets the next, nearest the entry.
      int junction = -1;
      // Each step tries the later fix before the earlier one, so ties go forward along the
      // airway's order, and because step starts at 1 the entry itself is never the junction; entry
      // 4 on a 10-fix airway tries 5, 3, 6, 2 and so on.
      for (std::size_t step = 1; step < airway.points.size() && junction < 0; ++step) {
        for (int sign : {1, -1}) {
          const int at = entry + sign * static_cast<int>(step);
          if (at < 0 || at >= static_cast<int>(airway.points.size())) continue;
          const NavPoint& p = nav_.point(airway.points[static_cast<std::size_t>(at)]);
          if (indexOnAirway(nav_, *following, p.ident, p.lat, p.lon) >= 0) {
            junction = at;
            break;
          }
        }
      }
      if (junction < 0) fail(Message::NoJunction, i, {{"airway", next}});
      // emitAirway adds only the fixes between entry and junction, so the junction is added here
      // as its own element and point. Returning i leaves the following airway to be parsed next,
      // with the junction as its entry.
      emitAirway(airway, entry, junction);
      const int fix = airway.points[static_cast<std::size_t>(junction)];
      const RoutePoint p = [&] {
        RoutePoint r = fromNav(fix);
        r.viaAirway = airway.ident;
        return r;
      }();
      elements_.push_back({{elementName(nav_.point(fix).kind), pointObject(p, nav_.point(fix).name, nav_.point(fix).type)}});
      add(p);
      return i;
    }
    // An exit equal to the entry is refused because such a leg has no direction.
    const int exit = indexOnAirwayByName(nav_, airway, next);
    if (exit < 0 || exit == entry) fail(Message::ExitNotOnAirway, i + 1, {{"airway", airway.ident}});
    emitAirway(airway, entry, exit);
    // The exit token is parsed as a point forced to the airway fix, which also reads any group on
    // it, and i + 1 is returned as the last index used.
    return pointToken(i + 1, airway.points[static_cast<std::size_t>(exit)], airway.ident);
  }

  // The airway's fixes from entry to exit in flight order; the points after the entry join the route.
  void emitAirway(const Airway& airway, int entry, int exit) {
    // Steps one fix at a time towards the exit: entry 5 and exit 2 list fixes 5, 4, 3 and 2 as
    // segments but add only 4 and 3, since the entry is already the previous point and the caller
    // adds the exit.
    json segments = json::array();
    const int stepBy = exit > entry ? 1 : -1;
    for (int at = entry;; at += stepBy) {
      const int fix = airway.points[static_cast<std::size_t>(at)];
      RoutePoint p = fromNav(fix);
      p.viaAirway = airway.ident;
      segments.push_back({{"waypoint", pointObject(p, nav_.point(fix).name, nav_.point(fix).type)}});
      if (at != entry && at != exit) add(p);
      if (at == exit) break;
    }
    elements_.push_back({{"Airway", {{"identifier", airway.ident}, {"segments", std::move(segments)}}}});
  }

  // route_points use the keys laty and lonx, unlike the latitude and longitude keys of the element
  // objects.
  json routePoints() const {
    json out = json::array();
    for (const RoutePoint& p : result_.points) {
      json point = {{"ident", p.ident}, {"laty", p.lat}, {"lonx", p.lon}, {"kind", p.kind}};
      if (!p.viaAirway.empty()) point["via_airway"] = p.viaAirway;
      out.push_back(std::move(point));
    }
    return out;
  }

  const NavData& nav_;
  std::vector<std::string> tokens_;
  std::string raw_;
  std::size_t end_ = 0;
  const AirportInfo* departure_ = nullptr;
  const AirportInfo* destination_ = nullptr;
  const NavPoint* lastResolved_ = nullptr;
  json elements_ = json::array();
  ParsedRoute result_;
};

}  // namespace

// A missing transition altitude or level becomes JSON null rather than an absent key.
json airportObject(const AirportInfo& a) {
  return {{"coordinate", {{"latitude", a.lat}, {"longitude", a.lon}}},
          {"icao_code", a.ident},
          {"identifier", a.ident},
          {"name", a.name},
          {"elevation", a.elevationFt},
          {"transition_altitude", a.transitionAltitude ? json(*a.transitionAltitude) : json(nullptr)},
          {"transition_level", a.transitionLevel ? json(*a.transitionLevel) : json(nullptr)}};
}

ParsedRoute parseRoute(const NavData& nav, std::string_view text) { return Parser(nav, text).run(); }

// Speed is N in knots, K in km/h or M in hundredths of Mach; level is F or A in hundreds of feet,
// or S or M in tens of metres. K0830S1190 gives 830 / 1.852 ≈ 448.2 kt and 11900 m ≈ 39042 ft;
// M082F350 gives Mach 0.82 at 35000 ft.
std::optional<SpeedLevel> parseSpeedLevel(std::string_view text) {
  static const std::regex kGroup(R"(^(N\d{4}|M\d{3}|K\d{4})(F\d{3}|A\d{3}|S\d{4}|M\d{4})$)");
  std::cmatch m;
  if (!std::regex_match(text.begin(), text.end(), m, kGroup)) return std::nullopt;
  SpeedLevel s{m[1].str(), m[2].str(), std::nullopt, std::nullopt, 0};
  const double speed = std::stod(s.speed.substr(1));
  if (s.speed[0] == 'N') s.trueAirspeedKt = speed;
  else if (s.speed[0] == 'K') s.trueAirspeedKt = speed / 1.852;
  else s.mach = speed / 100;
  const double level = std::stod(s.level.substr(1));
  switch (s.level[0]) {
    case 'F': case 'A': s.altitudeFt = level * 100; break;
    default: s.altitudeFt = level * 10 / 0.3048; break;  // S and M: tens of metres
  }
  // A zero speed, a zero level or a level above 60000 ft is not a group, so N0000F350 and
  // N0450F700 both give none.
  if (speed <= 0 || s.altitudeFt <= 0 || s.altitudeFt > 60000) return std::nullopt;
  return s;
}

// 35N120E is in whole degrees; 3530N12000E adds minutes and gives 35.5, 120.0. South and west are
// negative.
std::optional<std::pair<double, double>> parseLatLon(std::string_view text) {
  static const std::regex kShort(R"(^(\d{2})([NS])(\d{3})([EW])$)");
  static const std::regex kLong(R"(^(\d{2})(\d{2})([NS])(\d{3})(\d{2})([EW])$)");
  std::cmatch m;
  double lat = 0, lon = 0;
  if (std::regex_match(text.begin(), text.end(), m, kShort)) {
    lat = std::stod(m[1].str());
    lon = std::stod(m[3].str());
    if (m[2] == "S") lat = -lat;
    if (m[4] == "W") lon = -lon;
  } else if (std::regex_match(text.begin(), text.end(), m, kLong)) {
    const double latMin = std::stod(m[2].str()), lonMin = std::stod(m[5].str());
    // Minutes of 60 or more are refused here, and latitudes past 90 or longitudes past 180 are
    // refused below, as with 91N000E.
    if (latMin >= 60 || lonMin >= 60) return std::nullopt;
    lat = std::stod(m[1].str()) + latMin / 60;
    lon = std::stod(m[4].str()) + lonMin / 60;
    if (m[3] == "S") lat = -lat;
    if (m[6] == "W") lon = -lon;
  } else {
    return std::nullopt;
  }
  if (std::abs(lat) > 90 || std::abs(lon) > 180) return std::nullopt;
  return std::make_pair(lat, lon);
}

std::string formatLatLon(double lat, double lon) {
  // Longitude is first brought into -180..180, so 190 is written as 170W.
  lon = std::remainder(lon, 360.0);
  // Each coordinate is rounded to whole minutes and then split into degrees and minutes: 35.508
  // gives 2130 minutes, written 3530. The hemisphere letter comes from the sign of the unrounded
  // value.
  const int latMinutes = std::clamp(static_cast<int>(std::lround(std::abs(lat) * 60)), 0, 90 * 60);
  const int lonMinutes = std::clamp(static_cast<int>(std::lround(std::abs(lon) * 60)), 0, 180 * 60);
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%c%03d%02d%c", latMinutes / 60, latMinutes % 60, lat < 0 ? 'S' : 'N',
                lonMinutes / 60, lonMinutes % 60, lon < 0 ? 'W' : 'E');
  return text;
}

}  // namespace vireo::dispatch
