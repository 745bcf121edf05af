/*
 * Builds the weather data files for one version time from the Atmosphere: a GeoJSON point grid per
 * scalar, and u/v wind records for the surface and for each standard pressure level. file() checks
 * the name and asked version, then under a mutex returns a cached file or builds one through
 * document(). document() reads either a shared surface grid, sampled once per version without
 * levels, or a grid of Columns from which each level's wind is worked out. All three caches are
 * tied to the version time, so files of one version come from the same samples; each file is kept
 * as plain JSON text and as gzip.
 */
#include "fields.hpp"

#include <zlib.h>

#include <array>
#include <cmath>
#include <ctime>
#include <stdexcept>

namespace vireo::weather {

namespace {

using nlohmann::json;

constexpr double kKtToMs = 0.514444;
constexpr double kFtToM = 0.3048;

struct Scalar {
  const char* name;      // manifest key
  const char* property;  // feature property
  double (*value)(const AtmosphereState&);
};

// Decks count as independent cover, so their clear fractions multiply: two decks of 4 oktas leave
// 0.5 × 0.5 = 0.25 clear, giving 75%. No decks give 0 and any 8-okta deck gives 100.
double cloudCoverPct(const AtmosphereState& s) {
  double clear = 1.0;
  for (const auto& deck : s.clouds) clear *= 1.0 - deck.oktas / 8.0;
  return 100.0 * (1.0 - clear);
}

// The order here sets the order of the scalar data sets in the manifest and in fileNames().
// zero_isotherm is converted from feet to metres.
const std::array<Scalar, 7> kScalars = {{
    {"temperature", "temp_c", [](const AtmosphereState& s) { return s.tempC; }},
    {"pressure", "pressure_hpa", [](const AtmosphereState& s) { return s.mslPressureHpa; }},
    {"cloud", "cloud_cover_pct", cloudCoverPct},
    {"precipitation", "precip_mm_hr", [](const AtmosphereState& s) { return s.precipMmH; }},
    {"visibility", "visibility_m", [](const AtmosphereState& s) { return s.visibilityM; }},
    {"cape", "cape_j_kg", [](const AtmosphereState& s) { return s.capeJkg; }},
    {"zero_isotherm", "height_m", [](const AtmosphereState& s) { return s.freezingLevelFt * kFtToM; }},
}};

// Rounds to the nearest multiple of step, e.g. 12.34 with step 0.1 gives about 12.3. The result is
// a double, so it may not be exact.
double rounded(double value, double step) { return std::round(value / step) * step; }

double lonOf(int column) { return -180.0 + column * WeatherFields::kStepDeg; }
// Wind records run from longitude 0 eastwards; the surface grid from -180.
int fromLon0(int column) { return (column + WeatherFields::kColumns / 2) % WeatherFields::kColumns; }
// Row 0 is latitude 90, and rows run southwards.
double latOf(int row) { return 90.0 - row * WeatherFields::kStepDeg; }

// u and v (m/s) from a direction the wind blows from and a speed in knots.
void components(double dirDeg, double speedKt, double& u, double& v) {
  // The wind is given as the direction it comes from, so 180 degrees are added to get where it
  // blows to. For example, wind from 270 at 10 kt gives to = 450°, so u = +5.14 m/s and v ≈ 0.
  const double to = (dirDeg + 180.0) * M_PI / 180.0;
  u = speedKt * kKtToMs * std::sin(to);
  v = speedKt * kKtToMs * std::cos(to);
}

// The surface wind set alone is renamed; the level sets keep their name with .json added, and the
// scalars become .geojson.
std::string fileNameOf(const std::string& set) {
  if (set == "wind") return "wind_latest.json";
  if (set.starts_with("wind_")) return set + ".json";
  return set + ".geojson";
}

// The order is surface wind, then the seven scalars, then one set per standard level. fileNames()
// and manifest() both follow this order.
std::vector<std::string> dataSets() {
  std::vector<std::string> out{"wind"};
  for (const auto& s : kScalars) out.emplace_back(s.name);
  for (const int level : kStandardLevels) out.push_back("wind_" + std::to_string(level));
  return out;
}

// Wind records as the page reads them: u (parameter 2) and v (parameter 3), rows from the north,
// columns eastwards from longitude 0 over the whole globe.
json windRecords(const std::vector<double>& u, const std::vector<double>& v, std::int64_t refTime, int surfaceType,
                 double surfaceValue) {
  // Both records share this header apart from the parameter, with the reference time formatted in
  // UTC.
  const auto header = [&](int number, const char* name) {
    char ref[32];
    const std::time_t t = refTime;
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(ref, sizeof ref, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
    return json{{"discipline", 0},
                {"parameterCategory", 2},
                {"parameterNumber", number},
                {"parameterNumberName", name},
                {"parameterUnit", "m.s-1"},
                {"surface1Type", surfaceType},
                {"surface1Value", surfaceValue},
                {"refTime", ref},
                {"forecastTime", 0},
                {"nx", WeatherFields::kColumns},
                {"ny", WeatherFields::kRows},
                {"lo1", 0.0},
                {"la1", 90.0},
                {"lo2", 360.0 - WeatherFields::kStepDeg},
                {"la2", -90.0},
                {"dx", WeatherFields::kStepDeg},
                {"dy", WeatherFields::kStepDeg}};
  };
  // The U record comes before the V record.
  return json::array({json{{"header", header(2, "U-component_of_wind")}, {"data", u}},
                      json{{"header", header(3, "V-component_of_wind")}, {"data", v}}});
}

}  // namespace

std::string gzipText(const std::string& text) {
  z_stream zs{};
  // A window of 15 + 16 makes zlib write a gzip wrapper rather than a raw zlib stream.
  if (deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // The buffer is sized by deflateBound so a single Z_FINISH call can finish the stream; any other
  // result is thrown as an error.
  std::string out(deflateBound(&zs, text.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
  // Trims the buffer to the bytes actually written.
  out.resize(zs.total_out);
  return out;
}

std::int64_t WeatherFields::versionTime(std::int64_t now) {
  // Floors now to a multiple of kVersionStep; the second modulo makes negative times round down.
  // With a step of 3600, now = -1 gives 3599 and then -3600.
  return now - ((now % kVersionStep) + kVersionStep) % kVersionStep;
}

std::string WeatherFields::versionText(std::int64_t versionTime) {
  const std::time_t t = versionTime;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::vector<std::string> WeatherFields::fileNames() {
  std::vector<std::string> out;
  for (const auto& set : dataSets()) out.push_back(fileNameOf(set));
  return out;
}

json WeatherFields::manifest(std::int64_t now) {
  json files = json::object();
  for (const auto& set : dataSets()) files[set] = {{"file", fileNameOf(set)}};
  return {{"updated_at_utc", versionText(versionTime(now))}, {"files", files}};
}

std::shared_ptr<const WeatherFields::Surface> WeatherFields::surface(std::int64_t version) {
  // Only the latest version is kept, so asking for another version rebuilds the grid and replaces
  // it. Callers still holding the old pointer keep that grid alive.
  if (surface_ && surface_->time == version) return surface_;
  auto made = std::make_shared<Surface>();
  made->time = version;
  made->states.reserve(static_cast<std::size_t>(kColumns) * kRows);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      made->states.push_back(atmosphere_.sample(latOf(row), lonOf(column), version, 0, false));
  surface_ = made;
  return surface_;
}

std::shared_ptr<const WeatherFields::Columns> WeatherFields::columns(std::int64_t version) {
  if (columns_ && columns_->time == version) return columns_;
  auto made = std::make_shared<Columns>();
  made->time = version;
  made->points.reserve(static_cast<std::size_t>(kColumns) * kRows);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      made->points.push_back(atmosphere_.column(latOf(row), lonOf(fromLon0(column)), version));
  columns_ = made;
  return columns_;
}

json WeatherFields::document(const std::string& name, std::int64_t version) {
  for (const auto& scalar : kScalars) {
    // The scalar is found by its file name; the first match builds the whole collection.
    if (fileNameOf(scalar.name) != name) continue;
    const auto grid = surface(version);
    json features = json::array();
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const double value = scalar.value(grid->states[static_cast<std::size_t>(row) * kColumns + column]);
        features.push_back({{"type", "Feature"},
                            {"geometry", {{"type", "Point"}, {"coordinates", {lonOf(column), latOf(row)}}}},
                            {"properties", {{scalar.property, rounded(value, 0.1)}}}});
      }
    }
    return {{"type", "FeatureCollection"}, {"updated_at_utc", versionText(version)}, {"features", std::move(features)}};
  }

  const std::size_t count = static_cast<std::size_t>(kColumns) * kRows;
  std::vector<double> u(count), v(count);
  if (name == fileNameOf("wind")) {
    const auto grid = surface(version);
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        // Reads the surface grid, which starts at -180, in order from longitude 0.
        const auto& s = grid->states[static_cast<std::size_t>(row) * kColumns + fromLon0(column)];
        double eu = 0, nv = 0;
        components(s.windDirDeg, s.windSpeedKt, eu, nv);
        u[static_cast<std::size_t>(row) * kColumns + column] = rounded(eu, 0.01);
        v[static_cast<std::size_t>(row) * kColumns + column] = rounded(nv, 0.01);
      }
    }
    return windRecords(u, v, version, 103, 10.0);
  }
  for (const int level : kStandardLevels) {
    if (name != fileNameOf("wind_" + std::to_string(level))) continue;
    const auto grid = columns(version);
    for (std::size_t i = 0; i < count; ++i) {
      // level(Column) reuses the shared per-column work, so each standard level adds only its own
      // part.
      const auto state = atmosphere_.level(grid->points[i], level);
      double eu = 0, nv = 0;
      components(state.windDirDeg, state.windSpeedKt, eu, nv);
      u[i] = rounded(eu, 0.01);
      v[i] = rounded(nv, 0.01);
    }
    // The level is multiplied by 100 to turn hPa into Pa, e.g. 850 becomes 85000.
    return windRecords(u, v, version, 100, level * 100.0);
  }
  // file() accepts only names from fileNames(), so callers that go through it never reach this
  // line.
  throw std::invalid_argument("unknown weather file " + name);
}

std::optional<WeatherFields::File> WeatherFields::file(const std::string& name,
                                                       const std::optional<std::string>& askedVersion,
                                                       std::int64_t now) {
  const auto names = fileNames();
  // An unknown name yields nullopt rather than an error.
  if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
  const std::int64_t version = versionTime(now);
  // An asked version that differs from the current one, earlier or later, yields nullopt; with no
  // version asked, the current one is served.
  if (askedVersion && *askedVersion != versionText(version)) return std::nullopt;
  // One generation at a time: the files share the surface grid, and a second caller waits for it.
  std::lock_guard lock(mutex_);
  // Files of the previous version are dropped together, so the list holds at most one entry per
  // file name.
  if (filesVersion_ != version) {
    files_.clear();
    filesVersion_ = version;
  }
  for (const auto& [known, file] : files_)
    if (known == name) return file;
  // The document is serialised once, and the gzip form is made from that same text.
  auto plain = std::make_shared<const std::string>(document(name, version).dump());
  File made{plain, std::make_shared<const std::string>(gzipText(*plain))};
  files_.emplace_back(name, made);
  return made;
}

}  // namespace vireo::weather
