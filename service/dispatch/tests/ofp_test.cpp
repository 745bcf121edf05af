// The OFP: one flight worked by hand, the vertical profile's caps, and over HTTP a real route
// with winds aloft, the weight limits and what the OFP echoes.
#include <gtest/gtest.h>

#include <cmath>

#include "dispatch_fixture.hpp"
#include "ofp.hpp"

namespace vireo::dispatch::testing {
namespace {

using nlohmann::json;

// A type with one speed (300 kt) and one fuel flow (1200 kg/h) in every phase and at every weight.
const Family kOneFlow{"fixture", 40000, 10000, {300, 1200, 1200, 2000}, {300, 1200, 1200, 2000},
                      0, 0, 300, 300, 1200, 1200, 0, 1000};
// The still-air test builds its zero fuel weight as this fixture's 10000 kg plus the payload, and
// it expects landing_max_weight to be the 25000 given here.
const AircraftPerformance kFixture{"FIXT", &kOneFlow, 10000, 20000, 30000, 25000, 9000};

// Builds a flight straight east along the equator whose route holds only the two airports, so the
// distance is exactly eastDeg degrees of great circle. Fixed figures make the block fuel 1950 kg
// plus trip and contingency: taxi 200, alternate 700, reserve 1000 and extra 50.
OfpInput twoFixes(double eastDeg, const std::string& policy) {
  OfpInput in;
  in.departure = {"AAAA", "A", 0, 0, 0, {}, {}, true, 0};
  in.destination = {"BBBB", "B", 0, eastDeg, 0, {}, {}, true, 0};
  in.route = {{"AAAA", 0, 0, "Airport", ""}, {"BBBB", 0, eastDeg, "Airport", ""}};
  in.aircraft = &kFixture;
  in.payload = 2000;
  in.passengers = 10;
  in.cruiseAltitudeFt = 10000;
  in.fuelPolicy = policy;
  in.taxiFuel = 200;
  in.alternateFuel = 700;
  in.reserveFuel = 1000;
  in.extraFuel = 50;
  in.departureTimeMs = 1797402600000;  // 2026-12-16T06:30Z
  return in;
}

// Each case recomputes distance, time and fuel from the fixture's single speed and flow. At 2
// degrees that is 120.08 NM, 0.400 h and a 480.3 kg trip, whose 5% (24 kg) is under the 100 kg
// floor, so the floor applies. At 10 degrees the trip is 2401.6 kg: 10% gives 240.2 kg, but 3%
// gives only 72 kg, so the minimum policy also falls to 100 kg.
TEST(DispatchOfp, MatchesAHandCalculationInStillAir) {
  const struct {
    double eastDeg;
    const char* policy;
  } cases[] = {{2, "standard"}, {10, "conservative"}, {10, "minimum"}};
  for (const auto& c : cases) {
    const json ofp = computeOfp(twoFixes(c.eastDeg, c.policy), StillIsaAtmosphere());
    // By hand: along the equator, a degree is 6371008.8 m × π / 180 = 60.0405 NM.
    const double distance = 6371008.8 / 1852 * c.eastDeg * M_PI / 180;
    const double hours = distance / 300;
    const double trip = hours * 1200;
    const double share = std::string(c.policy) == "conservative" ? 0.10 : std::string(c.policy) == "minimum" ? 0.03 : 0.05;
    const double contingency = std::max(share * trip, 5.0 / 60 * 1200);  // at least 5 minutes: 100 kg
    // The taxi fuel is burnt before take-off, so the take-off weight leaves it out and the landing
    // weight subtracts only the trip. At 10 degrees conservative: block 4591.8, take-off 16391.8,
    // landing 13990.2 kg.
    const double block = 200 + trip + contingency + 700 + 1000 + 50;
    const double zfw = 10000 + 2000, takeoff = zfw + block - 200, landing = takeoff - trip;
    SCOPED_TRACE(std::string(c.policy) + " " + std::to_string(c.eastDeg));
    EXPECT_NEAR(ofp["summary"]["total_distance"].get<double>(), distance, 0.01);
    EXPECT_NEAR(ofp["summary"]["total_time"].get<double>(), hours, 0.0001);
    const json& fuel = ofp["fuel_breakdown"];
    EXPECT_NEAR(fuel["trip_fuel"].get<double>(), trip, 0.06);
    EXPECT_NEAR(fuel["contingency_fuel"].get<double>(), contingency, 0.06);
    // Minimum fuel leaves out taxi and extra fuel: it is the trip, the contingency, the 700
    // alternate and the 1000 reserve.
    EXPECT_NEAR(fuel["minimum_fuel"].get<double>(), trip + contingency + 1700, 0.06);
    EXPECT_NEAR(fuel["block_fuel"].get<double>(), block, 0.06);
    EXPECT_NEAR(ofp["summary"]["total_fuel"].get<double>(), block, 0.06);
    EXPECT_EQ(fuel["extra_fuel"], 50);
    const json& weight = ofp["weight"];
    EXPECT_NEAR(weight["zfw"].get<double>(), zfw, 0.06);
    EXPECT_NEAR(weight["takeoff_weight"].get<double>(), takeoff, 0.06);
    EXPECT_NEAR(weight["landing_weight"].get<double>(), landing, 0.06);
    EXPECT_EQ(weight["landing_max_weight"], 25000);
    EXPECT_EQ(ofp["atmosphere"], "ISA, still air");
    EXPECT_EQ(ofp["date"], "2026-12-16");
    EXPECT_EQ(ofp["utc_time"], "0630");

    // The log: climb to TOC (10,000 ft at 2,000 ft/min and 300 kt: 25 NM), cruise, TOD 25 NM out.
    const json& rows = ofp["details"];
    // Still air and one speed give exactly three legs: to TOC, TOC to TOD, and TOD to the
    // destination. At 2 degrees the 120 NM leave 70 NM of cruise between the 25 NM climb and the
    // 25 NM descent.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["to_waypoint"], "TOC");
    EXPECT_NEAR(rows[0]["distance"].get<double>(), 25, 0.01);
    EXPECT_EQ(rows[1]["from_waypoint"], "TOC");
    EXPECT_EQ(rows[1]["to_waypoint"], "TOD");
    EXPECT_EQ(rows[2]["to_waypoint"], "BBBB");
    double burn = 0, time = 0;
    for (const json& row : rows) {
      burn += row["fuel_burn"].get<double>();
      time += row["time"].get<double>();
      EXPECT_NEAR(row["true_track"].get<double>(), 90, 0.1);
      EXPECT_EQ(row["wind"], "360/000");
    }
    // The legs' burns and times must add up to the summary totals within rounding. The last row's
    // remaining fuel is the block less taxi and trip.
    EXPECT_NEAR(burn, trip, 0.2);
    EXPECT_NEAR(time, hours, 0.0003);
    EXPECT_NEAR(rows[2]["fuel_remaining"].get<double>(), block - 200 - trip, 0.2);
  }
}

// Checks which limit sets the cruise level: the request when it fits, the 40000 ft ceiling of this
// fixture, or the distance the route leaves for climb and descent.
TEST(DispatchOfp, CapsTheLevelByCeilingAndRouteLength) {
  const struct {
    double eastDeg, requestedFt;
    const char* cappedBy;
    double levelFt;
  } cases[] = {
      {10, 20000, "requested", 20000},
      {10, 50000, "ceiling", 40000},
      // 60 NM: climb and descent (2.5 NM per 1,000 ft each) may use 51 NM: 10,000 ft.
      {1, 30000, "route length", 10000},
  };
  for (const auto& c : cases) {
    OfpInput in = twoFixes(c.eastDeg, "standard");
    in.cruiseAltitudeFt = c.requestedFt;
    const json ofp = computeOfp(in, StillIsaAtmosphere());
    // Streaming the requested altitude makes a failing case identifiable.
    EXPECT_EQ(ofp["cruise"]["capped_by"], c.cappedBy) << c.requestedFt;
    EXPECT_EQ(ofp["cruise"]["level_ft"], c.levelFt) << c.requestedFt;
  }
}

// Each test gets a fresh service. The body mirrors a page request for an A320 from ZSPD to ZBAA,
// with the route passed in.
class DispatchOfpHttp : public ::testing::Test {
 protected:
  json body(const json& route) const {
    return {{"route", route}, {"aircraft_type", "A320"}, {"aircraft_reg", ""}, {"callsign", "CES5101"}, {"flight_number", "MU5101"},
            {"departure_icao", "ZSPD"}, {"destination_icao", "ZBAA"}, {"route_distance", 170}, {"cost_index", 40},
            {"reserve_fuel", 1200}, {"passengers", 120}, {"payload", 12000}, {"fuel_policy", "standard"},
            {"departure_time", "2026-12-16T06:30:00Z"}, {"flight_id", "draft-1"}, {"status", "inactive"},
            {"constraints", {{"flight_rules", "IFR"}, {"cruise_altitude_ft", 35000}, {"avg_passenger_weight", 86},
                             {"cargo_weight", 0}, {"taxi_fuel", 250}, {"alternate_fuel", 700}, {"extra_fuel", 300}}}};
  }
  // Parses a fixed airway route through the service itself and keeps only each point's ident and
  // coordinates. This ties these tests to the route parser and the navigation data.
  json plannedRoute() {
    const Reply parsed = http.post("/route/parse", {{"route_string", "ZSPD PUD Y591 TJN A461 PEK ZBAA"}}, http.demoToken);
    json route = json::array();
    for (const json& p : parsed.body["data"]["route_points"]) route.push_back({{"ident", p["ident"]}, {"lonx", p["lonx"]}, {"laty", p["laty"]}});
    // As the page sends it: the airports at the first and last waypoint's coordinates.
    route.front()["lonx"] = route[1]["lonx"];
    route.front()["laty"] = route[1]["laty"];
    return route;
  }
  DispatchHttp http;
};

TEST_F(DispatchOfpHttp, ComputesAndStoresAnOfpAlongARoute) {
  const Reply r = http.post("/ofp/calculate", body(plannedRoute()), http.demoToken);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const json& ofp = r.body["data"];
  EXPECT_EQ(ofp["route"][0]["ident"], "ZSPD");
  // The request sent the first fix's coordinates for ZSPD, yet the OFP's first point is back near
  // latitude 31.14.
  EXPECT_NEAR(ofp["route"][0]["laty"].get<double>(), 31.14, 0.05);  // the airport, not the first fix
  EXPECT_TRUE(ofp["atmosphere"].get<std::string>().starts_with("synthetic atmosphere"));
  // An empty registration comes back as N/A.
  EXPECT_EQ(ofp["aircraft_reg"], "N/A");
  EXPECT_EQ(ofp["callsign"], "CES5101");
  // An alternate is picked even though the request names none, and it differs from the
  // destination.
  EXPECT_FALSE(ofp["alternate_icao"].get<std::string>().empty());
  EXPECT_NE(ofp["alternate_icao"], "ZBAA");
  EXPECT_EQ(ofp["inputs"]["fuel_policy"], "standard");
  EXPECT_EQ(ofp["inputs"]["constraints"]["cruise_altitude_ft"], 35000);
  EXPECT_EQ(ofp["fuel_breakdown"]["extra_fuel"], 300);

  // Sums the log to check it against the summary totals and to see that both a TOC row and a TOD
  // row appear.
  double distance = 0, time = 0, burn = 0;
  bool toc = false, tod = false;
  for (const json& row : ofp["details"]) {
    distance += row["distance"].get<double>();
    time += row["time"].get<double>();
    burn += row["fuel_burn"].get<double>();
    toc = toc || row["to_waypoint"] == "TOC";
    tod = tod || row["to_waypoint"] == "TOD";
    // East China: the needle points 6 to 9 degrees west of true north.
    const double west = std::remainder(row["magnetic_track"].get<double>() - row["true_track"].get<double>(), 360.0);
    EXPECT_GT(west, 5) << row.dump();
    EXPECT_LT(west, 10) << row.dump();
    EXPECT_GT(row["ground_speed"].get<double>(), 150);
  }
  EXPECT_TRUE(toc && tod);
  EXPECT_NEAR(distance, ofp["summary"]["total_distance"].get<double>(), 0.1);
  EXPECT_GT(distance, 640);  // the airways, longer than the 580 NM great circle
  EXPECT_NEAR(time, ofp["summary"]["total_time"].get<double>(), 0.001);
  EXPECT_NEAR(burn, ofp["fuel_breakdown"]["trip_fuel"].get<double>(), 0.5);
  // Trip fuel between 3000 and 6000 kg is a plausibility band for this type on this route, not an
  // exact figure.
  EXPECT_GT(ofp["fuel_breakdown"]["trip_fuel"].get<double>(), 3000);
  EXPECT_LT(ofp["fuel_breakdown"]["trip_fuel"].get<double>(), 6000);

  // Stored under its id: a flight can be saved on it.
  const Reply saved = http.post("/flight/save", {{"ofp_id", ofp["ofp_id"]}, {"flight_number", "MU5101"}}, http.demoToken);
  EXPECT_EQ(saved.status, 200) << saved.body.dump();
}

// Each case raises the payload or the extra fuel until one limit is broken. The message starts
// with that limit's name in the requested language. The zero fuel weight cases show the whole
// sentence with its numbers.
TEST_F(DispatchOfpHttp, RefusesWeightsOverTheTypesLimitsNamingTheLimit) {
  const json route = plannedRoute();
  const struct {
    double payload, extra;
    const char* language;
    const char* start;
  } cases[] = {
      {30000, 0, "en-US", "Zero fuel weight 72600 kg exceeds the type's limit of 62500 kg"},
      {30000, 0, "zh-CN", "无油重量 72600 kg 超过该机型限制 62500 kg"},
      {12000, 14000, "en-US", "Block fuel "},
      {19000, 10000, "ja-JP", "離陸重量 "},
      {19900, 4800, "en-US", "Landing weight "},
  };
  // postIn adds the Accept-Language header that picks the message's language.
  for (const auto& c : cases) {
    json request = body(route);
    request["payload"] = c.payload;
    request["constraints"]["extra_fuel"] = c.extra;
    const Reply r = http.postIn(c.language, "/ofp/calculate", request, http.demoToken);
    EXPECT_EQ(r.status, 422) << r.body.dump();
    EXPECT_TRUE(r.body.value("message", "").starts_with(c.start)) << r.body.dump();
  }
  // An unknown type is checked by its message. A latitude over 90 and an unknown fuel policy are
  // checked by status 400 alone.
  json unknown = body(route);
  unknown["aircraft_type"] = "B747";
  EXPECT_EQ(http.postIn("en-US", "/ofp/calculate", unknown, http.demoToken).body["message"], "Unknown aircraft type B747");
  json bad = body(route);
  bad["route"][2]["laty"] = 95;
  EXPECT_EQ(http.post("/ofp/calculate", bad, http.demoToken).status, 400);
  bad = body(route);
  bad["fuel_policy"] = "generous";
  EXPECT_EQ(http.post("/ofp/calculate", bad, http.demoToken).status, 400);
}

}  // namespace
}  // namespace vireo::dispatch::testing
