/*
 * Tests the chart catalogue helpers against tables of input and expected output: reading a runway
 * designator from a runway key and finding its reciprocal, titling an approach from its ident, and
 * taking the airport code from a chart id. Each failure message carries the input that produced
 * it.
 */
#include <gtest/gtest.h>

#include "airport_data.hpp"
#include "chart_catalogue.hpp"

namespace vireo::charts {
namespace {

TEST(RunwayDesignators, ReadAndReverse) {
  // Numbers outside 01 to 36, or a suffix other than L, C or R, must give an empty designator; a
  // single digit is zero-padded, so "rwy9" reads as "09".
  const std::pair<const char*, const char*> designators[] = {
      {"RW16L", "16L"}, {"rwy9", "09"}, {"36", "36"}, {"RW01C", "01C"}, {"RW37", ""}, {"H1", ""}, {"RW00", ""}, {"RW16X", ""}};
  for (const auto& [key, want] : designators) EXPECT_EQ(runwayDesignator(key), want) << key;
  // A reciprocal differs by 18 and swaps L and R, while C stays: 16L gives 34R and 01C gives 19C,
  // and 18 gives 36 rather than 00.
  const std::pair<const char*, const char*> reciprocals[] = {
      {"16L", "34R"}, {"34R", "16L"}, {"09", "27"}, {"18", "36"}, {"36", "18"}, {"01C", "19C"}, {"19", "01"}};
  for (const auto& [key, want] : reciprocals) EXPECT_EQ(reciprocalDesignator(key), want) << key;
}

TEST(ApproachTitles, NameTheTypeAndRunway) {
  // An ident with an unknown type letter, or one that is not an approach ident at all, comes back
  // unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"I16L", "ILS RWY 16L"}, {"R01-Y", "RNAV Y RWY 01"}, {"D36L", "VOR/DME RWY 36L"}, {"R34LZ", "RNAV Z RWY 34L"},
      {"Q99", "Q99"}, {"ODD", "ODD"}};
  for (const auto& [ident, want] : cases) EXPECT_EQ(approachTitle(ident), want) << ident;
}

TEST(ChartIds, CarryTheirAirport) {
  EXPECT_EQ(airportOfChartId("ZSPD-SID-ODUL1D-RW16L"), "ZSPD");
  EXPECT_EQ(airportOfChartId("ZBAA-APP-R01-Y"), "ZBAA");
  // A missing hyphen, a lowercase code, or a code that is too short or too long must all give an
  // empty airport.
  for (const char* bad : {"", "ZSPD", "-APT", "zspd-APT", "AB-APT", "ABCDEFGHI-APT"}) EXPECT_EQ(airportOfChartId(bad), "") << bad;
}

}  // namespace
}  // namespace vireo::charts
