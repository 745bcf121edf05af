/*
 * Provides the two sources of winds and temperatures behind the Atmosphere interface: ISA still
 * air, where only temperature changes with altitude, and a seeded synthetic model that is queried
 * by pressure level. The synthetic source turns altitude into an ISA pressure to choose the model
 * level.
 */
#include "atmosphere_seam.hpp"

#include <algorithm>
#include <cmath>

#include "atmosphere.hpp"

namespace vireo::dispatch {

namespace {
// Above this altitude the ISA temperature stays constant, and pressure changes from a power law to
// exponential decay.
constexpr double kTropopauseFt = 36089;
}

double isaTemperatureC(double altitudeFt) { return 15.0 - 1.98 * std::min(altitudeFt, kTropopauseFt) / 1000.0; }

double isaPressureHpa(double altitudeFt) {
  if (altitudeFt <= kTropopauseFt) return 1013.25 * std::pow(1 - 6.8755856e-6 * altitudeFt, 5.2558797);
  return 226.32 * std::exp(-(altitudeFt - kTropopauseFt) / 20805.8);
}

AirConditions StillIsaAtmosphere::at(double, double, double altitudeFt, std::int64_t) const {
  return {0, 0, isaTemperatureC(altitudeFt)};
}

SyntheticAtmosphere::SyntheticAtmosphere(std::uint64_t seed) : model_(std::make_unique<weather::Atmosphere>(seed)) {}

// Defaulted here rather than in the header so that the unique_ptr deletes weather::Atmosphere
// where that type is complete.
SyntheticAtmosphere::~SyntheticAtmosphere() = default;

AirConditions SyntheticAtmosphere::at(double lat, double lon, double altitudeFt, std::int64_t epochSeconds) const {
  // The model answers pressure levels from 1000 to 100 hPa.
  const int hpa = static_cast<int>(std::lround(std::clamp(isaPressureHpa(altitudeFt), 100.0, 1000.0)));
  // std::remainder wraps the longitude into −180 to 180, so 190 becomes −170.
  const weather::LevelState level = model_->level(lat, std::remainder(lon, 360.0), epochSeconds, hpa);
  return {level.windDirDeg, level.windSpeedKt, level.tempC};
}

std::string SyntheticAtmosphere::name() const {
  return "synthetic atmosphere (seed " + std::to_string(model_->seed()) + ")";
}

}  // namespace vireo::dispatch
