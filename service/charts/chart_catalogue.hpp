#pragma once
// The charts an airport has: every airport with a placed runway gets its diagram; airports with
// terminal procedures also get SID and STAR plan views (one per runway direction), approach
// charts and an information page. Ids are stable and begin with the airport: ZSPD-APT,
// ZSPD-SID-ODUL1D-RW16L, ZSPD-APP-I16L, ZSPD-REF.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "airport_data.hpp"

namespace vireo::charts {

enum class ChartFormat { Png, Pdf };

struct ChartSpec {
  std::string id, name, category;     // category: APT, SID, STAR, APP, REF
  std::string procedure;              // SID, STAR and APP charts
  std::vector<std::string> runways;   // runway keys the chart shows ("RW16L")
  ChartFormat format = ChartFormat::Png;

  // North-up and linear in latitude and longitude, with a plan frame.
  bool georeferenced() const { return format == ChartFormat::Png; }
  const char* mediaType() const { return format == ChartFormat::Png ? "image/png" : "application/pdf"; }
  const char* extension() const { return format == ChartFormat::Png ? "png" : "pdf"; }
};

std::vector<ChartSpec> chartsFor(const AirportData& airport);

// The record the catalogue lists and the pinboard carries.
nlohmann::json chartRecord(const ChartSpec& chart, const AirportData& airport);

// The airport code a chart id begins with; empty when the id has no such form.
std::string airportOfChartId(std::string_view chartId);

// A coded approach identifier as charts title it: I16L -> "ILS RWY 16L", R01-Y -> "RNAV Y RWY 01".
std::string approachTitle(const std::string& identifier);

}  // namespace vireo::charts
