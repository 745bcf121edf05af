/*
 * Builds the JSON records for decoded METARs and TAFs. metarRecord and tafRecord copy each
 * report's fields, and both use putConditions for the wind, visibility, weather and sky members.
 * decodeLine chooses the decoder by report kind and turns a DecodeError into an error record.
 * Throughout, absent optionals and empty strings become JSON null, and utcText writes epoch times
 * as UTC text.
 */
#include "records.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vireo::weather {

namespace {

using nlohmann::json;

// An empty optional becomes JSON null; otherwise the contained value is written.
template <typename T>
json orNull(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}
// An empty string is written as null rather than "".
json textOrNull(const std::string& s) { return s.empty() ? json(nullptr) : json(s); }

// Puts a space only between items; an empty list gives "", which textOrNull then turns into null.
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& s : items) out += (out.empty() ? "" : " ") + s;
  return out;
}

json cloudList(const Conditions& c) {
  json list = json::array();
  for (const auto& l : c.clouds)
    list.push_back({{"cover", l.cover}, {"base", orNull(l.baseFt)}, {"type", textOrNull(l.type)}});
  return list;
}

json windDirection(const Conditions& c) {
  // Variable wind is written as the text "VRB" in place of a number of degrees.
  if (c.windVariable) return "VRB";
  return orNull(c.windDirDeg);
}

json category(const Conditions& c) { return textOrNull(toString(flightCategory(c))); }

// The wind, visibility, weather and sky members shared by METARs and TAF periods.
void putConditions(json& out, const Conditions& c) {
  out["wdir"] = windDirection(c);
  out["wspd"] = orNull(c.windSpeedKt);
  out["wgst"] = orNull(c.gustKt);
  out["visib"] = textOrNull(c.visib);
  // wxString is the space-joined text, or null when there is no weather; weather keeps the list
  // itself.
  out["wxString"] = textOrNull(joined(c.weather));
  out["weather"] = c.weather;
  out["clouds"] = cloudList(c);
  out["cover"] = textOrNull(c.coverSummary());
  out["ceiling"] = orNull(c.ceilingFt());
  out["fltCat"] = category(c);
}

}  // namespace

std::string utcText(std::int64_t t) {
  using namespace std::chrono;
  // Flooring to whole days keeps the time of day non-negative even before 1970; for example t =
  // 90061 gives "1970-01-02 01:01 UTC".
  const sys_seconds s{seconds{t}};
  const auto d = floor<days>(s);
  const year_month_day ymd{d};
  const auto rest = (s - d).count();
  // Large enough for the formatted text even with a wide year field, so snprintf does not truncate
  // in practice.
  char b[48];
  std::snprintf(b, sizeof b, "%04d-%02u-%02u %02lld:%02lld UTC", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest % 3600 / 60));
  return b;
}

json metarRecord(const Metar& m) {
  json r;
  r["icaoId"] = m.station;
  r["reportType"] = m.reportType;
  r["obsTime"] = m.obsTime;
  r["issueTime"] = utcText(m.obsTime);
  r["auto"] = m.autoReport;
  r["corrected"] = m.corrected;
  r["nil"] = m.nil;
  r["temp"] = orNull(m.tempC);
  r["dewp"] = orNull(m.dewpointC);
  const Conditions& c = m.conditions;
  putConditions(r, c);
  r["wdirFrom"] = orNull(c.varFromDeg);
  r["wdirTo"] = orNull(c.varToDeg);
  // A whole-hPa altimeter setting is rewritten as a JSON integer, so 1013.0 becomes 1013 while
  // 1013.2 keeps its fraction.
  r["altim"] = m.altimHpa ? json(*m.altimHpa) : json(nullptr);
  if (m.altimHpa && std::floor(*m.altimHpa) == *m.altimHpa) r["altim"] = static_cast<int>(*m.altimHpa);
  r["verticalVis"] = orNull(c.verticalVisFt);
  json rvr = json::array();
  for (const auto& v : m.rvr)
    rvr.push_back({{"runway", v.runway}, {"min", v.minFt}, {"max", orNull(v.maxFt)}, {"prefix", textOrNull(v.prefix)},
                   {"trend", textOrNull(v.trend)}});
  r["rvr"] = std::move(rvr);
  r["recentWeather"] = m.recentWeather;
  r["windShear"] = m.windShear;
  r["runwayState"] = m.runwayState;
  r["trend"] = textOrNull(m.trend);
  r["remarks"] = textOrNull(m.remarks);
  r["unknown"] = m.unknown;
  r["rawOb"] = m.raw;
  return r;
}

json tafRecord(const Taf& t) {
  json r;
  r["icaoId"] = t.station;
  // When the TAF has no issue time, validFrom stands in, and the same value goes into both
  // issueTime and bulletinTime.
  const std::int64_t issued = t.issueTime.value_or(t.validFrom);
  r["issueTime"] = utcText(issued);
  r["bulletinTime"] = issued;
  r["validTimeFrom"] = t.validFrom;
  r["validTimeTo"] = t.validTo;
  r["corrected"] = t.corrected;
  r["amended"] = t.amended;
  r["nil"] = t.nil;
  r["cancelled"] = t.cancelled;
  r["maxTemp"] = orNull(t.maxTempC);
  r["maxTempTime"] = orNull(t.maxTempTime);
  r["minTemp"] = orNull(t.minTempC);
  r["minTempTime"] = orNull(t.minTempTime);
  r["rawTAF"] = t.raw;
  r["remarks"] = textOrNull(t.remarks);
  json periods = json::array();
  for (const auto& p : t.periods) {
    json f;
    f["timeFrom"] = p.timeFrom;
    f["timeTo"] = p.timeTo;
    f["fcstChange"] = textOrNull(p.change);
    f["probability"] = orNull(p.probability);
    putConditions(f, p.conditions);
    f["windShear"] = textOrNull(p.windShear);
    periods.push_back(std::move(f));
  }
  r["fcsts"] = std::move(periods);
  r["unknown"] = t.unknown;
  return r;
}

json decodeLine(const std::string& line, std::int64_t referenceTime) {
  try {
    // classifyReport chooses the decoder; any line that is not classed as a TAF is decoded as a
    // METAR.
    if (classifyReport(line) == ReportKind::Taf) return tafRecord(decodeTaf(line, referenceTime));
    return metarRecord(decodeMetar(line, referenceTime));
  } catch (const DecodeError& e) {
    // Only DecodeError is caught; the record keeps the error message and the line as given.
    return {{"error", e.what()}, {"raw", line}};
  }
}

}  // namespace vireo::weather
