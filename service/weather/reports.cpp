/*
 * Produces synthetic METAR and TAF text for a station from atmosphere samples. observe turns one
 * sampled state into Metar conditions in the station's units: statute miles and inHg for US,
 * metres per second for CN and RU, metres and hPa otherwise. formatMetar writes the report, and
 * latestMetar chains the two: the routine report at the start of each interval, replaced by a
 * SPECI at a later check step when speciWarranted accepts the change. taf samples a displaced,
 * time-shifted copy of the model every hour, runs observe on each hour, and writes significant
 * departures from the prevailing hour as FM, BECMG, TEMPO or PROB groups.
 */
#include "reports.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace vireo::weather {

namespace {

constexpr double kMetresPerMile = 1609.344;
constexpr double kKtPerMps = 1.943844;
constexpr double kHpaPerInHg = 33.8639;

// Rounds toward minus infinity, so floorTo(-1, 3600) is -3600; plain integer division would give
// 0.
std::int64_t floorTo(std::int64_t t, std::int64_t step) { return (t >= 0 ? t : t - step + 1) / step * step; }

std::string twoDigits(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}
std::string threeDigits(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%03d", v);
  return b;
}

struct DayTime {
  int day, hour, minute;
};
// Returns the day of the month, not of the year, with the UTC hour and minute.
DayTime dayTime(std::int64_t t) {
  using namespace std::chrono;
  const sys_seconds s{seconds{t}};
  const auto d = floor<days>(s);
  const year_month_day ymd{d};
  const auto rest = s - d;
  return {static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(rest.count() / 3600),
          static_cast<int>(rest.count() % 3600 / 60)};
}
std::string ddhhmm(std::int64_t t) {
  const auto dt = dayTime(t);
  return twoDigits(dt.day) + twoDigits(dt.hour) + twoDigits(dt.minute);
}
std::string ddhh(std::int64_t t) {
  const auto dt = dayTime(t);
  return twoDigits(dt.day) + twoDigits(dt.hour);
}

// Negative values take an M prefix: -5 gives "M05" and 0 gives "00".
std::string temperature(int c) { return (c < 0 ? "M" : "") + twoDigits(std::abs(c)); }

// FNV-1a: a stable hash of the station code for the forecast perturbation.
std::uint64_t stableHash(std::string_view s) {
  std::uint64_t h = 1469598103934665603ULL;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return h;
}
// Scrambles x with shifts and multiplies, then keeps the top 53 bits scaled by 2^-53, which gives
// a double in [0, 1).
double unitFrom(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return static_cast<double>(x >> 11) * 0x1.0p-53;
}

// Statute-mile steps a US station reports, with their text.
struct MileStep {
  double miles;
  const char* text;
};
// The steps are in ascending order; setVisibility relies on this, keeping the last step that does
// not exceed the distance.
constexpr std::array<MileStep, 17> kMileSteps = {{{0.25, "1/4SM"}, {0.5, "1/2SM"}, {0.75, "3/4SM"}, {1, "1SM"},
                                                  {1.25, "1 1/4SM"}, {1.5, "1 1/2SM"}, {1.75, "1 3/4SM"},
                                                  {2, "2SM"}, {2.5, "2 1/2SM"}, {3, "3SM"}, {4, "4SM"},
                                                  {5, "5SM"}, {6, "6SM"}, {7, "7SM"}, {8, "8SM"},
                                                  {9, "9SM"}, {10, "10SM"}}};

// US values round down to a mile step, so 5000 m (3.11 mi) gives "3SM" and 4828 m, and anything
// above 10 mi stays "10SM". The 1e-9 keeps an exact step from rounding down past itself.
void setVisibility(Conditions& c, double metres, ReportUnits units) {
  if (units == ReportUnits::Us) {
    const double miles = metres / kMetresPerMile;
    if (miles < 0.25) {
      c.visib = "M1/4SM";
      c.visibQualifier = 'M';
      c.visibilityMeters = 0.25 * kMetresPerMile;
      return;
    }
    const MileStep* step = &kMileSteps.front();
    for (const auto& s : kMileSteps)
      if (s.miles <= miles + 1e-9) step = &s;
    c.visib = step->text;
    c.visibilityMeters = step->miles * kMetresPerMile;
    return;
  }
  // ICAO values round down in 50, 100 or 1000 m steps: 750 gives 0750, 3456 gives 3400 and 7800
  // gives 7000. 10 km or more is written 9999 but stored as 10000 m, which the CAVOK test needs.
  int m = 0;
  if (metres >= 10000) m = 9999;
  else if (metres < 800) m = static_cast<int>(metres / 50) * 50;
  else if (metres < 5000) m = static_cast<int>(metres / 100) * 100;
  else m = static_cast<int>(metres / 1000) * 1000;
  char b[16];
  std::snprintf(b, sizeof b, "%04d", m);
  c.visib = b;
  c.visibilityMeters = m >= 9999 ? 10000.0 : m;
}

constexpr std::array<const char*, 4> kCovers = {"FEW", "SCT", "BKN", "OVC"};
// Ranks FEW < SCT < BKN < OVC; any other text gives -1.
int coverRank(const std::string& cover) {
  for (std::size_t i = 0; i < kCovers.size(); ++i)
    if (cover == kCovers[i]) return static_cast<int>(i);
  return -1;
}

// Oktas 0 to 2 give FEW, 3 to 4 SCT, 5 to 7 BKN, and 8 or more OVC; zero oktas still gives a FEW
// layer.
const char* coverFor(int oktas) {
  if (oktas <= 2) return "FEW";
  if (oktas <= 4) return "SCT";
  if (oktas <= 7) return "BKN";
  return "OVC";
}

// Rounds to 100 ft below 10000 ft and to 1000 ft above, never below 100: 2449 gives 2400, 12600
// gives 13000, and 30 gives 100.
int roundBase(double ft) {
  const int step = ft < 10000 ? 100 : 1000;
  return std::max(100, static_cast<int>(std::lround(ft / step)) * step);
}

// Substring match, so "TS" also matches "TSRA" and "+TSRA".
bool anyWeather(const Conditions& c, std::string_view code) {
  return std::any_of(c.weather.begin(), c.weather.end(), [code](const std::string& w) { return w.find(code) != std::string::npos; });
}
bool precipitating(const Conditions& c) {
  return std::any_of(c.weather.begin(), c.weather.end(), [](const std::string& w) {
    return w.find("RA") != std::string::npos || w.find("SN") != std::string::npos || w.find("DZ") != std::string::npos;
  });
}

// Shortest arc between two bearings, so 350 and 10 give 20.
int angularDifference(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

// Calm wind has direction 0 but fails the 10 kt test; variable wind has no direction. Neither can
// count as a shift.
bool windShifted(const Conditions& a, const Conditions& b, int degrees) {
  if (!a.windDirDeg || !b.windDirDeg) return false;
  const int fastest = std::max(a.windSpeedKt.value_or(0), b.windSpeedKt.value_or(0));
  return fastest >= 10 && angularDifference(*a.windDirDeg, *b.windDirDeg) >= degrees;
}

// --- Text -----------------------------------------------------------------------------------

std::string windGroup(const Conditions& c, ReportUnits units) {
  const bool mps = units == ReportUnits::MetresPerSecond;
  // Knots are converted back to whole m/s for MPS stations, so 20 kt is written as 10.
  const auto written = [mps](int kt) { return mps ? static_cast<int>(std::lround(kt / kKtPerMps)) : kt; };
  // A missing direction is written as 000, so calm wind comes out as 00000KT.
  std::string g = c.windVariable ? "VRB" : threeDigits(c.windDirDeg.value_or(0));
  g += twoDigits(written(c.windSpeedKt.value_or(0)));
  if (c.gustKt) g += "G" + twoDigits(written(*c.gustKt));
  g += mps ? "MPS" : "KT";
  if (c.varFromDeg && c.varToDeg) g += " " + threeDigits(*c.varFromDeg) + "V" + threeDigits(*c.varToDeg);
  return g;
}

// Visibility, weather and sky; `clearText` is written when there is no cloud.
std::string conditionsText(const Conditions& c, const char* clearText) {
  // CAVOK replaces visibility, weather and sky completely.
  if (c.cavok) return "CAVOK";
  std::string out;
  const auto add = [&out](const std::string& s) {
    if (!out.empty()) out += ' ';
    out += s;
  };
  if (!c.visib.empty()) add(c.visib);
  for (const auto& w : c.weather) add(w);
  if (c.noSignificantWeather) add("NSW");
  // Heights are written in hundreds of feet, so 200 ft gives VV002.
  if (c.verticalVisFt) add("VV" + threeDigits(*c.verticalVisFt / 100));
  for (const auto& l : c.clouds) add(l.cover + threeDigits(l.baseFt.value_or(0) / 100) + l.type);
  // The sky-clear text is used only when nothing else describes the sky. observe's skyClear takes
  // precedence, and a null clearText (as formatMetar passes) writes nothing.
  if (!c.verticalVisFt && c.clouds.empty()) {
    if (!c.skyClear.empty()) add(c.skyClear);
    else if (clearText) add(clearText);
  }
  return out;
}

}  // namespace

ReportUnits unitsFor(const Station& station) {
  if (station.country == "US") return ReportUnits::Us;
  if (station.country == "CN" || station.country == "RU") return ReportUnits::MetresPerSecond;
  return ReportUnits::Icao;
}

Metar observe(const Station& station, const AtmosphereState& s, std::int64_t time, const std::string& type) {
  const ReportUnits units = unitsFor(station);
  Metar m;
  m.reportType = type;
  m.station = station.icao;
  m.obsTime = time;
  Conditions& c = m.conditions;
  c.windKnown = true;
  // Speeds in the unit written, then back to knots the way a reader converts them.
  const auto reported = [units](double kt) {
    if (units != ReportUnits::MetresPerSecond) return static_cast<int>(std::lround(kt));
    // MPS stations round to whole m/s first and then convert back, so the knot value matches what
    // a reader gets: 15 kt becomes 8 m/s and then 16 kt.
    return static_cast<int>(std::lround(static_cast<double>(std::lround(kt / kKtPerMps)) * 1944 / 1000));
  };
  const int speed = reported(s.windSpeedKt);
  // Calm gives direction 0; 1 or 2 kt gives VRB. Otherwise the direction rounds to 10°, and 0 is
  // written 360, so 357° gives 360.
  if (speed == 0) {
    c.windDirDeg = 0;
  } else if (speed <= 2) {
    c.windVariable = true;
  } else {
    int dir = static_cast<int>(std::lround(s.windDirDeg / 10.0)) * 10 % 360;
    c.windDirDeg = dir == 0 ? 360 : dir;
  }
  c.windSpeedKt = speed;
  // A gust is reported only when it is at least 10 kt above the mean wind. It brings a fixed ±40°
  // variation, so 360 gives 320V040; VRB and calm winds get no variation.
  if (s.gustKt > 0 && reported(s.gustKt) >= speed + 10) {
    c.gustKt = reported(s.gustKt);
    if (c.windDirDeg && speed >= 3) {
      c.varFromDeg = (*c.windDirDeg + 320) % 360;
      c.varToDeg = (*c.windDirDeg + 40) % 360;
    }
  }
  setVisibility(c, s.visibilityM, units);

  // Present weather.
  if (s.precipitation != Precipitation::None) {
    const char* code = s.precipitation == Precipitation::Drizzle ? "DZ"
                       : s.precipitation == Precipitation::Snow ? "SN" : "RA";
    // Intensity: below 1 mm/h is light and above 6 mm/h is heavy. Freezing rain takes the RA code
    // and becomes FZRA.
    std::string w = s.precipMmH < 1.0 ? "-" : s.precipMmH > 6.0 ? "+" : "";
    // Only one descriptor is added: FZ first, then TS, then SH when CAPE exceeds 600 (never for
    // drizzle).
    if (s.precipitation == Precipitation::FreezingRain) w += "FZ";
    else if (s.thunderstorm) w += "TS";
    else if (s.capeJkg > 600 && s.precipitation != Precipitation::Drizzle) w += "SH";
    c.weather.push_back(w + code);
  } else if (s.thunderstorm) {
    c.weather.emplace_back("TS");
  }
  // These tests dereference visibilityMeters, which both branches of setVisibility set, so that
  // call has to come first.
  if (s.fog && *c.visibilityMeters < 1000) c.weather.emplace_back(s.tempC < 0 ? "FZFG" : "FG");
  else if (s.mist && *c.visibilityMeters >= 1000 && *c.visibilityMeters <= 5000) c.weather.emplace_back("BR");
  else if (s.haze && *c.visibilityMeters <= 5000) c.weather.emplace_back("HZ");

  // Sky.
  for (const auto& deck : s.clouds) {
    CloudLayer layer;
    layer.cover = coverFor(deck.oktas);
    layer.baseFt = roundBase(deck.baseFt);
    // A convective deck is CB with thunder or CAPE above 1000, and TCU otherwise.
    if (deck.convective) layer.type = s.thunderstorm || s.capeJkg > 1000 ? "CB" : "TCU";
    if (!c.clouds.empty()) {
      // Nothing is seen above an overcast, and each higher layer covers more than the one below.
      const CloudLayer& below = c.clouds.back();
      // Layers are kept strictly rising: a deck at or below the last one is dropped, and so is
      // everything above an overcast. A repeated cover is raised one rank, so SCT at 3000 then SCT
      // at 5000 gives SCT030 BKN050. Because an OVC below is skipped, the raised rank never passes
      // OVC.
      if (*layer.baseFt <= *below.baseFt || below.cover == "OVC") continue;
      if (coverRank(layer.cover) <= coverRank(below.cover)) layer.cover = kCovers[static_cast<std::size_t>(coverRank(below.cover) + 1)];
    }
    c.clouds.push_back(layer);
  }
  // Thick fog below 500 m with the lowest base at or under 300 ft replaces that layer with a
  // vertical visibility.
  if (s.fog && *c.visibilityMeters < 500 && !c.clouds.empty() && *c.clouds.front().baseFt <= 300) {
    c.verticalVisKnown = true;
    c.verticalVisFt = c.clouds.front().baseFt;
    c.clouds.erase(c.clouds.begin());
  }
  const bool lowOrConvective = std::any_of(c.clouds.begin(), c.clouds.end(), [](const CloudLayer& l) {
    return *l.baseFt < 5000 || !l.type.empty();
  });
  // CAVOK is used only outside the US and needs 10 km or more, no weather, no cloud below 5000 ft
  // or convective, and no vertical visibility. Otherwise an empty sky is reported as CLR (US) or
  // NSC.
  if (units != ReportUnits::Us && *c.visibilityMeters >= 10000 && c.weather.empty() && !lowOrConvective &&
      !c.verticalVisFt) {
    c.cavok = true;
    c.clouds.clear();
  } else if (c.clouds.empty() && !c.verticalVisFt) {
    c.skyClear = units == ReportUnits::Us ? "CLR" : "NSC";
  }

  m.tempC = static_cast<int>(std::lround(s.tempC));
  // The dewpoint is capped at the rounded temperature.
  m.dewpointC = std::min(*m.tempC, static_cast<int>(std::lround(s.dewpointC)));
  if (units == ReportUnits::Us) {
    // The altimeter is rounded to hundredths of inHg, and hPa is recomputed from that rounded
    // value. The SLP remark keeps the last three digits of the tenths, so 1013.2 hPa gives SLP132.
    m.altimInHg = std::round(s.mslPressureHpa / kHpaPerInHg * 100.0) / 100.0;
    m.altimHpa = std::round(*m.altimInHg * kHpaPerInHg * 10.0) / 10.0;
    const int slp = static_cast<int>(std::lround(s.mslPressureHpa * 10.0)) % 1000;
    m.remarks = "RMK AO2 SLP" + threeDigits(slp);
  } else {
    // hPa is floored rather than rounded, so 1013.9 is written Q1013.
    m.altimHpa = std::floor(s.mslPressureHpa);
    m.trend = "NOSIG";
  }
  return m;
}

std::string formatMetar(const Metar& m, ReportUnits units) {
  std::string out = m.reportType + " " + m.station + " " + ddhhmm(m.obsTime) + "Z";
  if (m.autoReport) out += " AUTO";
  out += " " + windGroup(m.conditions, units);
  out += " " + conditionsText(m.conditions, nullptr);
  // A missing dewpoint leaves the field after the slash empty, as in "12/".
  if (m.tempC) out += " " + temperature(*m.tempC) + "/" + (m.dewpointC ? temperature(*m.dewpointC) : "");
  if (m.altimInHg) out += " A" + std::to_string(static_cast<int>(std::lround(*m.altimInHg * 100)));
  else if (m.altimHpa) out += " Q" + std::string(*m.altimHpa < 1000 ? "0" : "") + std::to_string(static_cast<int>(*m.altimHpa));
  if (!m.trend.empty()) out += " " + m.trend;
  if (!m.remarks.empty()) out += " " + m.remarks;
  return out;
}

// A SPECI is warranted by a change of flight category, a shift of 45° or more with at least 10 kt,
// thunder starting or stopping, or freezing precipitation starting or stopping.
bool ReportGenerator::speciWarranted(const Metar& before, const Metar& after) {
  const Conditions &a = before.conditions, &b = after.conditions;
  if (flightCategory(a) != flightCategory(b)) return true;
  if (windShifted(a, b, 45)) return true;
  if (anyWeather(a, "TS") != anyWeather(b, "TS")) return true;
  const auto freezing = [](const Conditions& c) { return anyWeather(c, "FZRA") || anyWeather(c, "FZDZ"); };
  return freezing(a) != freezing(b);
}

Metar ReportGenerator::observeAt(const Station& station, std::int64_t time, const std::string& type) const {
  return observe(station, atmosphere_.sample(station.lat, station.lon, time, station.elevationFt, false), time, type);
}

GeneratedReport ReportGenerator::latestMetar(const Station& station, std::int64_t now) const {
  const std::int64_t routine = floorTo(now, kRoutineInterval);
  Metar last = observeAt(station, routine, "METAR");
  // Each check is compared with the last accepted report, not with the previous check, and the
  // loop stops before the next routine time. The last warranted SPECI up to now wins.
  for (std::int64_t t = routine + kSpeciCheck; t <= now && t < routine + kRoutineInterval; t += kSpeciCheck) {
    Metar next = observeAt(station, t, "SPECI");
    if (speciWarranted(last, next)) last = std::move(next);
  }
  return {formatMetar(last, unitsFor(station)), last.obsTime};
}

std::optional<GeneratedReport> ReportGenerator::latestTaf(const Station& station, std::int64_t now) const {
  if (!station.issuesTaf) return std::nullopt;
  // Issued at 23, 05, 11 and 17 UTC for validity from the next hour.
  const std::int64_t issue = floorTo(now + 3600, kTafInterval) - 3600;
  return GeneratedReport{taf(station, issue), issue};
}

std::string ReportGenerator::taf(const Station& station, std::int64_t issueTime) const {
  const ReportUnits units = unitsFor(station);
  const bool us = units == ReportUnits::Us;
  const std::int64_t from = issueTime + 3600, to = from + kTafValidity;
  const int hours = static_cast<int>(kTafValidity / 3600);
  // The forecast run: the model displaced in place and time by an amount growing with lead time.
  const std::uint64_t k = stableHash(station.icao) ^ (static_cast<std::uint64_t>(issueTime) * 0x9E3779B97F4A7C15ULL) ^ atmosphere_.seed();
  // Per hour of lead, the offsets are up to ±0.025° latitude, ±0.04° longitude and ±0.25 h; at 10
  // h lead that is up to 0.25°, 0.4° and 2.5 h.
  const double dLat = (unitFrom(k + 1) - 0.5) * 0.05, dLon = (unitFrom(k + 2) - 0.5) * 0.08;
  const double dTime = (unitFrom(k + 3) - 0.5) * 0.25;  // hours of timing error per hour of lead
  std::vector<Metar> hourly;
  std::vector<double> temps;
  // hours + 1 samples, which include the end of validity.
  for (int h = 0; h <= hours; ++h) {
    const std::int64_t t = from + h * 3600;
    const double lead = static_cast<double>(t - issueTime) / 3600.0;
    const auto state = atmosphere_.sample(station.lat + dLat * lead, station.lon + dLon * lead,
                                          t + static_cast<std::int64_t>(dTime * lead * 3600.0), station.elevationFt, false);
    hourly.push_back(observe(station, state, t, "METAR"));
    // The unrounded temperatures are kept for choosing the TX and TN hours.
    temps.push_back(state.tempC);
  }

  const auto significant = [](const Metar& a, const Metar& b) {
    const Conditions &x = a.conditions, &y = b.conditions;
    return flightCategory(x) != flightCategory(y) || windShifted(x, y, 40) ||
           std::abs(x.windSpeedKt.value_or(0) - y.windSpeedKt.value_or(0)) >= 10 || precipitating(x) != precipitating(y) ||
           anyWeather(x, "TS") != anyWeather(y, "TS");
  };
  const char* clear = us ? "SKC" : "NSC";
  const auto full = [&](const Conditions& c) { return windGroup(c, units) + " " + conditionsText(c, clear); };

  std::string out = "TAF " + station.icao + " " + ddhhmm(issueTime) + "Z " + ddhh(from) + "/" + ddhh(to);
  out += " " + full(hourly[0].conditions);
  // max_element and min_element return the first match, so ties report the earliest hour.
  const auto maxIt = std::max_element(temps.begin(), temps.end());
  const auto minIt = std::min_element(temps.begin(), temps.end());
  const auto tempGroup = [&](const char* tag, std::vector<double>::const_iterator it) {
    const std::int64_t t = from + (it - temps.begin()) * 3600;
    return std::string(tag) + temperature(static_cast<int>(std::lround(*it))) + "/" + ddhh(t) + "Z";
  };
  out += " " + tempGroup("TX", maxIt) + " " + tempGroup("TN", minIt);

  // prevailing indexes the hour whose conditions currently stand. Every later hour is compared
  // with it, not with its neighbour.
  int prevailing = 0;
  for (int h = 1; h < hours;) {
    if (!significant(hourly[static_cast<std::size_t>(prevailing)], hourly[static_cast<std::size_t>(h)])) {
      ++h;
      continue;
    }
    // run counts the consecutive hours that differ from the prevailing hour, stopping before the
    // final sample.
    int run = 1;
    while (h + run < hours && significant(hourly[static_cast<std::size_t>(prevailing)], hourly[static_cast<std::size_t>(h + run)])) ++run;
    const std::int64_t start = from + h * 3600;
    // For example, with hours 3 to 6 differing from hour 0 outside the US, run is 4. That writes
    // BECMG from hour 3 to hour 5, makes hour 5 prevailing and resumes at hour 6.
    if (run >= 3) {
      // A lasting change: FM in the US, BECMG over two hours elsewhere.
      if (us) {
        out += " FM" + ddhhmm(start) + " " + full(hourly[static_cast<std::size_t>(h)].conditions);
        prevailing = h;
      } else {
        const int settled = std::min(h + 2, hours);
        Conditions c = hourly[static_cast<std::size_t>(settled)].conditions;
        // NSW is added when the new conditions end weather that the prevailing hour had.
        if (c.weather.empty() && !c.cavok && !hourly[static_cast<std::size_t>(prevailing)].conditions.weather.empty())
          c.noSignificantWeather = true;
        out += " BECMG " + ddhh(start) + "/" + ddhh(from + settled * 3600) + " " + full(c);
        prevailing = settled;
      }
      h = prevailing + 1;
      continue;
    }
    // A passing spell: TEMPO, or with a probability when it is brief.
    const Metar* worst = &hourly[static_cast<std::size_t>(h)];
    for (int i = h; i < h + run; ++i) {
      const Metar& m = hourly[static_cast<std::size_t>(i)];
      if (flightCategory(m.conditions) > flightCategory(worst->conditions)) worst = &m;
    }
    const Conditions& w = worst->conditions;
    const bool thunder = anyWeather(w, "TS");
    // Two or more hours give TEMPO; a single hour gives PROB30 TEMPO with thunder and PROB40 TEMPO
    // otherwise.
    const char* change = run >= 2 ? "TEMPO" : thunder ? "PROB30 TEMPO" : "PROB40 TEMPO";
    Conditions spell = w;
    spell.windKnown = false;
    if (spell.weather.empty() && !hourly[static_cast<std::size_t>(prevailing)].conditions.weather.empty())
      spell.noSignificantWeather = true;
    std::string text = conditionsText(spell, clear);
    // A wind group is added to the spell only when it shifts 40° or more from the prevailing wind,
    // or when it has gusts.
    if (windShifted(hourly[static_cast<std::size_t>(prevailing)].conditions, w, 40) || w.gustKt) text = windGroup(w, units) + " " + text;
    out += std::string(" ") + change + " " + ddhh(start) + "/" + ddhh(from + (h + run) * 3600) + " " + text;
    // prevailing stays unchanged after a temporary spell, so the hours that follow are still
    // compared with it.
    h += run;
  }
  return out;
}

}  // namespace vireo::weather
