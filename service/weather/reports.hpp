// Reports written from the synthetic atmosphere: METAR every half hour (on the hour
// and half hour), SPECI between them when the weather changes enough, and a TAF
// every six hours for the airports that issue one, from a perturbed run of the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "atmosphere.hpp"
#include "vireo/weather/decoder.hpp"

namespace vireo::weather {

struct Station {
  std::string icao;
  std::string name;
  double lat = 0, lon = 0, elevationFt = 0;
  std::string country;     // ISO code: US stations report in statute miles and inches of mercury
  bool issuesTaf = false;
};

enum class ReportUnits { Icao, Us, MetresPerSecond };
ReportUnits unitsFor(const Station& station);

// What a station reports for a model state, in reportable steps (rounded wind, visibility steps,
// okta groups); `type` is METAR or SPECI.
Metar observe(const Station& station, const AtmosphereState& state, std::int64_t time, const std::string& type);
// The report text for an observation.
std::string formatMetar(const Metar& metar, ReportUnits units);

struct GeneratedReport {
  std::string raw;
  std::int64_t time = 0;
};

class ReportGenerator {
 public:
  explicit ReportGenerator(const Atmosphere& atmosphere) : atmosphere_(atmosphere) {}

  static constexpr std::int64_t kRoutineInterval = 1800;  // METAR on the hour and half hour
  static constexpr std::int64_t kSpeciCheck = 300;        // SPECI are considered every 5 minutes
  static constexpr std::int64_t kTafInterval = 6 * 3600;
  static constexpr std::int64_t kTafValidity = 30 * 3600;

  // The latest METAR or SPECI issued at or before `now`.
  GeneratedReport latestMetar(const Station& station, std::int64_t now) const;
  // The latest TAF issued at or before `now`; none for stations without a TAF.
  std::optional<GeneratedReport> latestTaf(const Station& station, std::int64_t now) const;
  // The TAF issued at `issueTime` (one hour before a six-hour validity start).
  std::string taf(const Station& station, std::int64_t issueTime) const;

  // Whether the change from `before` to `after` calls for a SPECI.
  static bool speciWarranted(const Metar& before, const Metar& after);

 private:
  Metar observeAt(const Station& station, std::int64_t time, const std::string& type) const;

  const Atmosphere& atmosphere_;
};

}  // namespace vireo::weather
