// Route proposals between two airports. Where both airports lie in the airway network, an A*
// search over the airways (either direction) and direct links between fixes and public navaids,
// with up to k alternatives that each differ from the others by at least one airway. Elsewhere
// one great circle through latitude/longitude points at most 300 NM apart.
#pragma once

#include <string>
#include <vector>

#include "navdata.hpp"
#include "route_parser.hpp"

namespace vireo::dispatch {

struct PlannedRoute {
  std::string routeString;
  double distanceNm = 0;
  std::vector<RoutePoint> points;  // airports included
  std::vector<std::string> airways;
  bool greatCircle = false;
};

inline constexpr double kGreatCircleSpacingNm = 300;

std::vector<PlannedRoute> planRoutes(const NavData& nav, const AirportInfo& departure, const AirportInfo& destination,
                                     int maxRoutes);

// The great circle between two airports through points at most kGreatCircleSpacingNm apart.
PlannedRoute greatCircleRoute(const AirportInfo& departure, const AirportInfo& destination);

}  // namespace vireo::dispatch
