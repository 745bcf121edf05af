// Radar frames and tiles, gridded fields and AIRMET/SIGMET areas made from the atmosphere.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <map>
#include <set>

#include "airsigmet.hpp"
#include "fields.hpp"
#include "png.hpp"
#include "radar.hpp"
#include "reports.hpp"
#include "tile_math.hpp"

namespace vireo::weather {
namespace {

using nlohmann::json;

// Lies on both a ten-minute and a whole-hour mark, so radar frames, hourly field versions and
// issue times below count exactly from it.
constexpr std::int64_t kNow = 1797400800;  // 2026-12-16 06:00 UTC

// One atmosphere and one set of fields for the tests below: the global grid takes seconds to make.
const Atmosphere& sharedAtmosphere() {
  static const Atmosphere atmosphere(17);
  return atmosphere;
}
WeatherFields& sharedFields() {
  // Built once from the shared seed-17 atmosphere, so every document below describes the same
  // weather that the radar and station tests sample.
  static WeatherFields fields(sharedAtmosphere());
  return fields;
}
const json& document(const std::string& name) {
  // Cache of generated documents by file name; std::map keeps references to its elements valid
  // across later insertions, so a caller may hold one document while asking for another.
  static std::map<std::string, json> documents;
  // try_emplace inserts an empty json only for a new name, and `added` says whether this call must
  // fill it; repeated names return the cached document.
  auto [it, added] = documents.try_emplace(name);
  if (added) it->second = sharedFields().document(name, kNow);
  return it->second;
}

std::string gunzip(const std::string& packed) {
  z_stream zs{};
  // Window bits of 15 plus 16 make inflate expect a gzip header and trailer rather than a zlib or
  // raw stream.
  EXPECT_EQ(inflateInit2(&zs, 15 + 16), Z_OK);
  // next_in is not const-qualified unless ZLIB_CONST is defined; inflate only reads through it.
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buffer[1 << 16];
  int rc = Z_OK;
  // Each pass fills up to 64 KiB and appends what was produced; the loop ends on Z_STREAM_END, or
  // on any error code, which the check below then reports.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(buffer);
    zs.avail_out = sizeof buffer;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - zs.avail_out);
  }
  inflateEnd(&zs);
  // Only a fully decoded stream ends with Z_STREAM_END; on failure the partial output is still
  // returned, so the caller's comparison fails too.
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

TEST(RadarFrames, PastFramesEndAtTheLastTenMinuteMarkAndTheNowcastFollows) {
  // Current times exactly on, one second past, one second before and exactly at the next
  // ten-minute mark; the last past frame is now rounded down to a multiple of 600, e.g. kNow + 599
  // gives kNow.
  struct Case {
    std::int64_t now, last;
  } cases[] = {{kNow, kNow}, {kNow + 1, kNow}, {kNow + 599, kNow}, {kNow + 600, kNow + 600}};
  for (const auto& c : cases) {
    const auto times = RadarImagery::frameTimes(c.now);
    // Sixteen frames ten minutes apart: indices 0 to 12 are past frames ending at the last mark
    // and 13 to 15 are the nowcast, so with now = kNow they run from kNow − 7200 to kNow + 1800.
    ASSERT_EQ(times.size(), 16u);
    EXPECT_EQ(times[12], c.last) << c.now;
    for (std::size_t i = 0; i < times.size(); ++i) {
      EXPECT_EQ(times[i] % 600, 0);
      if (i) {
        EXPECT_EQ(times[i] - times[i - 1], 600);
      }
    }
    // The listed paths do not include the given host; the first past path is the frame two hours
    // (12 × 600 s) before the last.
    const json index = RadarImagery::index("http://h", c.now);
    ASSERT_EQ(index["radar"]["past"].size(), 13u);
    ASSERT_EQ(index["radar"]["nowcast"].size(), 3u);
    EXPECT_EQ(index["radar"]["past"].back()["time"], c.last);
    EXPECT_EQ(index["radar"]["nowcast"][0]["time"], c.last + 600);
    EXPECT_EQ(index["radar"]["past"][0]["path"], "/radar-data/frames/" + std::to_string(c.last - 12 * 600));
  }
}

TEST(RadarColour, ReflectivityAndScale) {
  // Consistent with Z = 200 R^1.6: ten times the rain rate adds 10 × 1.6 = 16 dB, from 23.01 to
  // 39.01 dBZ.
  EXPECT_NEAR(reflectivityDbz(1.0), 23.01, 0.01);  // 10 log10(200)
  EXPECT_NEAR(reflectivityDbz(10.0), 39.01, 0.01);
  // No rain, and anything just under 5 dBZ, is drawn fully transparent, while 5 dBZ already has a
  // colour.
  EXPECT_EQ(radarColour(reflectivityDbz(0.0), false).a, 0);
  EXPECT_EQ(radarColour(4.9, false).a, 0);
  const Rgba weak = radarColour(5.0, false), strong = radarColour(65.0, false);
  EXPECT_EQ((std::array{weak.r, weak.g, weak.b}), (std::array<std::uint8_t, 3>{0x74, 0xf3, 0x6d}));
  EXPECT_EQ((std::array{strong.r, strong.g, strong.b}), (std::array<std::uint8_t, 3>{0x9f, 0x52, 0xff}));
  EXPECT_GT(radarColour(30, false).a, 200);
  const Rgba rain = radarColour(30, false), snow = radarColour(30, true);
  EXPECT_NE(std::tie(rain.r, rain.g, rain.b), std::tie(snow.r, snow.g, snow.b));
}

TEST(RadarTiles, AreRgbaPngsTheSameForOneClockAndRefuseWhatIsNotListed) {
  // Two atmospheres with one seed, asked at different moments that share the same last frame
  // (kNow), must render byte-identical tiles.
  const Atmosphere a(17), b(17);
  RadarImagery one(a), other(b);
  const auto first = one.tile(kNow, 3, 6, 3, kNow + 120);
  const auto second = other.tile(kNow, 3, 6, 3, kNow + 300);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(**first, **second);
  const map::Image image = map::decodePng(**first);
  EXPECT_EQ(image.width, 512);
  EXPECT_EQ(image.height, 512);
  EXPECT_EQ(image.channels, 4);
  // A nowcast frame is listed; the frame after it, a time off the marks, z 8 and x off the grid are not.
  EXPECT_TRUE(one.tile(kNow + 1800, 0, 0, 0, kNow));
  for (const auto& [frame, z, x, y] : std::vector<std::array<std::int64_t, 4>>{
           {kNow + 2400, 0, 0, 0}, {kNow + 1, 0, 0, 0}, {kNow - 13 * 600, 0, 0, 0}, {kNow, 8, 0, 0}, {kNow, 2, 4, 0}, {kNow, -1, 0, 0}})
    EXPECT_FALSE(one.tile(frame, static_cast<int>(z), static_cast<int>(x), static_cast<int>(y), kNow)) << frame << " " << z << "/" << x;
}

// Where a station reports rain or a thunderstorm, the radar shows an echo and the
// precipitation field is wet.
TEST(RadarAndFields, StationsReportingRainLieUnderEchoAndWetCells) {
  // Random places at sea level with FR units are sampled until six report rain or thunder with at
  // least 0.5 mm/h, or until 4000 tries run out.
  const Atmosphere& atmosphere = sharedAtmosphere();
  RadarImagery radar(atmosphere);
  const json& precipitation = document("precipitation.geojson");
  const auto wetAt = [&](int row, int column) {
    return precipitation["features"][static_cast<std::size_t>(row) * WeatherFields::kColumns + static_cast<std::size_t>(column)]["properties"]["precip_mm_hr"].get<double>() > 0;
  };
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> lat(-60, 60), lon(-180, 179.9);
  int checked = 0;
  for (int i = 0; i < 4000 && checked < 6; ++i) {
    Station station{"XXXX", "", lat(rng), lon(rng), 0, "FR", false};
    const auto state = atmosphere.sample(station.lat, station.lon, kNow, 0, false);
    const Metar metar = observe(station, state, kNow, "METAR");
    bool reportsRain = false;
    for (const auto& w : metar.conditions.weather) reportsRain |= w.find("RA") != std::string::npos || w.find("TS") != std::string::npos;
    // Light rain right at an echo's edge is below what the radar shows at its resolution.
    if (!reportsRain || state.precipMmH < 0.5) continue;
    ++checked;
    const int z = 5;
    // At z 5 the world is 2^5 = 32 tiles across; the integer part of fx and fy picks the tile, and
    // the fraction times 512 picks the pixel inside it.
    const double scale = std::ldexp(1.0, z);
    const double fx = map::mercX(station.lon) * scale, fy = map::mercY(station.lat) * scale;
    const int tx = static_cast<int>(fx), ty = static_cast<int>(fy);
    const map::Image image{512, 512, 4, radar.render(kNow, z, tx, ty)};
    const int px = static_cast<int>((fx - tx) * 512), py = static_cast<int>((fy - ty) * 512);
    // Byte 3 of each four-byte pixel, in rows of 512, is alpha: non-zero means an echo is drawn
    // there.
    EXPECT_GT(image.pixels[(static_cast<std::size_t>(py) * 512 + px) * 4 + 3], 0) << station.lat << "," << station.lon << " " << metar.raw;
    // One of the four grid points around it is wet.
    const int row = static_cast<int>(std::floor(90 - station.lat)), column = static_cast<int>(std::floor(station.lon + 180));
    EXPECT_TRUE(wetAt(row, column) || wetAt(row + 1, column) || wetAt(row, (column + 1) % 360) || wetAt(row + 1, (column + 1) % 360))
        << station.lat << "," << station.lon;
  }
  EXPECT_GE(checked, 6);
}

TEST(WeatherFields, ManifestNamesEveryDataSetAndChangesHourly) {
  // One second before the next hour the manifest still carries the current hour's stamp; at the
  // hour it moves on.
  const json m = WeatherFields::manifest(kNow + 3599);
  EXPECT_EQ(m["updated_at_utc"], "2026-12-16T06:00:00Z");
  EXPECT_EQ(WeatherFields::manifest(kNow + 3600)["updated_at_utc"], "2026-12-16T07:00:00Z");
  for (const char* set : {"wind", "temperature", "cloud", "pressure", "visibility", "zero_isotherm", "precipitation", "cape", "wind_500"})
    EXPECT_TRUE(m["files"].contains(set)) << set;
  EXPECT_EQ(m["files"]["temperature"]["file"], "temperature.geojson");
  EXPECT_EQ(m["files"]["wind"]["file"], "wind_latest.json");
}

TEST(WeatherFields, ScalarFilesAreRegularGlobalGridsInPlausibleRanges) {
  struct Case {
    const char* file;
    const char* property;
    double low, high;
  } cases[] = {{"temperature.geojson", "temp_c", -80, 50},      {"pressure.geojson", "pressure_hpa", 930, 1062},
               {"cloud.geojson", "cloud_cover_pct", 0, 100},    {"precipitation.geojson", "precip_mm_hr", 0, 60},
               {"visibility.geojson", "visibility_m", 50, 30000}, {"cape.geojson", "cape_j_kg", 0, 6000},
               {"zero_isotherm.geojson", "height_m", 0, 7000}};
  // Each file must be a 1° point grid, with values inside the case's range that are not all equal:
  // 360 longitudes from −180 to 179, so 180 is not repeated, and 181 latitudes including both
  // poles.
  for (const auto& c : cases) {
    const json& doc = document(c.file);
    const auto& features = doc["features"];
    ASSERT_EQ(features.size(), 360u * 181u) << c.file;
    std::set<double> lons, lats;
    double low = INFINITY, high = -INFINITY;
    for (const auto& f : features) {
      ASSERT_EQ(f["geometry"]["type"], "Point");
      lons.insert(f["geometry"]["coordinates"][0].get<double>());
      lats.insert(f["geometry"]["coordinates"][1].get<double>());
      const double v = f["properties"][c.property].get<double>();
      low = std::min(low, v), high = std::max(high, v);
    }
    EXPECT_EQ(lons.size(), 360u);
    EXPECT_EQ(lats.size(), 181u);
    EXPECT_EQ(*lons.begin(), -180);
    EXPECT_EQ(*lons.rbegin(), 179);
    EXPECT_GE(low, c.low) << c.file;
    EXPECT_LE(high, c.high) << c.file;
    EXPECT_GT(high, low) << c.file << " is constant";
  }
}

TEST(WeatherFields, WindFilesHoldMatchingUAndVOverTheGlobe) {
  // Each wind file is a u record (parameter 2) and a v record (parameter 3) on the same grid,
  // spanning 360° of longitude from the north pole.
  for (const char* file : {"wind_latest.json", "wind_250.json"}) {
    const json& records = document(file);
    ASSERT_EQ(records.size(), 2u);
    const auto& u = records[0], &v = records[1];
    EXPECT_EQ(u["header"]["parameterNumber"], 2);
    EXPECT_EQ(v["header"]["parameterNumber"], 3);
    EXPECT_EQ(u["header"]["nx"].get<double>() * u["header"]["dx"].get<double>(), 360.0);
    EXPECT_EQ(u["header"]["la1"], 90.0);
    const std::size_t n = u["header"]["nx"].get<std::size_t>() * u["header"]["ny"].get<std::size_t>();
    ASSERT_EQ(u["data"].size(), n);
    ASSERT_EQ(v["data"].size(), n);
    double fastest = 0;
    for (std::size_t i = 0; i < n; ++i) fastest = std::max(fastest, std::hypot(u["data"][i].get<double>(), v["data"][i].get<double>()));
    EXPECT_GT(fastest, 8) << file;
    EXPECT_LT(fastest, 120) << file;
  }
  // Aloft the jet makes the wind stronger than at the ground.
  const auto meanSpeed = [&](const char* file) {
    const json& r = document(file);
    double sum = 0;
    for (std::size_t i = 0; i < r[0]["data"].size(); ++i) sum += std::hypot(r[0]["data"][i].get<double>(), r[1]["data"][i].get<double>());
    return sum / static_cast<double>(r[0]["data"].size());
  };
  EXPECT_GT(meanSpeed("wind_250.json"), 2 * meanSpeed("wind_latest.json"));
}

TEST(WeatherFields, ServesTheAskedVersionOnlyPlainAndCompressed) {
  WeatherFields& fields = sharedFields();
  // A file is asked for by name, by the version stamp it was listed under and by the current time;
  // the gzip form must inflate to the plain body and be under a fifth of its size.
  const auto file = fields.file("cape.geojson", "2026-12-16T06:00:00Z", kNow + 1000);
  ASSERT_TRUE(file);
  EXPECT_EQ(gunzip(*file->gzip), *file->plain);
  EXPECT_LT(file->gzip->size() * 5, file->plain->size());
  // No version means the current one; a past stamp, the right stamp after the hour has turned, an
  // unlisted name and a path with .. are all refused.
  EXPECT_TRUE(fields.file("cape.geojson", std::nullopt, kNow));
  EXPECT_FALSE(fields.file("cape.geojson", "2026-12-16T05:00:00Z", kNow + 1000));
  EXPECT_FALSE(fields.file("cape.geojson", "2026-12-16T06:00:00Z", kNow + 3600));
  EXPECT_FALSE(fields.file("humidity.geojson", std::nullopt, kNow));
  EXPECT_FALSE(fields.file("../cape.geojson", std::nullopt, kNow));
}

// Shoelace sum over consecutive vertices of a closed ring; the repeated last point supplies the
// closing edge, and a positive result means counter-clockwise in lon/lat.
double signedArea(const json& ring) {
  double area = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    area += ring[i][0].get<double>() * ring[i + 1][1].get<double>() - ring[i + 1][0].get<double>() * ring[i][1].get<double>();
  return area / 2;
}

bool segmentsCross(const json& a, const json& b, const json& c, const json& d) {
  // Sign of the cross product of pq and pr, with anything within ±1e-12 treated as zero: 1 for
  // left, −1 for right, 0 for collinear.
  const auto orient = [](const json& p, const json& q, const json& r) {
    const double v = (q[0].get<double>() - p[0].get<double>()) * (r[1].get<double>() - p[1].get<double>()) -
                     (q[1].get<double>() - p[1].get<double>()) * (r[0].get<double>() - p[0].get<double>());
    return (v > 1e-12) - (v < -1e-12);
  };
  // A proper crossing needs each segment's ends strictly on opposite sides of the other; touching
  // or collinear segments give a zero product and do not count.
  return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

TEST(AirSigmet, AreasAreValidRingsIssuedOnScheduleWithTheirReportText) {
  // The location callback assigns every area to one office; the issuer is asked 90 minutes after
  // kNow.
  AirSigmetIssuer issuer(sharedAtmosphere(), [](double, double) { return std::string("ZSHA"); });
  const json areas = issuer.current(kNow + 5400);
  std::set<std::string> kinds;
  for (const auto& f : areas["features"]) {
    const auto& p = f["properties"];
    const std::string type = p["airSigmetType"], hazard = p["hazard"];
    kinds.insert(type + " " + hazard);
    ASSERT_EQ(f["geometry"]["type"], "Polygon");
    const auto& ring = f["geometry"]["coordinates"][0];
    ASSERT_GE(ring.size(), 4u);
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_GT(signedArea(ring), 0) << "counter-clockwise outer ring";
    // Each edge is compared with every non-adjacent later edge; the first and last edges share the
    // closing vertex, so that pair is skipped.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
      for (std::size_t j = i + 2; j + 1 < ring.size(); ++j)
        if (!(i == 0 && j + 2 == ring.size())) {
          EXPECT_FALSE(segmentsCross(ring[i], ring[i + 1], ring[j], ring[j + 1]));
        }
    // SIGMET issued at 04 UTC for 4 hours, AIRMET at 06 UTC for 6 hours.
    EXPECT_EQ(p["validTimeFrom"], type == "SIGMET" ? "2026-12-16T04:00:00Z" : "2026-12-16T06:00:00Z");
    EXPECT_EQ(p["validTimeTo"], type == "SIGMET" ? "2026-12-16T08:00:00Z" : "2026-12-16T12:00:00Z");
    EXPECT_LT(p["altitudeLow1"].get<double>(), p["altitudeHi1"].get<double>());
    EXPECT_GE(p["movementDir"].get<int>(), 0);
    EXPECT_LT(p["movementDir"].get<int>(), 360);
    const std::string raw = p["rawAirSigmet"];
    // rfind from position 0 is a prefix test: the text must start with the office, type, series
    // and VALID.
    EXPECT_EQ(raw.rfind("ZSHA " + type + " " + p["seriesId"].get<std::string>() + " VALID ", 0), 0u) << raw;
    EXPECT_EQ(raw.back(), '=');
    EXPECT_TRUE(hazard == "TS" || hazard == "ICING" || hazard == "TURB") << hazard;
    EXPECT_EQ(p["icaoId"], "ZSHA");
  }
  EXPECT_TRUE(kinds.contains("SIGMET TS")) << areas["features"].size();
  EXPECT_TRUE(kinds.contains("AIRMET ICING") || kinds.contains("AIRMET TURB"));
  // Series numbers are unique within an issue and office.
  std::set<std::string> ids;
  for (const auto& f : areas["features"]) EXPECT_TRUE(ids.insert(f["properties"]["airSigmetType"].get<std::string>() + f["properties"]["seriesId"].get<std::string>()).second);
}

TEST(AirSigmet, KeptUntilTheNextIssueThenMovedWithTheirSystems) {
  AirSigmetIssuer issuer(sharedAtmosphere(), [](double, double) { return std::string("ZSHA"); });
  const auto sigmets = [&](std::int64_t now) {
    json out = json::array();
    const json areas = issuer.current(now);
    for (const auto& f : areas["features"])
      if (f["properties"]["airSigmetType"] == "SIGMET") out.push_back(f);
    return out;
  };
  // Taken two hours before kNow, one hour after it and two hours after it: the SIGMETs issued two
  // hours before kNow stay unchanged an hour after kNow, and a fresh issue two hours after kNow
  // replaces them.
  const json at4 = sigmets(kNow - 7200), at7 = sigmets(kNow + 3600), at8 = sigmets(kNow + 7200);
  EXPECT_EQ(at4, at7);
  ASSERT_FALSE(at7.empty());
  ASSERT_FALSE(at8.empty());
  EXPECT_NE(at7, at8);
  EXPECT_EQ(at8[0]["properties"]["validTimeFrom"], "2026-12-16T08:00:00Z");
}

}  // namespace
}  // namespace vireo::weather
