/*
 * Serves chart catalogues, georeferences, signed file addresses and files, with two caches. Parsed
 * airports are keyed by code and dropped whenever the navdata import stamp in the database
 * changes. Drawn files sit in a TileCache keyed by stamp and chart id. Every chart-id request goes
 * through locate, which derives the airport from the id, loads it through airport and finds the
 * spec. An address carries an expiry and an HMAC-SHA-256 of id and expiry; signedFile checks the
 * signature, then the clock, then that the chart still exists, before returning the drawn file.
 */
#include "chart_service.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "api.hpp"
#include "auth.hpp"
#include "chart_render.hpp"
#include "procedures/identifier.hpp"

namespace vireo::charts {

namespace {

using service::ApiError;

// The code is normalized first, then must be 3 to 8 ASCII letters or digits; otherwise ApiError
// 400.
std::string requireIcao(std::string_view text) {
  std::string icao = service::normalizedIdentifier(text);
  if (icao.size() < 3 || icao.size() > 8 ||
      !std::all_of(icao.begin(), icao.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    throw ApiError(400, "ICAO: must be 3 to 8 letters or digits");
  return icao;
}

// A cheap shape check run before any lookup or signature work. Ids can hold no newline, so the
// "id\nexpires" message signed below splits only one way.
bool plausibleChartId(std::string_view id) {
  return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
         });
}

}  // namespace

// Linear search; an airport's list is short.
const ChartSpec* AirportCharts::find(std::string_view chartId) const {
  for (const auto& c : charts)
    if (c.id == chartId) return &c;
  return nullptr;
}

ChartService::ChartService(std::filesystem::path databaseFile, service::ProcedureService& procedures,
                           ChartSettings settings, Clock clock, PublicBase publicBase)
    : pool_(std::move(databaseFile)),
      procedures_(procedures),
      settings_(std::move(settings)),
      clock_(std::move(clock)),
      publicBase_(std::move(publicBase)),
      cache_(settings_.cacheBytes, settings_.maxConcurrentRenders) {
  // The constructor enforces this, so every later signature uses a key of at least 32 bytes.
  if (settings_.urlKey.size() < 32) throw std::invalid_argument("the chart address key must be at least 32 bytes");
  if (settings_.urlTtlSeconds < 1) throw std::invalid_argument("the chart address lifetime must be at least 1 s");
}

// Queried on every airport() call; an empty string when the meta row is missing.
std::string ChartService::dataStamp() {
  auto db = pool_.acquire();
  auto stmt = db->prepare("SELECT value FROM meta WHERE key = 'navdata_imported_at'");
  return stmt.step() ? stmt.getText(0) : std::string();
}

std::shared_ptr<const AirportCharts> ChartService::airport(const std::string& icao) {
  const std::string stamp = dataStamp();
  {
    std::lock_guard lock(mutex_);
    // A new import stamp invalidates every cached airport at once.
    if (stamp != stamp_) {
      airports_.clear();
      stamp_ = stamp;
    }
    // The lock is released before loading, so loads of different airports run concurrently. Two
    // threads may load the same airport; emplace keeps the first stored copy.
    if (const auto it = airports_.find(icao); it != airports_.end()) return it->second;
  }
  std::optional<AirportData> data;
  {
    auto db = pool_.acquire();
    data = loadAirportData(*db, procedures_, icao);
  }
  // Unknown airports are not cached, so each request for one queries the database again.
  if (!data) return nullptr;
  auto charts = std::make_shared<AirportCharts>();
  charts->charts = chartsFor(*data);
  charts->data = std::move(*data);
  std::lock_guard lock(mutex_);
  // If the stamp changed during the load, the result is still returned but not stored, so older
  // data is never cached under the new stamp.
  if (stamp == stamp_) {
    // At 512 entries the whole map is cleared rather than evicting one airport.
    if (airports_.size() >= kCachedAirports) airports_.clear();
    airports_.emplace(icao, charts);
  }
  return charts;
}

nlohmann::json ChartService::catalogue(std::string_view icaoText) {
  const std::string icao = requireIcao(icaoText);
  const auto charts = airport(icao);
  if (!charts) throw ApiError(404, "Airport " + icao + " not found");
  nlohmann::json list = nlohmann::json::array();
  for (const auto& chart : charts->charts) list.push_back(chartRecord(chart, charts->data));
  return list;
}

// The returned shared_ptr keeps the AirportCharts alive, so `chart` stays valid even if airports_
// is cleared meanwhile. Malformed ids give 400; an unknown airport or chart gives 404.
ChartService::Located ChartService::locate(std::string_view chartId) {
  if (!plausibleChartId(chartId)) throw ApiError(400, "chart_id: must be 1 to 128 letters, digits, '-', '_' or '.'");
  const std::string icao = airportOfChartId(chartId);
  const auto charts = icao.empty() ? nullptr : airport(icao);
  const ChartSpec* chart = charts ? charts->find(chartId) : nullptr;
  if (!chart) throw ApiError(404, "Chart " + std::string(chartId) + " not found");
  return {charts, chart};
}

// Same lookup as locate, but every failure becomes nullopt instead of an ApiError.
std::optional<nlohmann::json> ChartService::record(const std::string& chartId) {
  if (!plausibleChartId(chartId)) return std::nullopt;
  const std::string icao = airportOfChartId(chartId);
  const auto charts = icao.empty() ? nullptr : airport(icao);
  const ChartSpec* chart = charts ? charts->find(chartId) : nullptr;
  if (!chart) return std::nullopt;
  return chartRecord(*chart, charts->data);
}

std::string ChartService::signature(std::string_view chartId, std::int64_t expires) const {
  // Example: id "ZSPD-APT" and expiry 1600 sign the text "ZSPD-APT\n1600"; the result is 64 hex
  // characters.
  const std::string message = std::string(chartId) + "\n" + std::to_string(expires);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(settings_.urlKey.data()), settings_.urlKey.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()), message.size());
  crypto_auth_hmacsha256_final(&state, mac);
  char hex[crypto_auth_hmacsha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
  return hex;
}

nlohmann::json ChartService::fileAddress(std::string_view chartId) {
  const auto [charts, chart] = locate(chartId);
  // Example: clock 1,000,000 ms and a TTL of 600 s give expires = 1000 + 600 = 1600 epoch seconds.
  const std::int64_t expires = clock_() / 1000 + settings_.urlTtlSeconds;
  const std::string url = publicBase_() + "/chart-files/" + chart->id + "." + chart->extension() +
                          "?expires=" + std::to_string(expires) + "&signature=" + signature(chart->id, expires);
  return {{"url", url}, {"type", chart->mediaType()}, {"expire_in", settings_.urlTtlSeconds}};
}

nlohmann::json ChartService::georeference(std::string_view icaoText, std::string_view chartId) {
  const std::string icao = requireIcao(icaoText);
  const auto [charts, chart] = locate(chartId);
  // The chart must belong to the airport named in the path, not merely exist.
  if (charts->data.icao != icao) throw ApiError(404, "Chart " + std::string(chartId) + " is not a chart of " + icao);
  const auto layout = layoutOf(charts->data, *chart);
  // PDF charts have no layout, so their planview is null.
  return {{"planview", layout ? layout->frame.planview().toJson() : nlohmann::json(nullptr)}};
}

ChartFile ChartService::signedFile(std::string_view chartId, std::string_view extension, std::string_view expiresText,
                                   std::string_view givenSignature) {
  std::int64_t expires = 0;
  const auto [end, ec] = std::from_chars(expiresText.data(), expiresText.data() + expiresText.size(), expires);
  // The whole text must be digits, so "160x" is malformed, and an implausible id is refused before
  // any signature is computed.
  const bool wellFormed = ec == std::errc() && end == expiresText.data() + expiresText.size() && plausibleChartId(chartId);
  // The signature is compared before anything else about the address is looked at.
  if (!wellFormed || !service::constantTimeEquals(signature(chartId, expires), givenSignature))
    throw ApiError(403, "This chart address is not valid");
  // Whole seconds: an address is still accepted during the second equal to `expires`.
  if (clock_() / 1000 > expires) throw ApiError(403, "This chart address has expired");
  const auto [charts, chart] = locate(chartId);
  // A chart reached with the other extension (.pdf for a PNG chart) gives 404.
  if (extension != chart->extension()) throw ApiError(404, "Chart " + std::string(chartId) + " is not a " + std::string(extension) + " file");
  return {file(chartId), chart->mediaType(), expires};
}

std::shared_ptr<const std::string> ChartService::file(std::string_view chartId) {
  const auto [charts, chart] = locate(chartId);
  // The data stamp in the key means files drawn from older data never match after a reimport. The
  // lambda holds its own copy of `charts`, keeping the data alive while it renders.
  const auto blob = cache_.get(charts->data.dataStamp + "|" + chart->id,
                               [&, charts = charts, chart = chart] { return std::optional(renderChart(charts->data, *chart)); });
  // An empty result from the cache becomes a 500.
  if (!blob) throw ApiError(500, "Chart could not be drawn");
  return *blob;
}

}  // namespace vireo::charts
