// Route text to the parsed route document: airports at the ends, fixes and navaids (a repeated
// identifier resolves to the one nearest the point before it), airways between an entry and an
// exit point (a junction of two airways is emitted as a point of its own), DCT, SID and STAR
// names of the route's airports, latitude/longitude points (35N120E, 3530N12000E) and
// speed/level groups (PUD/N0450F350). A token that is none of these is a PilotError naming it
// and its position (from 1).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navdata.hpp"

namespace vireo::dispatch {

struct RoutePoint {
  std::string ident;
  double lat = 0, lon = 0;
  std::string kind;  // Airport, Waypoint, VOR, NDB, LatLon
  std::string viaAirway;  // the airway that led to this point, empty for a direct leg
};

struct SpeedLevel {
  std::string speed, level;  // as written: N0450, F350
  std::optional<double> trueAirspeedKt, mach;
  double altitudeFt = 0;
};

struct ParsedRoute {
  nlohmann::json document;
  std::vector<RoutePoint> points;  // every positioned point in flight order, airports included
  std::optional<SpeedLevel> cruise;  // the first speed/level group
};

ParsedRoute parseRoute(const NavData& nav, std::string_view text);

// "N0450F350" and the like; none when the text is not such a group.
std::optional<SpeedLevel> parseSpeedLevel(std::string_view text);
// 35N120E or 3530N12000E (degrees, or degrees and minutes); none otherwise.
std::optional<std::pair<double, double>> parseLatLon(std::string_view text);
// A point's latitude/longitude as 3530N12000E (whole minutes).
std::string formatLatLon(double lat, double lon);

nlohmann::json airportObject(const AirportInfo& airport);

}  // namespace vireo::dispatch
