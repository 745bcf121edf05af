// An approximate performance table: each aircraft option has its weights and tanks and points to
// a family row with ceiling, climb, cruise and descent speeds and fuel flows by weight. Good
// enough for a sensible plan, not for flying.
#pragma once

#include <string>
#include <vector>

namespace vireo::dispatch {

struct PhaseRates {
  double tasKt = 0;
  double fuelLightKgH = 0, fuelHeavyKgH = 0;  // at the empty weight and at the take-off limit
  double verticalFpm = 0;
};

struct Family {
  std::string name;
  double ceilingFt = 0, optimumFt = 0;
  PhaseRates climb, descent;
  // Cruise speed: a Mach number (jets) or a true airspeed (Mach 0), from cost index 0 to 200.
  double machLow = 0, machHigh = 0;
  double tasLowKt = 0, tasHighKt = 0;
  double cruiseFuelLightKgH = 0, cruiseFuelHeavyKgH = 0;  // at the slow end of the range
  double lowLevelFuelFactor = 0;  // extra cruise fuel flow per 10,000 ft below the optimum level
  double alternateRunwayFt = 0;   // the runway an alternate needs
};

struct AircraftPerformance {
  std::string type;
  const Family* family = nullptr;
  double emptyKg = 0, maxZeroFuelKg = 0, maxTakeoffKg = 0, maxLandingKg = 0, fuelCapacityKg = 0;
};

// The option's row, or null for a type that is not one of the options.
const AircraftPerformance* performanceOf(const std::string& aircraftType);
const std::vector<AircraftPerformance>& aircraftOptions();

// Fuel flow (kg/h) between the light and heavy figures, by weight.
double fuelFlowAt(double lightKgH, double heavyKgH, const AircraftPerformance& aircraft, double weightKg);

}  // namespace vireo::dispatch
