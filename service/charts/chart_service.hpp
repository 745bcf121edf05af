#pragma once
// The chart endpoints' logic: catalogues per airport, georeferences, signed time-limited file
// addresses, and the files themselves, drawn on first request and kept in a bounded cache.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "airport_data.hpp"
#include "chart_catalogue.hpp"
#include "db.hpp"
#include "procedures/procedure_service.hpp"
#include "tile_cache.hpp"

namespace vireo::charts {

struct ChartSettings {
  std::string urlKey;                   // HMAC-SHA-256 key of the file addresses
  std::int64_t urlTtlSeconds = 600;     // how long a file address stays valid
  std::size_t cacheBytes = 64u << 20;   // drawn files kept
  unsigned maxConcurrentRenders = 2;
};

// An airport's data and the charts drawn from it.
struct AirportCharts {
  AirportData data;
  std::vector<ChartSpec> charts;
  const ChartSpec* find(std::string_view chartId) const;
};

struct ChartFile {
  std::shared_ptr<const std::string> bytes;
  std::string mediaType;
  std::int64_t expiresAt = 0;  // epoch seconds the address stops working
};

class ChartService {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch
  using PublicBase = std::function<std::string()>;

  // Throws std::invalid_argument for a key shorter than 32 bytes.
  ChartService(std::filesystem::path databaseFile, service::ProcedureService& procedures, ChartSettings settings,
               Clock clock, PublicBase publicBase);

  // The `data` of each endpoint; throw ApiError 400 (malformed code or id) or 404 (unknown).
  nlohmann::json catalogue(std::string_view icao);
  nlohmann::json fileAddress(std::string_view chartId);
  nlohmann::json georeference(std::string_view icao, std::string_view chartId);
  // A chart's record, or nullopt when no such chart exists now.
  std::optional<nlohmann::json> record(const std::string& chartId);

  // The file behind a signed address; throws ApiError 403 for an expired or altered address,
  // 404 when the chart no longer exists or the extension is not its format.
  ChartFile signedFile(std::string_view chartId, std::string_view extension, std::string_view expires,
                       std::string_view signature);
  // A chart's file without an address (benchmarks); throws ApiError 404.
  std::shared_ptr<const std::string> file(std::string_view chartId);

  // The airport's charts (cached until the navigation data change); nullptr for an unknown airport.
  std::shared_ptr<const AirportCharts> airport(const std::string& icao);

  map::TileCache::Stats cacheStats() const { return cache_.stats(); }
  const ChartSettings& settings() const { return settings_; }

  static constexpr std::size_t kCachedAirports = 512;

 private:
  struct Located {
    std::shared_ptr<const AirportCharts> airport;
    const ChartSpec* chart;
  };
  Located locate(std::string_view chartId);
  std::string signature(std::string_view chartId, std::int64_t expires) const;
  std::string dataStamp();

  service::DatabasePool pool_;
  service::ProcedureService& procedures_;
  ChartSettings settings_;
  Clock clock_;
  PublicBase publicBase_;
  std::mutex mutex_;  // guards the two below
  std::string stamp_;
  std::unordered_map<std::string, std::shared_ptr<const AirportCharts>> airports_;
  map::TileCache cache_;
};

}  // namespace vireo::charts
