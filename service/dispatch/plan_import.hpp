// Plans exported by pilots, in the JSON form the interface reads (`general`, `origin`,
// `destination`, `navlog.fix`), and how one becomes an OFP input.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "navdata.hpp"
#include "ofp.hpp"
#include "route_planner.hpp"

namespace vireo::dispatch {

// Throws std::invalid_argument with a one-line reason when the plan is not in that form or
// names an airport the navigation data do not know.
void checkExportedPlan(const nlohmann::json& plan, const NavData& nav);

// The OFP input of a checked plan: its fixes between its airports, its load and fuel figures
// where present (numbers or numeric texts), the defaults elsewhere.
OfpInput ofpInputOfPlan(const nlohmann::json& plan, const NavData& nav, const AircraftPerformance& aircraft,
                        std::int64_t nowMs);

// A planned route written out in that form (the demo pilot's plan).
nlohmann::json exportedPlanOf(const PlannedRoute& route, const AirportInfo& origin, const AirportInfo& destination,
                              const std::string& aircraftType);

}  // namespace vireo::dispatch
