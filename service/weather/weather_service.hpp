// The weather the service serves: per station, an imported report while it is fresh,
// else the generated one; every report passes through the decoder on its way out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "atmosphere.hpp"
#include "db.hpp"
#include "reports.hpp"

namespace vireo::weather {

// Creates the table of imported reports when absent.
void createWeatherSchema(service::Database& db);

// Splits and checks an `ids` parameter: 1 to 20 comma-separated four-character codes, upper
// case, duplicates dropped; throws ApiError 400 otherwise.
std::vector<std::string> parseStationIds(std::string_view ids);

class WeatherService {
 public:
  using Clock = std::function<std::int64_t()>;  // epoch seconds

  static constexpr std::int64_t kMetarFreshness = 90 * 60;
  static constexpr std::size_t kMaxIds = 20;

  WeatherService(std::filesystem::path databaseFile, std::uint64_t seed, Clock clock);

  // The `data` of /weather/metar and /weather/taf; throw ApiError 400/404.
  nlohmann::json metars(std::string_view ids);
  nlohmann::json tafs(std::string_view ids);

  const Atmosphere& atmosphere() const { return atmosphere_; }
  std::int64_t now() const { return clock_(); }

 private:
  std::optional<Station> findStation(service::Database& db, const std::string& icao);
  std::vector<Station> requireStations(service::Database& db, std::string_view ids);
  std::optional<std::pair<std::string, std::int64_t>> importedReport(service::Database& db, const std::string& icao,
                                                                     const char* kind, std::int64_t now);
  nlohmann::json cached(const std::string& key, const std::function<nlohmann::json()>& make);

  Atmosphere atmosphere_;
  ReportGenerator generator_;
  Clock clock_;
  service::DatabasePool pool_;
  std::mutex mutex_;  // guards the two caches
  std::unordered_map<std::string, std::optional<Station>> stations_;
  std::unordered_map<std::string, nlohmann::json> records_;
};

// Result of `weather import`.
struct ImportResult {
  int imported = 0;
  std::vector<std::string> rejected;  // "line 3: reason"
};

// Reads raw reports, one per line, or a CSV with a raw_text column, and stores them as the
// stations' current reports. Day-hour groups are placed against `now` (epoch seconds).
ImportResult importReports(service::Database& db, std::istream& in, std::int64_t now);

}  // namespace vireo::weather
