/*
 * Tests the magnetic model against the report's reference values, rounded as the report gives
 * them, at two heights, two dates and three places. Further tests check that the poles and wrapped
 * longitudes give finite, consistent declinations and that dates outside the model years are
 * flagged extrapolated. Others cover invalid positions and dates, and decimal years that count the
 * days of common and leap years.
 */
#include "vireo/geo/magnetic.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using vireo::geo::decimalYear;
using vireo::geo::magneticDeclination;
using vireo::geo::magneticField;

// One row of the reference table: date, height in km, latitude and longitude, then the expected X,
// Y, Z, inclination and declination.
struct Published {
  double year, heightKm, lat, lon;
  double x, y, z, inclination, declination;
};

// The model report's test table (X, Y, Z in nT to 0.1; angles in degrees to 0.01).
constexpr Published kReportTable[] = {
    {2025.0, 0, 80, 0, 6521.6, 145.9, 54791.5, 83.21, 1.28},
    {2025.0, 0, 0, 120, 39677.8, -109.6, -10580.2, -14.93, -0.16},
    {2025.0, 0, -80, 240, 6117.5, 15751.9, -52022.5, -72.00, 68.78},
    {2025.0, 100, 80, 0, 6216.0, 92.4, 52598.8, 83.26, 0.85},
    {2025.0, 100, 0, 120, 37688.6, -96.2, -10152.1, -15.08, -0.15},
    {2025.0, 100, -80, 240, 5907.6, 14780.3, -49540.7, -72.19, 68.21},
    {2027.5, 0, 80, 0, 6500.8, 294.5, 54869.4, 83.24, 2.59},
    {2027.5, 0, 0, 120, 39701.6, -167.4, -10381.8, -14.65, -0.24},
    {2027.5, 0, -80, 240, 6200.7, 15730.3, -51783.7, -71.92, 68.49},
    {2027.5, 100, 80, 0, 6196.7, 233.8, 52670.5, 83.29, 2.16},
    {2027.5, 100, 0, 120, 37711.5, -148.7, -9969.8, -14.81, -0.23},
    {2027.5, 100, -80, 240, 5984.0, 14760.1, -49317.7, -72.10, 67.93},
};

// The tolerances are 0.1 nT and 0.006 degrees, the table's own rounding steps of 0.1 and 0.01 plus
// a small margin. Every row lies inside the model years, so none may be flagged extrapolated.
TEST(MagneticField, MatchesThePublishedTestTable) {
  for (const Published& row : kReportTable) {
    SCOPED_TRACE(testing::Message() << row.year << " " << row.lat << "," << row.lon << " h="
                                    << row.heightKm);
    const auto f = magneticField(row.lat, row.lon, row.heightKm, row.year);
    EXPECT_NEAR(f.north, row.x, 0.1);
    EXPECT_NEAR(f.east, row.y, 0.1);
    EXPECT_NEAR(f.down, row.z, 0.1);
    EXPECT_NEAR(f.inclination, row.inclination, 0.006);
    EXPECT_NEAR(f.declination, row.declination, 0.006);
    EXPECT_FALSE(f.extrapolated);
  }
}

// Exactly ±90 would divide by sinθ = 0 if the east component used P[n][m]/sinθ, so these cases
// check the Q table.
TEST(MagneticField, PolesAndWrappedLongitudesStayFinite) {
  for (double lat : {90.0, -90.0}) {
    for (double lon : {0.0, 90.0, -135.0}) {
      const auto f = magneticField(lat, lon, 0, 2026.0);
      EXPECT_TRUE(std::isfinite(f.declination) && std::isfinite(f.east)) << lat << "," << lon;
    }
  }
  // At the pole "north" is the chosen meridian's direction: D turns with the longitude.
  const double d0 = magneticDeclination(90, 0, 0, 2026.0);
  const double d90 = magneticDeclination(90, 90, 0, 2026.0);
  // std::remainder folds the difference into ±180, so a turn of 90 passes whether it appears as 90
  // or as −270.
  EXPECT_NEAR(std::remainder(d90 - d0 - 90, 360.0), 0, 1e-6);
  // Just off the pole, the declination must agree with the pole's value along the same meridian.
  EXPECT_NEAR(magneticDeclination(89.9999, 0, 0, 2026.0), d0, 0.01);
  // Only cos(mλ) and sin(mλ) enter, so 240 and −120 must agree to rounding error.
  EXPECT_NEAR(magneticDeclination(-33, 240, 0, 2027.0), magneticDeclination(-33, -120, 0, 2027.0),
              1e-9);
}

TEST(MagneticField, OutsideTheModelYearsIsFlaggedExtrapolated) {
  EXPECT_TRUE(magneticField(31, 121, 0, 2031.0).extrapolated);
  EXPECT_TRUE(magneticField(31, 121, 0, 2024.9).extrapolated);
  // 2029.99 lies inside the model years; 2024.9 falls before the epoch and 2031.0 after the end.
  EXPECT_FALSE(magneticField(31, 121, 0, 2029.99).extrapolated);
}

TEST(MagneticField, RejectsBadInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(magneticField(nan, 0, 0, 2026), std::invalid_argument);
  EXPECT_THROW(magneticField(0, INFINITY, 0, 2026), std::invalid_argument);
  EXPECT_THROW(magneticField(0, 0, 0, nan), std::invalid_argument);
  // Latitude 90.5 is finite but out of range.
  EXPECT_THROW(magneticField(90.5, 0, 0, 2026), std::invalid_argument);
}

TEST(DecimalYear, CountsTheDaysOfThatYear) {
  using namespace std::chrono;
  struct Case {
    sys_days day;
    hours hour;
    double expected;
  };
  const Case cases[] = {
      {sys_days{2025y / January / 1}, 0h, 2025.0},
      {sys_days{2025y / July / 2}, 12h, 2025.5},   // 182.5 of 365 days
      {sys_days{2028y / July / 2}, 0h, 2028.5},    // leap year: 183 of 366
      {sys_days{2026y / December / 31}, 0h, 2026.0 + 364.0 / 365.0},
  };
  for (const Case& c : cases) {
    // The day plus the hour forms the instant. The cases cover the year's start, a half day, a
    // leap year and the last day.
    EXPECT_DOUBLE_EQ(decimalYear(c.day + c.hour), c.expected);
  }
}

}  // namespace
