/*
 * Builds an airport's chart list from its loaded data, and the JSON record each chart is listed
 * with. chartsFor always puts the diagram first. When the airport has procedures, it then adds SID
 * and STAR plan views (split per runway direction by byDirection), approach charts titled by
 * approachTitle, and the information page last. Runway keys are "RW" plus an end's designator,
 * matched back to the airport's runway ends through runwayDesignator. airportOfChartId reads the
 * airport code back out of an id, so a chart can be found from its id alone.
 */
#include "chart_catalogue.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <map>
#include <regex>

namespace vireo::charts {

namespace {

// atoi stops at the first non-digit, so "RW09R" gives 9 and "RW16L" gives 16.
int runwayNumber(const std::string& key) { return std::atoi(runwayDesignator(key).substr(0, 2).c_str()); }

// Runways whose headings lie within 30 degrees fly the same chart.
std::vector<std::vector<std::string>> byDirection(const std::vector<std::string>& runways) {
  // Each runway joins the first group whose first member lies within 3 numbers of it around the
  // circle, otherwise it starts a group. Only a group's first member is compared, so input order
  // decides borderline memberships.
  std::vector<std::vector<std::string>> groups;
  for (const auto& key : runways) {
    const int n = runwayNumber(key);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
      // Example: 36 and 01 give d = 35 and min(35, 1) = 1, so they share a group; 16 and 34 give
      // 18 and stay apart.
      const int d = std::abs(runwayNumber(g.front()) - n) % 36;
      return std::min(d, 36 - d) <= 3;
    });
    if (it == groups.end()) groups.push_back({key});
    else it->push_back(key);
  }
  return groups;
}

// Example: {"RW16L", "RW16R"} gives "16L/16R".
std::string joinedDesignators(const std::vector<std::string>& runways) {
  std::string out;
  for (const auto& key : runways) {
    if (!out.empty()) out += '/';
    out += runwayDesignator(key);
  }
  return out;
}

// The airport's runway order, for the runways the data places.
std::vector<std::string> placedInOrder(const AirportData& airport, const std::vector<std::string>& keys) {
  // Output follows the airport's runway and end order, not the order of `keys`. Keys naming no end
  // of this airport drop out.
  std::vector<std::string> out;
  for (const auto& r : airport.runways) {
    // A runway with only one end has no `second`; its null slot is skipped.
    for (const RunwayEnd* end : {&r.first, r.second ? &*r.second : nullptr}) {
      if (!end) continue;
      const bool wanted = std::any_of(keys.begin(), keys.end(), [&](const auto& k) { return runwayDesignator(k) == end->designator; });
      if (wanted) out.push_back("RW" + end->designator);
    }
  }
  return out;
}

// Every end of every runway, first end then second, with no filtering.
std::vector<std::string> allRunways(const AirportData& airport) {
  std::vector<std::string> out;
  for (const auto& r : airport.runways) {
    out.push_back("RW" + r.first.designator);
    if (r.second) out.push_back("RW" + r.second->designator);
  }
  return out;
}

// The import stamp (epoch seconds) as an ISO 8601 time; null when there is none.
nlohmann::json isoTime(const std::string& epochSeconds) {
  char* end = nullptr;
  // `end` shows where parsing stopped, so text such as "12ab" leaves it on 'a' and is refused.
  const long long seconds = std::strtoll(epochSeconds.c_str(), &end, 10);
  // The empty check is needed because strtoll on "" returns 0 with `end` already at the
  // terminator.
  if (epochSeconds.empty() || *end != '\0') return nullptr;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // UTC, matching the literal Z the format appends.
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

}  // namespace

// Example: "I16LZ" matches with m[3] = "L" and m[4] = "Z", giving "ILS Z RWY 16L". An unknown
// first letter, a non-matching shape, or a runway outside 1..36 returns the identifier unchanged.
std::string approachTitle(const std::string& identifier) {
  static const std::map<char, const char*> kTypes = {
      {'B', "LOC/BC"}, {'D', "VOR/DME"}, {'F', "FMS"},     {'G', "IGS"}, {'H', "RNP"}, {'I', "ILS"},
      {'J', "GLS"},    {'L', "LOC"},     {'M', "MLS"},     {'N', "NDB"}, {'P', "GPS"}, {'Q', "NDB/DME"},
      {'R', "RNAV"},   {'S', "VOR"},     {'T', "TACAN"},   {'U', "SDF"}, {'V', "VOR"}, {'X', "LDA"}};
  static const std::regex kPattern(R"(^([A-Z])(\d{2})(?:([LRCT])([A-Z0-9])?|-([A-Z0-9]))?$)");
  std::smatch m;
  // Looked up before matching; an empty identifier falls straight to the unchanged return.
  const auto type = identifier.empty() ? kTypes.end() : kTypes.find(identifier[0]);
  if (!std::regex_match(identifier, m, kPattern) || type == kTypes.end()) return identifier;
  const int runway = std::stoi(m[2].str());
  // The regex accepts any two digits, so "00" or "37" are refused here.
  if (runway < 1 || runway > 36) return identifier;
  // Only one of the two indicator forms can match; the other is empty.
  const std::string indicator = m[4].matched ? m[4].str() : m[5].str();
  return std::string(type->second) + (indicator.empty() ? "" : " " + indicator) + " RWY " + m[2].str() + m[3].str();
}

// Example: "ZSPD-APT" gives "ZSPD". "AB-X" (code too short), "zspd-APT" (lower case) and an id
// with no dash give an empty string.
std::string airportOfChartId(std::string_view chartId) {
  const auto dash = chartId.find('-');
  if (dash == std::string_view::npos || dash < 3 || dash > 8) return {};
  const std::string_view icao = chartId.substr(0, dash);
  if (!std::all_of(icao.begin(), icao.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)); }))
    return {};
  return std::string(icao);
}

std::vector<ChartSpec> chartsFor(const AirportData& airport) {
  std::vector<ChartSpec> charts;
  // An airport with no runways gets no charts at all, not even a diagram.
  if (airport.runways.empty()) return charts;
  charts.push_back({airport.icao + "-APT", "AIRPORT DIAGRAM", "APT", "", allRunways(airport), ChartFormat::Png});
  // Runways but no procedures: the diagram alone.
  if (airport.procedures.empty()) return charts;

  // All SIDs come before all STARs, each in the airport's procedure order.
  for (const char* kind : {"SID", "STAR"}) {
    for (const Procedure& p : airport.procedures) {
      if (p.kind != kind) continue;
      auto placed = placedInOrder(airport, p.runways);
      // The sort makes each group's first key the smallest. Example: RW16L, RW16R and RW34L give
      // ids ending -RW16L and -RW34L. A procedure with no placed runway yields no chart.
      std::sort(placed.begin(), placed.end());
      for (const auto& group : byDirection(placed)) {
        charts.push_back({airport.icao + "-" + kind + "-" + p.ident + "-" + group.front(),
                          std::string(kind) + " RWY " + joinedDesignators(group) + " " + p.ident, kind, p.ident, group,
                          ChartFormat::Png});
      }
    }
  }
  for (const Procedure& p : airport.procedures) {
    if (p.kind != "APP") continue;
    const auto runways = placedInOrder(airport, p.runways);
    // Approaches whose runways the airport does not place get no chart.
    if (runways.empty()) continue;
    charts.push_back({airport.icao + "-APP-" + p.ident, approachTitle(p.ident), "APP", p.ident, runways, ChartFormat::Pdf});
  }
  // The information page always comes last and lists every runway end.
  charts.push_back({airport.icao + "-REF", "AIRPORT INFORMATION", "REF", "", allRunways(airport), ChartFormat::Pdf});
  return charts;
}

// `url` is always null in the record. APT and REF charts carry an empty procedure list, and
// created_at is null when the airport has no usable data stamp.
nlohmann::json chartRecord(const ChartSpec& chart, const AirportData& airport) {
  nlohmann::json procedures = nlohmann::json::array();
  if (!chart.procedure.empty()) procedures.push_back(chart.procedure);
  return {{"chart_id", chart.id},
          {"airport_icao", airport.icao},
          {"name", chart.name},
          {"type", chart.category},
          {"geo_collaborated", chart.georeferenced()},
          {"recommend_procedures", procedures},
          {"recommend_runways", chart.runways},
          {"url", nullptr},
          {"created_at", isoTime(airport.dataStamp)}};
}

}  // namespace vireo::charts
