// Route proposals over HTTP: alternatives over the airways that the parser reads back, and
// great circles elsewhere with points at most 300 NM apart.
#include <gtest/gtest.h>

#include <set>

#include "dispatch_fixture.hpp"
#include "geo.hpp"

namespace vireo::dispatch::testing {
namespace {

using nlohmann::json;
namespace geo = service::geo;

class DispatchRoutePlan : public ::testing::Test {
 protected:
  // Every request plans for an A320 with only max_routes set; EXPECT lets the test go on after a
  // failed status, and the routes array is returned either way.
  json plan(const std::string& from, const std::string& to, int maxRoutes) {
    const Reply r = http.post("/route/plan", {{"departure_airport", from}, {"destination_airport", to}, {"aircraft_type", "A320"},
                                              {"constraints", {{"max_routes", maxRoutes}}}}, http.demoToken);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body["data"]["routes"];
  }
  // The route text parsed back: its points' summed great-circle length.
  double parsedLength(const std::string& text) {
    const Reply r = http.post("/route/parse", {{"route_string", text}}, http.demoToken);
    EXPECT_EQ(r.status, 200) << text << r.body.dump();
    const json& points = r.body["data"]["route_points"];
    double length = 0;
    // Starting at 1 gives n - 1 legs for n points, and a list with fewer than two points sums to
    // 0.
    for (std::size_t i = 1; i < points.size(); ++i)
      length += geo::distanceNm(points[i - 1]["laty"], points[i - 1]["lonx"], points[i]["laty"], points[i]["lonx"]);
    return length;
  }
  DispatchHttp http;
};

TEST_F(DispatchRoutePlan, ProposesAlternativesThatDifferByAnAirway) {
  const json routes = plan("ZSPD", "ZBAA", 3);
  ASSERT_GE(routes.size(), 2u) << routes.dump();
  EXPECT_LE(routes.size(), 3u);
  std::set<std::set<std::string>> airwaySets;
  for (const json& r : routes) {
    const std::string text = r["route_string"];
    // Each proposal starts with the departure and ends with the destination as whole tokens: five
    // characters are the four-letter code plus its space.
    EXPECT_EQ(text.substr(0, 5), "ZSPD ");
    EXPECT_EQ(text.substr(text.size() - 5), " ZBAA");
    EXPECT_EQ(r["kind"], "airways");
    const double distance = r["total_distance_nm"];
    EXPECT_NEAR(parsedLength(text), distance, 0.5) << text;
    EXPECT_GT(distance, 575);  // never shorter than the great circle (about 580 NM)
    // The airways go into a set, so order and repeats inside one route don't count; insert returns
    // false for a set already seen, which fails two proposals that use the same airways.
    EXPECT_TRUE(airwaySets.insert(r["airways"].get<std::set<std::string>>()).second) << text;
  }
  EXPECT_FALSE(routes[0]["airways"].empty());
  // max_routes caps the count: asking for 1 gives exactly one proposal.
  EXPECT_EQ(plan("ZSPD", "ZBAA", 1).size(), 1u);
}

TEST_F(DispatchRoutePlan, FliesAGreatCircleOutsideTheAirways) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {{"ZSPD", "EGLL"}, {"RJTT", "KLAX"}};  // the second crosses the antimeridian
  for (const auto& c : cases) {
    const json routes = plan(c.from, c.to, 3);
    // Between these airports there is exactly one proposal, and it is a great circle, not an
    // airway route.
    ASSERT_EQ(routes.size(), 1u);
    const json& r = routes[0];
    EXPECT_EQ(r["kind"], "great_circle");
    const json& points = r["waypoints"];
    double direct = geo::distanceNm(points.front()["laty"], points.front()["lonx"], points.back()["laty"], points.back()["lonx"]);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const double leg = geo::distanceNm(points[i - 1]["laty"], points[i - 1]["lonx"], points[i]["laty"], points[i]["lonx"]);
      // Each leg must fall between 200 and 300 NM, so points are spread evenly and not only
      // capped.
      EXPECT_LE(leg, 300) << c.from << " leg " << i;
      EXPECT_GT(leg, 200) << c.from << " leg " << i;
    }
    // The tolerance is 0.2 % of the direct distance: about 10 NM on a 5000 NM crossing.
    EXPECT_NEAR(r["total_distance_nm"].get<double>(), direct, direct * 0.002);
    // The route text, coordinate points included, must parse back to within 0.5 NM of the reported
    // total.
    EXPECT_NEAR(parsedLength(r["route_string"]), r["total_distance_nm"].get<double>(), 0.5);
  }
}

TEST_F(DispatchRoutePlan, RefusesUnknownAirportsAndBadConstraints) {
  // An unknown airport is a 422 with the message in the asked language.
  const Reply unknown = http.postIn("ja-JP", "/route/plan", {{"departure_airport", "ZSPD"}, {"destination_airport", "QQQQ"}}, http.demoToken);
  EXPECT_EQ(unknown.status, 422);
  EXPECT_EQ(unknown.body["message"], "空港 QQQQ が見つかりません");
  // The same airport in another letter case is refused with 400, so codes are compared without
  // regard to case.
  const Reply same = http.post("/route/plan", {{"departure_airport", "ZSPD"}, {"destination_airport", "zspd"}}, http.demoToken);
  EXPECT_EQ(same.status, 400);
  const Reply many = http.post("/route/plan", {{"departure_airport", "ZSPD"}, {"destination_airport", "ZBAA"},
                                               {"constraints", {{"max_routes", 50}}}}, http.demoToken);
  // max_routes 50 is refused as a bad constraint with 400, not silently capped.
  EXPECT_EQ(many.status, 400);
}

}  // namespace
}  // namespace vireo::dispatch::testing
