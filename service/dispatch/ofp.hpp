// The operational flight plan: vertical profile (climb to the requested level, capped by the
// type's ceiling and the route's length; descent), a navigation log per leg split at the top
// of climb and top of descent with winds and temperatures from the Atmosphere, fuel by policy,
// and the weights checked against the type's limits (a PilotError names the one exceeded).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "atmosphere_seam.hpp"
#include "navdata.hpp"
#include "performance.hpp"
#include "route_parser.hpp"

namespace vireo::dispatch {

struct OfpInput {
  std::vector<RoutePoint> route;  // airports first and last
  AirportInfo departure, destination;
  std::string alternate;  // ICAO or empty
  const AircraftPerformance* aircraft = nullptr;
  std::string aircraftReg = "N/A", callsign, flightNumber, routeString;
  double costIndex = 40, reserveFuel = 1200, passengers = 120, payload = 12000;
  std::string fuelPolicy = "standard", flightRules = "IFR";
  double cruiseAltitudeFt = 35000, avgPassengerWeight = 86, cargoWeight = 0;
  double taxiFuel = 250, alternateFuel = 700, extraFuel = 0;
  std::int64_t departureTimeMs = 0;
};

// Contingency as a share of the trip fuel, by policy (none for an unknown policy).
std::optional<double> contingencyShare(const std::string& policy);
inline constexpr double kContingencyMinimumHours = 5.0 / 60;

// The OFP without `ofp_id` (the store gives it).
nlohmann::json computeOfp(const OfpInput& input, const Atmosphere& atmosphere);

// The nearest airport to `destination`, other than it, that takes the type: instrument
// procedures and (where runways are known) a long enough runway. Empty when none is in range.
std::string nearestAlternate(const NavData& nav, const AirportInfo& destination, const AircraftPerformance& aircraft);

}  // namespace vireo::dispatch
