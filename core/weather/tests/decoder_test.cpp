/*
 * Tests the weather-report decoder end to end: METAR text goes through decodeMetar, and the test
 * checks the result's wind, visibility, clouds, temperatures, pressure, remarks and the flight
 * category derived from its conditions. A TAF goes through decodeTaf into validity times,
 * temperature extremes and change periods. Day-hour groups are turned into absolute times by
 * placeDayTime, relative to a caller-supplied current time. The fixed kNow is passed to every
 * decode call so the expected timestamps stay the same from run to run. Table-driven suites cover
 * many report forms and each flight-category boundary.
 */
#include "vireo/weather/decoder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vireo::weather {
namespace {

// Every expected time is built from kDec16 plus hours and minutes. For example, 160451Z against
// this clock gives kDec16 + 4 * kHour + 51 * 60.
constexpr std::int64_t kNow = 1797400800;     // 2026-12-16 06:00 UTC
constexpr std::int64_t kDec16 = 1797379200;   // 2026-12-16 00:00 UTC
constexpr std::int64_t kHour = 3600;

// Holds one METAR and every decoded value expected from it. Empty optionals mean the decoder must
// report the group as absent, not as zero.
struct MetarCase {
  const char* name;
  const char* raw;
  std::string type;
  std::int64_t obsTime;
  std::optional<int> wdir;
  bool vrb;
  std::optional<int> wspd, wgst;
  std::string visib;
  std::optional<int> ceiling;
  std::optional<int> temp, dewp;
  std::optional<double> altim;
  std::string cover;
  std::string fltCat;
};

class MetarForms : public ::testing::TestWithParam<MetarCase> {};

TEST_P(MetarForms, DecodesEveryGroup) {
  const MetarCase& c = GetParam();
  const Metar m = decodeMetar(c.raw, kNow);
  // An empty unknown list proves each group was recognised. The ternary avoids indexing an empty
  // vector when building the failure message.
  EXPECT_TRUE(m.unknown.empty()) << "first unknown group: " << (m.unknown.empty() ? "" : m.unknown[0]);
  EXPECT_EQ(m.reportType, c.type);
  EXPECT_EQ(m.obsTime, c.obsTime);
  EXPECT_EQ(m.conditions.windDirDeg, c.wdir);
  EXPECT_EQ(m.conditions.windVariable, c.vrb);
  EXPECT_EQ(m.conditions.windSpeedKt, c.wspd);
  EXPECT_EQ(m.conditions.gustKt, c.wgst);
  EXPECT_EQ(m.conditions.visib, c.visib);
  // The ceiling is the lowest BKN, OVC or VV layer in hundreds of feet. BKN008 gives 800, while
  // FEW, SCT and CLR give no ceiling.
  EXPECT_EQ(m.conditions.ceilingFt(), c.ceiling);
  EXPECT_EQ(m.tempC, c.temp);
  EXPECT_EQ(m.dewpointC, c.dewp);
  // Inch altimeters are converted to hPa, so they are compared with a tolerance: A2992 gives about
  // 1013.2.
  if (c.altim) {
    ASSERT_TRUE(m.altimHpa);
    EXPECT_NEAR(*m.altimHpa, *c.altim, 0.05);
  } else {
    EXPECT_FALSE(m.altimHpa);
  }
  // The summary is the most significant cover code, so BKN008 OVC015 yields OVC. Whole-sky codes
  // such as CLR, CAVOK, NSC, NCD and VV are passed through.
  EXPECT_EQ(m.conditions.coverSummary(), c.cover);
  EXPECT_EQ(toString(flightCategory(m.conditions)), c.fltCat);
}

// A shared empty optional used in the tables for values the decoder must leave unset.
const std::optional<int> no;

INSTANTIATE_TEST_SUITE_P(
    Decoder, MetarForms,
    ::testing::Values(
        MetarCase{"US", "METAR KJFK 160451Z 34018G28KT 1 1/2SM R04R/2200V4000FT -TSRA BR BKN008 OVC015CB M01/M03 A2992 RMK AO2 SLP132",
                  "METAR", kDec16 + 4 * kHour + 51 * 60, 340, false, 18, 28, "1 1/2SM", 800, -1, -3, 1013.2, "OVC", "IFR"},
        MetarCase{"US calm, P6SM, CLR", "KLAX 160553Z 00000KT P6SM CLR 12/04 A3001",
                  "METAR", kDec16 + 5 * kHour + 53 * 60, 0, false, 0, no, "P6SM", no, 12, 4, 1016.3, "CLR", "VFR"},
        MetarCase{"US quarter mile, vertical visibility", "SPECI KSFO 160512Z 28005KT M1/4SM FG VV001 10/10 A2998",
                  "SPECI", kDec16 + 5 * kHour + 12 * 60, 280, false, 5, no, "M1/4SM", 100, 10, 10, 1015.2, "VV", "LIFR"},
        MetarCase{"European with sector and NOSIG", "METAR EDDF 160520Z 24012KT 210V280 9999 FEW040 SCT120 05/01 Q1018 NOSIG",
                  "METAR", kDec16 + 5 * kHour + 20 * 60, 240, false, 12, no, "9999", no, 5, 1, 1018, "SCT", "VFR"},
        MetarCase{"CAVOK", "METAR LFPG 160530Z 18004KT CAVOK 08/03 Q1021",
                  "METAR", kDec16 + 5 * kHour + 30 * 60, 180, false, 4, no, "9999", no, 8, 3, 1021, "CAVOK", "VFR"},
        MetarCase{"Chinese MPS", "METAR ZSPD 160500Z 34009MPS 6000 -RA BKN012 OVC040 18/12 Q1008 NOSIG",
                  "METAR", kDec16 + 5 * kHour, 340, false, 17, no, "6000", 1200, 18, 12, 1008, "OVC", "MVFR"},
        MetarCase{"MPS gusts, VRB", "METAR UUEE 160530Z VRB02MPS 0800 R06L/P2000N FZFG VV002 M12/M13 Q1030 R06L/290050",
                  "METAR", kDec16 + 5 * kHour + 30 * 60, no, true, 4, no, "0800", 200, -12, -13, 1030, "VV", "LIFR"},
        MetarCase{"KMH", "METAR SKBO 160500Z 09020KMH 4000 HZ SCT020 13/09 Q1025",
                  "METAR", kDec16 + 5 * kHour, 90, false, 11, no, "4000", no, 13, 9, 1025, "SCT", "IFR"},
        MetarCase{"AUTO with missing groups", "METAR EGPF 160550Z AUTO /////KT //// // ////// ///// Q////",
                  "METAR", kDec16 + 5 * kHour + 50 * 60, no, false, no, no, "////", no, no, no, no, "", ""},
        MetarCase{"COR, recent weather, wind shear, tempo trend",
                  "METAR COR EGLL 160450Z 23015G35KT 200V260 3000 R27L/1100D +SHRA BKN010CB 09/08 Q0998 RESHRA WS R27L TEMPO 1500 TSRA",
                  "METAR", kDec16 + 4 * kHour + 50 * 60, 230, false, 15, 35, "3000", 1000, 9, 8, 998, "BKN", "IFR"},
        MetarCase{"NSC and M temperatures", "METAR ZBAA 160500Z 31006MPS 9999 NSC M05/M18 Q1035 NOSIG",
                  "METAR", kDec16 + 5 * kHour, 310, false, 12, no, "9999", no, -5, -18, 1035, "NSC", "VFR"},
        MetarCase{"NCD from an automatic station", "METAR LSZH 160520Z AUTO VRB01KT 9999 NCD 02/M01 Q1027",
                  "METAR", kDec16 + 5 * kHour + 20 * 60, no, true, 1, no, "9999", no, 2, -1, 1027, "NCD", "VFR"}),
    [](const auto& testInfo) {
      // Test parameter names may hold only letters, digits and underscores. "US calm, P6SM, CLR"
      // becomes "US_calm__P6SM__CLR".
      std::string n = testInfo.param.name;
      for (char& ch : n) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// RVR values in metres are stored in feet and rounded: 0550 gives 1804 and 0800 gives 2625. The
// all-slash group R08L///// produces no entry, which leaves three.
TEST(MetarDetails, RunwayVisualRangeForms) {
  const Metar m = decodeMetar("METAR EDDM 160520Z 25004KT 0300 R26L/0550V0800U R08R/M0050 R26R/P1500N R08L///// FG VV001 01/01 Q1019", kNow);
  EXPECT_TRUE(m.unknown.empty());
  ASSERT_EQ(m.rvr.size(), 3u);
  EXPECT_EQ(m.rvr[0].runway, "26L");
  EXPECT_EQ(m.rvr[0].minFt, 1804);
  EXPECT_EQ(m.rvr[0].maxFt, 2625);
  EXPECT_EQ(m.rvr[0].trend, "U");
  EXPECT_EQ(m.rvr[1].prefix, "M");
  EXPECT_EQ(m.rvr[2].prefix, "P");
  EXPECT_EQ(m.rvr[2].trend, "N");
  // Groups whose digits follow the runway directly, such as R06L/290050 or CLRD, are kept verbatim
  // as runway state and are not parsed as visual range.
  const Metar state = decodeMetar("METAR UUEE 160530Z 27005MPS 9999 BKN020 M12/M13 Q1030 R06L/290050 R24/CLRD//", kNow);
  EXPECT_TRUE(state.unknown.empty());
  EXPECT_EQ(state.runwayState, (std::vector<std::string>{"R06L/290050", "R24/CLRD//"}));
  EXPECT_TRUE(state.rvr.empty());
}

TEST(MetarDetails, WindShearRecentWeatherTrendRemarks) {
  // "WS ALL RWY" spans three words yet yields the single entry "ALL RWY". The trend runs until
  // RMK, and the trailing '=' is dropped from the remarks.
  const Metar m = decodeMetar("METAR LEMD 160500Z 22025KT 9999 VCTS SCT030CB 14/09 Q1005 RETSRA WS R27 WS ALL RWY BECMG 32010KT RMK WIND SHEAR=", kNow);
  EXPECT_TRUE(m.unknown.empty());
  EXPECT_EQ(m.windShear, (std::vector<std::string>{"R27", "ALL RWY"}));
  EXPECT_EQ(m.recentWeather, std::vector<std::string>{"RETSRA"});
  EXPECT_EQ(m.conditions.weather, std::vector<std::string>{"VCTS"});
  EXPECT_EQ(m.trend, "BECMG 32010KT");
  EXPECT_EQ(m.remarks, "RMK WIND SHEAR");
  ASSERT_EQ(m.conditions.clouds.size(), 1u);
  EXPECT_EQ(m.conditions.clouds[0].type, "CB");
}

TEST(MetarDetails, NilAndUnknownGroupsAreKept) {
  // A NIL report has no conditions, so its flight category prints as an empty string.
  const Metar nil = decodeMetar("METAR ZSSS 160500Z NIL=", kNow);
  EXPECT_TRUE(nil.nil);
  EXPECT_EQ(toString(flightCategory(nil.conditions)), std::string());
  // Unrecognised groups are collected in order and decoding continues. 1/0SM is rejected as a
  // visibility, so the earlier 9999 stands.
  const Metar odd = decodeMetar("METAR ZSSS 160500Z 09005KT 9999 FEW030 ZZZZ 1/0SM 15/10 Q1012", kNow);
  EXPECT_EQ(odd.unknown, (std::vector<std::string>{"ZZZZ", "1/0SM"}));
  EXPECT_EQ(odd.conditions.visib, "9999");
}

TEST(MetarDetails, MalformedHeadersAreRejected) {
  // Each string lacks a station, a day-time group, or has an impossible day and time, and each
  // must throw rather than return a partial report.
  for (const char* raw : {"", "METAR", "METAR 160500Z 09005KT", "METAR ZSSS 09005KT 9999", "METAR ZSSS 329900Z 09005KT"})
    EXPECT_THROW(decodeMetar(raw, kNow), DecodeError) << raw;
}

TEST(DayTimeGroups, AreTheLatestSuchPastTime) {
  // Today, yesterday's hour, and the end of last month across a month of 30 days.
  EXPECT_EQ(placeDayTime(16, 5, 0, kNow), kDec16 + 5 * kHour);
  // At 06:00 on day 16, a 07:00 group on day 16 lies in the future. The latest past match is
  // therefore a month back, 30 days earlier here.
  EXPECT_EQ(placeDayTime(16, 7, 0, kNow), kDec16 - 30 * 24 * kHour + 7 * kHour);  // an hour ahead: last month
  // The month just before has no day 31, so the search moves back another month to find one.
  EXPECT_EQ(placeDayTime(31, 23, 0, 1796083200 + kHour), 1793487600);  // 1 Dec 01:00 -> 31 Oct 23:00
  EXPECT_EQ(placeDayTime(30, 23, 0, 1796083200 + kHour), 1796079600);      // 1 Dec 01:00 -> 30 Nov 23:00
  // A day above 31 or an hour above 23 gives an empty optional instead of a time.
  EXPECT_FALSE(placeDayTime(32, 0, 0, kNow));
  EXPECT_FALSE(placeDayTime(10, 25, 0, kNow));
}

struct CategoryRow {
  const char* sky;
  const char* vis;
  const char* category;
};

class CategoryBoundaries : public ::testing::TestWithParam<CategoryRow> {};

// The category is the worse of the ceiling and visibility results. BKN040 alone would be VFR, but
// 2SM makes the pair IFR.
TEST_P(CategoryBoundaries, WorseOfCeilingAndVisibility) {
  const auto& row = GetParam();
  const std::string raw = std::string("METAR KXYZ 160500Z 00000KT ") + row.vis + " " + row.sky + " 10/05 A3000";
  const Metar m = decodeMetar(raw, kNow);
  ASSERT_TRUE(m.unknown.empty()) << raw;
  EXPECT_STREQ(toString(flightCategory(m.conditions)), row.category) << raw;
}

// The rows bracket each threshold. A ceiling below 500 ft is LIFR, below 1000 is IFR, and up to
// 3000 is MVFR. Visibility below 1 SM is LIFR, below 3 is IFR, and up to 5 is MVFR. Metric 1600 m
// falls below a statute mile and 1700 m above it. M and P prefixes count as their bound value.
INSTANTIATE_TEST_SUITE_P(
    Decoder, CategoryBoundaries,
    ::testing::Values(CategoryRow{"OVC004", "10SM", "LIFR"}, CategoryRow{"OVC005", "10SM", "IFR"},
                      CategoryRow{"BKN009", "10SM", "IFR"}, CategoryRow{"BKN010", "10SM", "MVFR"},
                      CategoryRow{"OVC030", "10SM", "MVFR"}, CategoryRow{"OVC031", "10SM", "VFR"},
                      CategoryRow{"SCT002", "10SM", "VFR"}, CategoryRow{"VV004", "10SM", "LIFR"},
                      CategoryRow{"CLR", "3/4SM", "LIFR"}, CategoryRow{"CLR", "1SM", "IFR"},
                      CategoryRow{"CLR", "2 3/4SM", "IFR"}, CategoryRow{"CLR", "3SM", "MVFR"},
                      CategoryRow{"CLR", "5SM", "MVFR"}, CategoryRow{"CLR", "6SM", "VFR"},
                      CategoryRow{"CLR", "P5SM", "VFR"}, CategoryRow{"CLR", "M1SM", "LIFR"},
                      CategoryRow{"CLR", "1700", "IFR"}, CategoryRow{"CLR", "1600", "LIFR"},
                      CategoryRow{"CLR", "8000", "MVFR"}, CategoryRow{"CLR", "9999", "VFR"},
                      CategoryRow{"BKN040", "2SM", "IFR"}, CategoryRow{"OVC002", "P6SM", "LIFR"}));

struct TafPeriodRow {
  std::string change;
  std::optional<int> probability;
  std::int64_t from, to;
};

// Periods appear in text order. The base period ends at the first FM time (FM170900, kDec16 +
// 33h), not at the TEMPO or BECMG groups, and the FM period runs to the end of validity. PROB30
// TEMPO stays one change label carrying probability 30.
TEST(TafDecoding, ChangeGroupsValidityAndTemperatures) {
  const Taf taf = decodeTaf(
      "TAF ZSPD 160500Z 1606/1712 34012KT 9999 SCT030 TX21/1606Z TN12/1615Z "
      "TEMPO 1608/1612 TSRA BKN015CB PROB30 TEMPO 1700/1704 3000 BR BECMG 1704/1706 VRB03KT "
      "FM170900 02008KT CAVOK PROB40 1710/1712 0800 FG=",
      kNow);
  EXPECT_TRUE(taf.unknown.empty()) << taf.unknown[0];
  EXPECT_EQ(taf.issueTime, kDec16 + 5 * kHour);
  EXPECT_EQ(taf.validFrom, kDec16 + 6 * kHour);
  // The 1606/1712 validity ends on day 17 at 12:00, which is 36 hours after kDec16.
  EXPECT_EQ(taf.validTo, kDec16 + 36 * kHour);
  EXPECT_EQ(taf.maxTempC, 21);
  EXPECT_EQ(taf.maxTempTime, kDec16 + 6 * kHour);
  EXPECT_EQ(taf.minTempC, 12);
  EXPECT_EQ(taf.minTempTime, kDec16 + 15 * kHour);
  const std::vector<TafPeriodRow> expected = {
      {"", no, kDec16 + 6 * kHour, kDec16 + 33 * kHour},
      {"TEMPO", no, kDec16 + 8 * kHour, kDec16 + 12 * kHour},
      {"PROB30 TEMPO", 30, kDec16 + 24 * kHour, kDec16 + 28 * kHour},
      {"BECMG", no, kDec16 + 28 * kHour, kDec16 + 30 * kHour},
      {"FM", no, kDec16 + 33 * kHour, kDec16 + 36 * kHour},
      {"PROB40", 40, kDec16 + 34 * kHour, kDec16 + 36 * kHour},
  };
  ASSERT_EQ(taf.periods.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(taf.periods[i].change, expected[i].change) << i;
    EXPECT_EQ(taf.periods[i].probability, expected[i].probability) << i;
    EXPECT_EQ(taf.periods[i].timeFrom, expected[i].from) << i;
    EXPECT_EQ(taf.periods[i].timeTo, expected[i].to) << i;
  }
  EXPECT_EQ(taf.periods[1].conditions.weather, std::vector<std::string>{"TSRA"});
  EXPECT_EQ(taf.periods[1].conditions.ceilingFt(), 1500);
  EXPECT_TRUE(taf.periods[3].conditions.windVariable);
  EXPECT_TRUE(taf.periods[4].conditions.cavok);
  EXPECT_EQ(toString(flightCategory(taf.periods[5].conditions)), std::string("LIFR"));
}

TEST(TafDecoding, UsFormWithFmGroupsAndWindShear) {
  // Each FM group ends the period before it: FM161500 closes the base at hour 15 and FM170200
  // closes the next at hour 26. The WS group is stored as text on the period where it appears.
  const Taf taf = decodeTaf(
      "TAF AMD KJFK 160520Z 1606/1712 31015G25KT P6SM BKN250 WS020/24045KT "
      "FM161500 30010KT 5SM -SN OVC015 FM170200 VRB03KT 1 1/2SM BR OVC005 TNM03/1710Z",
      kNow);
  EXPECT_TRUE(taf.unknown.empty());
  EXPECT_TRUE(taf.amended);
  ASSERT_EQ(taf.periods.size(), 3u);
  EXPECT_EQ(taf.periods[0].windShear, "WS020/24045KT");
  EXPECT_EQ(taf.periods[0].timeTo, kDec16 + 15 * kHour);
  EXPECT_EQ(taf.periods[1].timeTo, kDec16 + 26 * kHour);
  EXPECT_EQ(taf.periods[2].conditions.visib, "1 1/2SM");
  EXPECT_EQ(taf.minTempC, -3);
  EXPECT_EQ(taf.minTempTime, kDec16 + 34 * kHour);
}

// A validity day smaller than the issue day is placed in the next month, and 0200 ends 24 hours
// after 0100 begins.
TEST(TafDecoding, ValidityAcrossTheMonthEnd) {
  // Issued 31 Dec 23:00 for 0100/0200 in January.
  const Taf taf = decodeTaf("TAF EGLL 312300Z 0100/0200 27010KT 9999 BKN030", 1798758000 + 600);
  EXPECT_EQ(taf.validFrom, 1798758000 + kHour);
  EXPECT_EQ(taf.validTo, 1798758000 + 25 * kHour);
}

TEST(TafDecoding, NilAndErrors) {
  EXPECT_TRUE(decodeTaf("TAF ZSSS 160500Z NIL", kNow).nil);
  // The last string fails because of its impossible validity day, 32.
  for (const char* raw : {"TAF", "TAF ZSSS 160500Z 34012KT", "TAF ZSSS 160500Z 3212/3218 34012KT"})
    EXPECT_THROW(decodeTaf(raw, kNow), DecodeError) << raw;
}

// The text is a TAF when it starts with TAF or holds a day-hour/day-hour validity group, even with
// no issue time. Anything else, including empty text, counts as a METAR.
TEST(Classify, TellsTafFromMetarByTheText) {
  EXPECT_EQ(classifyReport("TAF ZSPD 160500Z 1606/1712 34012KT 9999"), ReportKind::Taf);
  EXPECT_EQ(classifyReport("ZSPD 160500Z 1606/1712 34012KT 9999"), ReportKind::Taf);
  EXPECT_EQ(classifyReport("ZSPD 1606/1712 34012KT 9999"), ReportKind::Taf);
  EXPECT_EQ(classifyReport("ZSPD 160500Z 34012KT 9999"), ReportKind::Metar);
  EXPECT_EQ(classifyReport("SPECI ZSPD 160500Z 34012KT 9999"), ReportKind::Metar);
  EXPECT_EQ(classifyReport(""), ReportKind::Metar);
}

}  // namespace
}  // namespace vireo::weather
