#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "airport_data.hpp"
#include "chart_catalogue.hpp"
#include "schema.hpp"

namespace vireo::charts {
namespace {

// An airport of the public list kind: one runway with both ends placed, one with a single end
// placed, one placed nowhere, and no procedures.
class AirportDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("chart-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    service::Database db(dir / "nav.sqlite");
    service::createSchema(db);
    db.exec(
        "INSERT INTO airports (airport_identifier, airport_name, airport_ref_latitude, airport_ref_longitude, elevation)"
        " VALUES ('TEST', 'Test Field', 10.0, 20.0, 100);"
        "INSERT INTO runways (airport_identifier, runway_identifier, runway_true_bearing, runway_length, runway_width,"
        " runway_latitude, runway_longitude) VALUES"
        " ('TEST', 'RW18', 180, 6000, 100, 10.01, 20.0),"
        " ('TEST', 'RW09', 90, 10000, 150, 10.0, 20.0),"
        " ('TEST', 'RW36', 0, 6000, 100, 9.99, 20.0),"
        " ('TEST', 'RW04', 40, 5000, 100, NULL, NULL),"
        " ('TEST', 'H1', NULL, 60, 60, 10.0, 20.01);");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;
};

TEST_F(AirportDataTest, PairsRunwayEndsAndDrawsALoneEndAlongItsBearing) {
  service::Database db(dir / "nav.sqlite");
  service::ProcedureService procedures(dir / "nav.sqlite");
  const auto airport = loadAirportData(db, procedures, "TEST");
  ASSERT_TRUE(airport);
  ASSERT_EQ(airport->runways.size(), 2u);

  const Runway& paired = airport->runways[0];
  EXPECT_EQ(paired.first.designator, "18");
  ASSERT_TRUE(paired.second);
  EXPECT_EQ(paired.second->designator, "36");
  EXPECT_DOUBLE_EQ(paired.farLat, 9.99);

  const Runway& lone = airport->runways[1];
  EXPECT_EQ(lone.first.designator, "09");
  EXPECT_FALSE(lone.second);
  // 10,000 ft due east of the threshold.
  EXPECT_NEAR(lone.farLat, 10.0, 1e-5);  // a great circle, so a hair south of the parallel
  const double eastMetres = (lone.farLon - 20.0) * 6371008.8 * M_PI / 180 * std::cos(10.0 * M_PI / 180);
  EXPECT_NEAR(eastMetres, 3048, 1);

  EXPECT_EQ(airport->runwaysWithoutPosition, std::vector<std::string>{"04"});
  EXPECT_FALSE(loadAirportData(db, procedures, "NONE"));

  // Without procedures the airport has its diagram only.
  const auto charts = chartsFor(*airport);
  ASSERT_EQ(charts.size(), 1u);
  EXPECT_EQ(charts[0].id, "TEST-APT");
  EXPECT_EQ(charts[0].runways, (std::vector<std::string>{"RW18", "RW36", "RW09"}));
}

}  // namespace
}  // namespace vireo::charts
