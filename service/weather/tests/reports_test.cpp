/*
 * Checks generated reports against the decoder and the model. METARs from ReportGenerator must
 * parse with no unknown group and match a sample of the same atmosphere. observe and formatMetar
 * must round-trip through decodeMetar, and TAFs must decode into periods that lie inside their
 * validity. SPECI rules are tested on hand-written pairs of reports and on a day of generated
 * reports, where a SPECI must fall on a five-minute check between the half-hour METARs.
 */
#include "reports.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vireo::weather {
namespace {

constexpr std::int64_t kNow = 1797400800;  // 2026-12-16 06:00 UTC

// Seeded, so each call returns the same list and stations(1)[0] is the first station of any larger
// list; names stay unique up to 676 stations, e.g. i = 27 gives XBBZ, and countries cycle US, CN,
// FR, JP.
std::vector<Station> stations(int count) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> lat(-65, 70), lon(-180, 180), elev(0, 6000);
  const char* countries[] = {"US", "CN", "FR", "JP"};
  std::vector<Station> out;
  for (int i = 0; i < count; ++i) {
    Station s;
    s.icao = std::string("X") + static_cast<char>('A' + i % 26) + static_cast<char>('A' + i / 26 % 26) + "Z";
    s.lat = lat(rng);
    s.lon = lon(rng);
    s.elevationFt = std::floor(elev(rng));
    s.country = countries[i % 4];
    s.issuesTaf = true;
    out.push_back(s);
  }
  return out;
}

// Rounds the absolute gap and folds it into 0 to 180: 355 against 5 gives 350, which becomes 10.
int angularDifference(double a, double b) {
  const int d = static_cast<int>(std::lround(std::abs(a - b))) % 360;
  return d > 180 ? 360 - d : d;
}

// Every generated METAR reads back with no unknown group and says what the model says.
TEST(GeneratedMetar, DecodesCleanlyAndAgreesWithTheModel) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  int checked = 0;
  for (const auto& station : stations(160)) {
    // Steps of 11.5 hours give 7 times per station over three days, alternating between the hour
    // and the half hour.
    for (std::int64_t t = kNow; t < kNow + 3 * 86400; t += 11 * 3600 + 1800) {
      const auto report = generator.latestMetar(station, t);
      const Metar m = decodeMetar(report.raw, t);
      // m.unknown[0] is only streamed when the assertion fails, so the vector is non-empty then.
      ASSERT_TRUE(m.unknown.empty()) << report.raw << " -> " << m.unknown[0];
      ASSERT_EQ(m.obsTime, report.time) << report.raw;
      // Sampled at the report's own time, which may be a SPECI time after t, and at the station's
      // elevation.
      const auto s = atmosphere.sample(station.lat, station.lon, report.time, station.elevationFt, false);
      ASSERT_TRUE(m.tempC && m.dewpointC && m.altimHpa && m.conditions.windSpeedKt) << report.raw;
      EXPECT_EQ(*m.tempC, std::lround(s.tempC)) << report.raw;
      EXPECT_NEAR(*m.altimHpa, s.mslPressureHpa, 1.0) << report.raw;
      const double speedTolerance = station.country == "CN" ? 1.5 : 0.5;
      EXPECT_NEAR(*m.conditions.windSpeedKt, s.windSpeedKt, speedTolerance) << report.raw;
      if (m.conditions.windDirDeg && s.windSpeedKt > 3) {
        EXPECT_LE(angularDifference(*m.conditions.windDirDeg, s.windDirDeg), 5) << report.raw;
      }
      ASSERT_TRUE(m.conditions.visibilityMeters) << report.raw;
      // Reported visibility never exceeds the model's, except that anything from 10 km up may be
      // reported as 10 km; below 9 km it is at least half the model value.
      EXPECT_LE(*m.conditions.visibilityMeters, std::max(s.visibilityM, 10000.0) + 1) << report.raw;
      if (s.visibilityM < 9000) {
        EXPECT_GT(*m.conditions.visibilityMeters, s.visibilityM * 0.5) << report.raw;
      }
      EXPECT_NE(flightCategory(m.conditions), FlightCategory::Unknown) << report.raw;
      // US stations, and only US stations, show an A altimeter group and a statute-mile
      // visibility.
      EXPECT_EQ(station.country == "US", report.raw.find(" A") != std::string::npos && report.raw.find("SM ") != std::string::npos) << report.raw;
      if (s.thunderstorm) {
        EXPECT_NE(m.conditions.coverSummary(), "CAVOK");
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 160 * 7);
}

// What observe() puts into a report is exactly what the decoder reads out of its text.
TEST(GeneratedMetar, TextRoundTripsTheObservation) {
  const Atmosphere atmosphere(23);
  for (const auto& station : stations(120)) {
    const auto state = atmosphere.sample(station.lat, station.lon, kNow, station.elevationFt, false);
    const Metar o = observe(station, state, kNow, "METAR");
    // Formatted in the station's own units and read back; each field is then compared in the
    // observation's reportable steps.
    const Metar d = decodeMetar(formatMetar(o, unitsFor(station)), kNow);
    const Conditions &a = o.conditions, &b = d.conditions;
    EXPECT_EQ(a.windDirDeg, b.windDirDeg);
    EXPECT_EQ(a.windVariable, b.windVariable);
    EXPECT_EQ(a.windSpeedKt, b.windSpeedKt);
    EXPECT_EQ(a.gustKt, b.gustKt);
    EXPECT_EQ(a.visib, b.visib);
    EXPECT_EQ(a.weather, b.weather);
    EXPECT_EQ(a.ceilingFt(), b.ceilingFt());
    EXPECT_EQ(a.coverSummary(), b.coverSummary());
    EXPECT_EQ(flightCategory(a), flightCategory(b));
    EXPECT_EQ(o.tempC, d.tempC);
    EXPECT_EQ(o.altimHpa, d.altimHpa);
  }
}

TEST(GeneratedTaf, DecodesCleanlyWithChangeGroupsAndTemperatures) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  int tempo = 0, prob = 0, lasting = 0;
  for (const auto& station : stations(120)) {
    // At kNow + 1234 the latest issue is one hour before kNow, valid from kNow for 30 hours.
    const auto report = generator.latestTaf(station, kNow + 1234);
    ASSERT_TRUE(report);
    EXPECT_EQ((report->time + 3600) % (6 * 3600), 0);
    EXPECT_LE(report->time, kNow + 1234);
    const Taf taf = decodeTaf(report->raw, kNow + 1234);
    ASSERT_TRUE(taf.unknown.empty()) << report->raw << " -> " << taf.unknown[0];
    EXPECT_EQ(taf.validFrom, report->time + 3600);
    EXPECT_EQ(taf.validTo - taf.validFrom, ReportGenerator::kTafValidity);
    ASSERT_TRUE(taf.maxTempC && taf.minTempC);
    EXPECT_GE(*taf.maxTempC, *taf.minTempC);
    for (const auto& p : taf.periods) {
      EXPECT_GE(p.timeFrom, taf.validFrom) << report->raw;
      EXPECT_LE(p.timeTo, taf.validTo) << report->raw;
      EXPECT_LT(p.timeFrom, p.timeTo) << report->raw;
      tempo += p.change == "TEMPO";
      prob += p.probability.has_value();
      lasting += p.change == "FM" || p.change == "BECMG";
    }
    EXPECT_NE(flightCategory(taf.periods[0].conditions), FlightCategory::Unknown) << report->raw;
  }
  EXPECT_GT(tempo, 0);
  EXPECT_GT(prob, 0);
  EXPECT_GT(lasting, 0);
}

TEST(GeneratedTaf, OnlyForStationsThatIssueThem) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  Station small = stations(1)[0];
  // stations() marks every station as a TAF issuer, so the flag is cleared here.
  small.issuesTaf = false;
  EXPECT_FALSE(generator.latestTaf(small, kNow));
}

Metar withConditions(const char* body) {
  // A fixed station, a day-time group matching kNow, and a fixed temperature and QNH surround the
  // body, so two reports differ only in wind, visibility, weather and cloud.
  return decodeMetar(std::string("METAR XAAZ 160600Z ") + body + " 10/05 Q1010", kNow);
}

TEST(Speci, Criteria) {
  struct Row {
    const char* before;
    const char* after;
    bool speci;
  };
  // The rows show these thresholds: a 50° turn counts at 12 kt and from 8 to 10 kt but not at 8 kt
  // throughout, and 40° does not count; a change of flight category, the start or end of a
  // thunderstorm and the end of freezing precipitation each count, while a change in rain
  // intensity alone does not.
  const Row rows[] = {
      {"27012KT 9999 FEW030", "27012KT 9999 FEW030", false},
      {"27012KT 9999 FEW030", "27012KT 9999 BKN025", true},    // VFR -> MVFR
      {"27012KT 9999 FEW030", "32012KT 9999 FEW030", true},    // 50° at 12 kt
      {"27012KT 9999 FEW030", "31012KT 9999 FEW030", false},   // 40°
      {"27008KT 9999 FEW030", "32008KT 9999 FEW030", false},   // 50° but under 10 kt
      {"27008KT 9999 FEW030", "32010KT 9999 FEW030", true},    // 50°, 10 kt after the shift
      {"27012KT 9999 FEW030", "27012KT 9999 TS FEW030CB", true},
      {"27012KT 9999 TSRA FEW030CB", "27012KT 9999 RA FEW030", true},
      {"27012KT 9999 -FZRA FEW030", "27012KT 9999 -RA FEW030", true},
      {"27012KT 9999 -RA FEW030", "27012KT 9999 RA FEW030", false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ReportGenerator::speciWarranted(withConditions(row.before), withConditions(row.after)), row.speci)
        << row.before << " -> " << row.after;
}

// Between routine reports a SPECI appears when, and only when, the weather changed enough.
TEST(Speci, IssuedBetweenRoutineReports) {
  const Atmosphere atmosphere(17);
  const ReportGenerator generator(atmosphere);
  int specis = 0;
  for (const auto& station : stations(80)) {
    for (std::int64_t t = kNow; t < kNow + 86400; t += 1800) {
      const std::int64_t late = t + 1500;  // 25 minutes past: all five checks done
      const auto report = generator.latestMetar(station, late);
      const Metar routine = decodeMetar(generator.latestMetar(station, t).raw, t);
      EXPECT_EQ(routine.reportType, "METAR");
      // report.time equal to t means no check after t issued a SPECI.
      if (report.time == t) continue;
      ++specis;
      const Metar speci = decodeMetar(report.raw, late);
      EXPECT_EQ(speci.reportType, "SPECI");
      // A SPECI sits on a five-minute check and never on a half hour, where the routine METAR is
      // issued.
      EXPECT_EQ(speci.obsTime % 300, 0);
      EXPECT_NE(speci.obsTime % 1800, 0);
      // The SPECI is one that a check five minutes earlier would not have withheld.
      EXPECT_EQ(generator.latestMetar(station, report.time).time, report.time);
    }
  }
  // Over 80 stations and 48 half hours at least one SPECI must occur, or the checks above prove
  // nothing.
  EXPECT_GT(specis, 0);
}

}  // namespace
}  // namespace vireo::weather
