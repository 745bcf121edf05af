// METAR, SPECI and TAF decoding: raw report text in, structured report out.
// Pure computation: no I/O, no clock (day-hour groups are placed against a
// reference time the caller passes). Groups it cannot read are kept in
// `unknown`; malformed input never throws except where a function says so.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vireo::weather {

struct CloudLayer {
  std::string cover;            // FEW, SCT, BKN, OVC, or "///" when the sensor could not tell
  std::optional<int> baseFt;    // above ground; none for "///"
  std::string type;             // CB, TCU or empty
};

struct RunwayVisualRange {
  std::string runway;           // "27", "35L"
  int minFt = 0;                // the single value, or the bottom of a range
  std::optional<int> maxFt;     // top of a range
  std::string prefix;           // "P" (more than), "M" (less than) or empty
  std::string trend;            // "U", "D", "N" or empty
};

// What a METAR body or a TAF period says about wind, visibility, weather and sky.
struct Conditions {
  bool windKnown = false;       // a wind group was present (possibly with /// parts)
  std::optional<int> windDirDeg;
  bool windVariable = false;    // VRB
  std::optional<int> windSpeedKt;
  std::optional<int> gustKt;
  std::optional<int> varFromDeg, varToDeg;  // variable sector dddVddd
  std::string visib;            // as written: "0800", "9999", "1 1/2SM", "P6SM"; empty when absent
  std::optional<double> visibilityMeters;   // the value of `visib`; for P/M the bound itself
  char visibQualifier = 0;      // 'P' more than, 'M' less than, 0 exact
  bool cavok = false;
  bool noSignificantWeather = false;  // NSW
  std::vector<std::string> weather;
  std::vector<CloudLayer> clouds;
  std::string skyClear;         // SKC, CLR, NSC or NCD when so reported
  bool verticalVisKnown = false;
  std::optional<int> verticalVisFt;

  // Lowest BKN/OVC layer or vertical visibility, ft; none when there is none.
  std::optional<int> ceilingFt() const;
  // Whether anything about the sky was reported (layers, VV, clear codes, CAVOK).
  bool skyKnown() const;
  // "CAVOK", the clear code, "VV", the most covering layer, or empty.
  std::string coverSummary() const;
};

enum class FlightCategory { Unknown, VFR, MVFR, IFR, LIFR };
const char* toString(FlightCategory category);  // "" for Unknown

// The worse of ceiling and visibility: LIFR below 500 ft or 1 SM, IFR below 1000 ft or 3 SM,
// MVFR at most 3000 ft or 5 SM, else VFR. Unknown when neither sky nor visibility was given.
FlightCategory flightCategory(const Conditions& conditions);

struct Metar {
  std::string reportType = "METAR";  // METAR or SPECI
  std::string station;
  std::int64_t obsTime = 0;          // epoch seconds
  bool autoReport = false, corrected = false, nil = false;
  Conditions conditions;
  std::vector<RunwayVisualRange> rvr;
  std::optional<int> tempC, dewpointC;
  std::optional<double> altimHpa;
  std::optional<double> altimInHg;   // when the report gave an A group
  std::vector<std::string> recentWeather;  // "RERA", as written
  std::vector<std::string> windShear;      // "R27", "ALL RWY"
  std::vector<std::string> runwayState;    // "R06L/290050", as written
  std::string trend;                 // "NOSIG", "TEMPO TSRA", ... as written
  std::string remarks;               // "RMK ..." as written
  std::vector<std::string> unknown;
  std::string raw;
};

struct TafPeriod {
  std::int64_t timeFrom = 0, timeTo = 0;
  std::string change;                // empty for the base period; FM, BECMG, TEMPO, PROB30, PROB30 TEMPO, ...
  std::optional<int> probability;
  Conditions conditions;
  std::string windShear;             // "WS020/24045KT" as written
};

struct Taf {
  std::string station;
  std::optional<std::int64_t> issueTime;  // epoch seconds
  std::int64_t validFrom = 0, validTo = 0;
  bool amended = false, corrected = false, nil = false, cancelled = false;
  std::optional<int> maxTempC, minTempC;
  std::optional<std::int64_t> maxTempTime, minTempTime;
  std::vector<TafPeriod> periods;
  std::string remarks;
  std::vector<std::string> unknown;
  std::string raw;
};

class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Day-hour-minute groups name the latest such UTC time not after `referenceTime`
// (epoch seconds). Throws DecodeError when the report has no station or no time.
Metar decodeMetar(std::string_view text, std::int64_t referenceTime);
Taf decodeTaf(std::string_view text, std::int64_t referenceTime);

enum class ReportKind { Metar, Taf };
// TAF when it says so, or opens with station, issue time and a validity group; else METAR.
ReportKind classifyReport(std::string_view text);

// The latest time not after `reference` with this day of month, hour and minute (hour 24
// is midnight ending the day); none when the fields are out of range.
std::optional<std::int64_t> placeDayTime(int day, int hour, int minute, std::int64_t reference);

}  // namespace vireo::weather
