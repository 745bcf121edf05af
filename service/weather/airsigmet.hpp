// AIRMET and SIGMET areas from the synthetic atmosphere. At each issue time (SIGMET every
// 4 hours, AIRMET every 6) the model is sampled on a coarse grid; cells where convection,
// icing or turbulence pass a threshold are grouped into connected areas, and each area
// becomes one report: its outline (the convex hull of its cells), levels, movement with the
// steering wind and the report text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "atmosphere.hpp"

namespace vireo::weather {

class AirSigmetIssuer {
 public:
  // The ICAO code that issues a report for an area centred at (lat, lon).
  using Issuer = std::function<std::string(double lat, double lon)>;

  static constexpr std::int64_t kSigmetInterval = 4 * 3600;
  static constexpr std::int64_t kAirmetInterval = 6 * 3600;
  static constexpr double kCellDeg = 3.0;
  static constexpr double kMaxLat = 72.0;

  AirSigmetIssuer(const Atmosphere& atmosphere, Issuer issuer) : atmosphere_(atmosphere), issuer_(std::move(issuer)) {}

  // The reports in force at `now` as a GeoJSON FeatureCollection of Polygons.
  nlohmann::json current(std::int64_t now);
  // The reports of one issue (no cache); `sigmet` picks the kind.
  nlohmann::json issue(std::int64_t issueTime, bool sigmet) const;

 private:
  const Atmosphere& atmosphere_;
  Issuer issuer_;
  std::mutex mutex_;
  std::map<std::pair<bool, std::int64_t>, nlohmann::json> issued_;
};

}  // namespace vireo::weather
