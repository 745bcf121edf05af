// The procedures endpoint and the demo procedures it serves, against a running service.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vireo/geo/magnetic.hpp>
#include <vireo/trajectory/json_codec.hpp>

#include "db.hpp"
#include "geo.hpp"
#include "service_fixture.hpp"

namespace vireo::service::testing {
namespace {

using nlohmann::json;

class ProceduresEndpoint : public ::testing::Test {
 protected:
  void SetUp() override { token = service.signIn()["access_token"].get<std::string>(); }

  Reply procedures(const std::string& icao, const std::string& query = "") const {
    return service.get("/airport/" + icao + "/procedures" + query, token);
  }

  json data(const std::string& icao) const {
    const Reply reply = procedures(icao);
    EXPECT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body.value("code", -1), 0);
    return reply.body["data"];
  }

  TestService service;
  std::string token;
};

// "transition:terminator:fix" per leg, for comparing compositions at a glance.
std::string legSummary(const json& legs) {
  // Joins each leg's transition identifier, path terminator and waypoint identifier with colons,
  // using "-" when there is no waypoint. A blank transition still keeps its colon, so a
  // common-route TF leg to PD632 reads ":TF:PD632". The space goes in only once the stream already
  // holds text, so there is no leading separator.
  std::ostringstream out;
  for (const json& leg : legs) {
    out << (out.tellp() > 0 ? " " : "") << leg["transition_identifier"].get<std::string>() << ":"
        << leg["path_termination"].get<std::string>() << ":"
        << (leg["waypoint_identifier"].is_string() ? leg["waypoint_identifier"].get<std::string>() : "-");
  }
  return out.str();
}

// Returns the first entry in block[list] whose procedure_identifier matches, or nullptr if none
// does. The pointer refers into block and is valid only while that JSON value lives.
const json* findProcedure(const json& block, const std::string& list, const std::string& ident) {
  for (const json& p : block[list])
    if (p["procedure_identifier"] == ident) return &p;
  return nullptr;
}

// Each case names the runway block, the list (sids, stars or apps), the procedure, and either a
// transition or nullptr. The expected string is the legSummary of the composed legs, in the order
// they are flown.
TEST_F(ProceduresEndpoint, ComposesEachKindInFlightOrderForTheRunway) {
  const json runways = data("ZSPD")["runways"];
  struct Case {
    const char* runway;
    const char* list;
    const char* procedure;
    const char* transition;  // nullptr: the procedure's own compiled_legs
    const char* legs;
  };
  const Case cases[] = {
      // Departure: runway transition, common route, then the enroute transition.
      {"RW16L", "sids", "ODUL1D", nullptr, "RW16L:VA:- RW16L:DF:PD631 :TF:PD632 :TF:ODULO"},
      {"RW16R", "sids", "ODUL1D", "WXI", "RW16R:VA:- RW16R:DF:PD631 :TF:PD632 :TF:ODULO WXI:TF:WXI"},
      {"RW17L", "sids", "ODUL2D", nullptr, "RW17L:CA:- RW17L:VI:- :CF:PD641 :FD:PD641 :CR:- :TF:ODULO"},
      // Arrival: enroute transition, common route, then this runway's transition only.
      {"RW34L", "stars", "ODU1A", "NTONG",
       "NTONG:IF:NTONG NTONG:TF:ODULO :IF:ODULO :TF:PD615 RW34L:TF:PD621 RW34L:HM:PD621"},
      {"RW16L", "stars", "ODU1A", nullptr, ":IF:ODULO :TF:PD615 RW16L:TF:PD614 RW16L:HM:PD614"},
      // Approach: the straight-in form (blank transition) and each approach transition before it.
      {"RW16L", "apps", "I16L", "", ":IF:PD612 :CF:PD611 :CF:RW16L :CA:- :DF:PD602 :HM:PD602"},
      {"RW16L", "apps", "I16L", "PD613",
       "PD613:IF:PD613 PD613:TF:PD612 :IF:PD612 :CF:PD611 :CF:RW16L :CA:- :DF:PD602 :HM:PD602"},
      {"RW34L", "apps", "R34L", "PD621",
       "PD621:IF:PD621 PD621:TF:PD624 PD621:RF:PD623 :IF:PD623 :TF:PD622 :TF:RW34L :FA:RW34L :DF:PD602 :HA:PD602"},
  };
  for (const Case& c : cases) {
    // Labels any failure with the runway, procedure and transition, or "(own)" when the case
    // checks the procedure's own legs.
    SCOPED_TRACE(std::string(c.runway) + " " + c.procedure + " " + (c.transition ? c.transition : "(own)"));
    ASSERT_TRUE(runways.contains(c.runway));
    const json* p = findProcedure(runways[c.runway], c.list, c.procedure);
    ASSERT_NE(p, nullptr);
    // Only nullptr selects compiled_legs. An empty string is a real transition identifier and is
    // looked up among the transitions like any other, which is how the straight-in approach form
    // is reached.
    if (!c.transition) {
      EXPECT_EQ(legSummary((*p)["compiled_legs"]), c.legs);
      continue;
    }
    const json* t = nullptr;
    // If two transitions share an identifier, the last one wins.
    for (const json& candidate : (*p)["transitions"])
      if (candidate["transition_identifier"] == c.transition) t = &candidate;
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(legSummary((*t)["compiled_legs"]), c.legs);
  }
  // A procedure is listed only for the runways it serves; the approach transitions are
  // the straight-in form first, then the named ones.
  EXPECT_EQ(findProcedure(runways["RW34L"], "sids", "ODUL1D"), nullptr);
  // The approach transitions must appear in a fixed order: the blank straight-in form first, then
  // PD613, then PD614.
  const json* ils = findProcedure(runways["RW16L"], "apps", "I16L");
  ASSERT_NE(ils, nullptr);
  std::vector<std::string> names;
  for (const json& t : (*ils)["transitions"]) names.push_back(t["transition_identifier"]);
  EXPECT_EQ(names, (std::vector<std::string>{"", "PD613", "PD614"}));
  // A SID with no transitions still carries the key, as an empty array rather than null.
  EXPECT_EQ((*findProcedure(runways["RW17L"], "sids", "ODUL2D"))["transitions"], json::array());
}

TEST_F(ProceduresEndpoint, RunwayBlocksCarryThresholdBearingAndDeclination) {
  // The ICAO is requested in lower case and the reply echoes it in upper case.
  const json d = data("zspd");
  EXPECT_EQ(d["airport_icao"], "ZSPD");
  std::set<std::string> keys;
  // Every runway block is keyed by its own runway_identifier.
  for (const auto& [key, block] : d["runways"].items()) {
    keys.insert(key);
    EXPECT_EQ(block["runway_identifier"], key);
  }
  // The exact set of ten ZSPD runway keys, RW15 among them even though it has no threshold
  // coordinate.
  EXPECT_EQ(keys, (std::set<std::string>{"RW15", "RW16L", "RW16R", "RW17L", "RW17R", "RW33", "RW34L", "RW34R",
                                         "RW35L", "RW35R"}));
  const json& rw16l = d["runways"]["RW16L"];
  EXPECT_DOUBLE_EQ(rw16l["threshold_coordinate"]["lat"].get<double>(), 31.160175);
  EXPECT_DOUBLE_EQ(rw16l["threshold_coordinate"]["lon"].get<double>(), 121.816162);
  EXPECT_EQ(rw16l["runway_metadata"]["threshold_elevation"], 11);
  EXPECT_DOUBLE_EQ(rw16l["runway_metadata"]["true_bearing"].get<double>(), 160.5);
  // The model's value at the threshold on the current cycle's first day (2026-11-26): west.
  using namespace std::chrono;
  // The expected declination comes from the same model at the RW16L threshold. The elevation of 11
  // is multiplied by 0.0003048, which turns feet into kilometres (about 0.00335 km), and the date
  // becomes a decimal year.
  const double expected = ::vireo::geo::magneticDeclination(31.160175, 121.816162, 11 * 0.0003048,
                                                   ::vireo::geo::decimalYear(sys_days{2026y / November / 26}));
  // The served value must agree with the model to within 0.005 degrees.
  EXPECT_NEAR(rw16l["runway_metadata"]["magnetic_declination"].get<double>(), expected, 0.005);
  // A negative value means west. This also keeps the comparison above from passing against a zero
  // default.
  EXPECT_LT(expected, -6);
  // A runway without a surveyed threshold: null coordinates, never zeros; no procedures.
  const json& rw15 = d["runways"]["RW15"];
  EXPECT_TRUE(rw15["threshold_coordinate"].is_null());
  // The declination is still a number even when the threshold coordinate is null.
  EXPECT_TRUE(rw15["runway_metadata"]["magnetic_declination"].is_number());
  for (const char* list : {"sids", "stars", "apps"}) EXPECT_EQ(rw15[list], json::array()) << list;
}

TEST_F(ProceduresEndpoint, TypeSelectsOneKind) {
  // The type filter keeps every runway block but empties the lists of the kinds that were not
  // selected.
  const json sids = procedures("ZSPD", "?type=sid").body["data"]["runways"]["RW16L"];
  EXPECT_FALSE(sids["sids"].empty());
  EXPECT_EQ(sids["stars"], json::array());
  EXPECT_EQ(sids["apps"], json::array());
  // "APP" in upper case works like "sid" in lower case, so the type value is matched without
  // regard to case.
  const json apps = procedures("ZSPD", "?type=APP").body["data"]["runways"]["RW16L"];
  EXPECT_EQ(apps["sids"], json::array());
  EXPECT_FALSE(apps["apps"].empty());
  // "ALL" must give exactly the same data as a request with no type at all.
  EXPECT_EQ(procedures("ZSPD", "?type=ALL").body["data"], data("ZSPD"));
}

TEST_F(ProceduresEndpoint, RefusesBadRequestsWithAnEnvelope) {
  struct Case {
    std::string icao, query;
    bool signedIn;
    int status;
  };
  // An unknown type gets 400, while an empty type is accepted like no filter. A malformed ICAO
  // such as "Z$" gets 400, a well-formed but unknown one gets 404, and a request without a token
  // gets 401.
  const Case cases[] = {
      {"ZSPD", "?type=IAP", true, 400},
      {"ZSPD", "?type=", true, 200},
      {"ZZZZ", "", true, 404},
      {"Z$", "", true, 400},
      {"ZSPD", "", false, 401},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icao + c.query);
    // An empty token stands for an unsigned request.
    const Reply reply = service.get("/airport/" + c.icao + "/procedures" + c.query, c.signedIn ? token : "");
    EXPECT_EQ(reply.status, c.status);
    // Every refusal carries the error envelope: code repeats the HTTP status, message is a
    // non-empty string, and data is null.
    if (c.status != 200) {
      EXPECT_EQ(reply.body["code"], c.status);
      EXPECT_TRUE(reply.body["message"].is_string() && !reply.body["message"].get<std::string>().empty());
      EXPECT_TRUE(reply.body["data"].is_null());
    }
  }
}

TEST_F(ProceduresEndpoint, AnAirportWithoutProceduresAnswersEmptyRunwayBlocks) {
  {
    // The database handle lives only inside this block, so it is destroyed before the request
    // below is made.
    Database db(service.settings.databaseFile());
    // Only the bearing is given and the elevation is NULL, so KJFK has one runway, no threshold
    // coordinate and no procedures.
    db.exec("INSERT INTO runways (airport_identifier, runway_identifier, runway_true_bearing,"
            " landing_threshold_elevation) VALUES ('KJFK', 'RW04L', 31.0, NULL)");
  }
  const json d = data("KJFK");
  ASSERT_EQ(d["runways"].size(), 1u);
  const json& block = d["runways"]["RW04L"];
  EXPECT_TRUE(block["threshold_coordinate"].is_null());
  EXPECT_TRUE(block["runway_metadata"]["threshold_elevation"].is_null());
  // A declination is still computed even though the elevation is null. It must fall below -10,
  // that is, west.
  EXPECT_TRUE(block["runway_metadata"]["magnetic_declination"].get<double>() < -10);  // New York: west
  for (const char* list : {"sids", "stars", "apps"}) EXPECT_EQ(block[list], json::array()) << list;
}

TEST_F(ProceduresEndpoint, AReimportIsServedAtOnce) {
  // Reads altitude1 of the first compiled leg of the first SID on RW16L; before the update this is
  // 800.
  const auto firstAltitude = [&] {
    return data("ZSPD")["runways"]["RW16L"]["sids"][0]["compiled_legs"][0]["altitude1"];
  };
  ASSERT_EQ(firstAltitude(), 800);
  {
    Database db(service.settings.databaseFile());
    // Changes the source leg behind that value: ODUL1D, sequence 10, transition RW16L.
    db.exec("UPDATE procedure_legs SET altitude1 = 900 WHERE procedure_identifier = 'ODUL1D' AND seqno = 10"
            " AND transition_identifier = 'RW16L'");
    // The navdata_imported_at counter is also bumped. The test expects the new altitude right
    // after both writes, with no restart of the service.
    db.exec("UPDATE meta SET value = value + 1 WHERE key = 'navdata_imported_at'");
  }
  EXPECT_EQ(firstAltitude(), 900);
}

// Rank of a leg group when SIDs and STARs are regrouped by route type for drawing.
int routeTypeRank(const std::string& kind, const std::string& routeType) {
  // SIDs rank route types 4, 5, 6 and then 1, 2, 3, while STARs rank 1 to 6 in order. For example,
  // "5" ranks 1 in a SID and 4 in a STAR. The size check stops a multi-character value such as
  // "45" from matching as a substring; it and any unknown type rank 1000, after all the others.
  const std::string order = kind == "sids" ? "456123" : "123456";
  const auto at = order.find(routeType);
  return routeType.size() == 1 && at != std::string::npos ? static_cast<int>(at) : 1000;
}

TEST(DemoProcedures, ArePlausibleAndCoverEveryPathTerminator) {
  TestService service;
  const std::string token = service.signIn()["access_token"].get<std::string>();
  std::set<std::string> terminators;
  int checkedCourses = 0;
  for (const char* icao : {"ZSPD", "ZSSS", "ZBAA"}) {
    const Reply reply = service.get(std::string("/airport/") + icao + "/procedures", token);
    ASSERT_EQ(reply.status, 200);
    for (const auto& [runway, block] : reply.body["data"]["runways"].items()) {
      const double declination = block["runway_metadata"]["magnetic_declination"].get<double>();
      for (const char* list : {"sids", "stars", "apps"}) {
        for (const json& procedure : block[list]) {
          // One composition is the procedure's own legs, and each transition adds its own
          // composition.
          std::vector<const json*> compositions{&procedure["compiled_legs"]};
          for (const json& t : procedure["transitions"]) compositions.push_back(&t["compiled_legs"]);
          for (const json* legs : compositions) {
            SCOPED_TRACE(std::string(icao) + " " + runway + " " + procedure["procedure_identifier"].get<std::string>() +
                         ": " + legSummary(*legs));
            ASSERT_FALSE(legs->empty());
            // The rank, the missed-approach flag and the previous leg start over for each
            // composition.
            int lastRank = -1;
            bool missed = false;
            const json* previous = nullptr;
            for (const json& leg : *legs) {
              terminators.insert(leg["path_termination"].get<std::string>());
              const std::string routeType = leg["route_type"];
              // Regrouped by route type, the legs stay in flight order.
              if (std::string(list) != "apps") {
                // Only SIDs and STARs are checked for order by route type; approaches are skipped.
                const int rank = routeTypeRank(list, routeType);
                EXPECT_GE(rank, lastRank) << "route type " << routeType;
                lastRank = rank;
              }
              // Missed-approach legs (route type Z) follow the fix coded M, and only they do.
              EXPECT_EQ(routeType == "Z", missed) << leg.dump();
              // The description code is split on whitespace, and any word exactly equal to "M"
              // sets the flag. A missing code reads as empty.
              std::istringstream code(leg["waypoint_description_code"].is_string()
                                          ? leg["waypoint_description_code"].get<std::string>() : "");
              for (std::string word; code >> word;) missed = missed || word == "M";
              // Every named fix has its coordinates.
              for (const char* fix : {"waypoint", "recommanded_navaid", "center_waypoint"}) {
                // For "waypoint" the identifier field is waypoint_identifier; for the other fixes
                // the field has the fix's own name. Their coordinates are expected under
                // <prefix>_latitude and <prefix>_longitude.
                const std::string prefix = std::string(fix) == "waypoint" ? "waypoint" : fix;
                if (leg[std::string(fix) == "waypoint" ? "waypoint_identifier" : fix].is_string()) {
                  EXPECT_TRUE(leg[prefix + "_latitude"].is_number() && leg[prefix + "_longitude"].is_number()) << fix;
                }
              }
              // Magnetic courses: north is 360; into a fix from a fix they agree with the geometry.
              if (leg["magnetic_course"].is_number()) {
                const double course = leg["magnetic_course"].get<double>();
                // Courses lie in (0, 360], so north must be written as 360, never 0.
                EXPECT_TRUE(course > 0 && course <= 360) << course;
                // Only CF legs are checked against geometry, and only when the previous leg has a
                // waypoint latitude.
                if (leg["path_termination"] == "CF" && previous && (*previous)["waypoint_latitude"].is_number()) {
                  const double trueCourse =
                      geo::bearingDeg((*previous)["waypoint_latitude"], (*previous)["waypoint_longitude"],
                                      leg["waypoint_latitude"], leg["waypoint_longitude"]);
                  // Magnetic course plus declination should equal the true bearing from the
                  // previous fix. The remainder folds the difference into [-180, 180], so 359
                  // against 1 counts as 2 degrees apart. For example, a course of 160, a
                  // declination of -6 and a true bearing of 154 give 0.
                  EXPECT_NEAR(std::remainder(course + declination - trueCourse, 360.0), 0, 1.5) << leg.dump();
                  ++checkedCourses;
                }
              }
              // The previous leg advances on every leg, including legs that have no course.
              previous = &leg;
            }
            if (std::string(list) == "apps") {
              // Each approach composition must have passed its M-coded fix by the last leg.
              EXPECT_TRUE(missed) << "an approach ends with its missed approach";
            }
          }
        }
      }
    }
  }
  // Guards against the geometry check being skipped on every leg.
  EXPECT_GT(checkedCourses, 0);
  // The three demo airports together must use exactly these 23 path terminators, no more and no
  // fewer.
  EXPECT_EQ(terminators, (std::set<std::string>{"IF", "TF", "DF", "CF", "RF", "AF", "CA", "VA", "FA", "CD", "FD", "VD",
                                                "CR", "VR", "CI", "VI", "FC", "VM", "FM", "HA", "HF", "HM", "PI"}));
}


// The trajectory module's record: the leg's fields under their camel-case names.
json moduleRecord(const json& leg) {
  // Each key is turned from snake case into camel case: an underscore is dropped and the next
  // character is upper-cased, so "waypoint_latitude" becomes "waypointLatitude". The values are
  // carried over unchanged.
  json record = json::object();
  for (const auto& [key, value] : leg.items()) {
    std::string name;
    bool upperNext = false;
    for (char c : key) {
      if (c == '_') {
        upperNext = true;
      } else {
        name.push_back(upperNext ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        upperNext = false;
      }
    }
    record[name] = value;
  }
  return record;
}

// A point is accepted only if lat and lon are finite numbers within ±90 and ±180.
bool finitePoint(const json& p) {
  return p["lat"].is_number() && p["lon"].is_number() && std::isfinite(p["lat"].get<double>()) &&
         std::isfinite(p["lon"].get<double>()) && std::abs(p["lat"].get<double>()) <= 90 &&
         std::abs(p["lon"].get<double>()) <= 180;
}

TEST(DemoProcedures, EveryProcedureAndTransitionBuildsAsTheMapDrawsIt) {
  TestService service;
  const std::string token = service.signIn()["access_token"].get<std::string>();
  int builds = 0;
  for (const char* icao : {"ZSPD", "ZSSS", "ZBAA"}) {
    const Reply reply = service.get(std::string("/airport/") + icao + "/procedures", token);
    ASSERT_EQ(reply.status, 200);
    for (const auto& [runway, block] : reply.body["data"]["runways"].items()) {
      // Maps each endpoint list to the procedure kind the trajectory module expects.
      for (const auto& [list, moduleKind] : {std::pair{"sids", "SID"}, {"stars", "STAR"}, {"apps", "IAP"}}) {
        for (const json& procedure : block[list]) {
          // What the map draws: each transition (departures: the valid ones), else the procedure's own legs.
          std::vector<std::pair<std::string, const json*>> entries;
          for (const json& t : procedure["transitions"]) {
            const std::string name = t["transition_identifier"];
            // For SIDs, transitions with a blank identifier or "N/A" are not drawn.
            if (std::string(list) == "sids" && (name.empty() || name == "N/A")) continue;
            entries.emplace_back(name, &t["compiled_legs"]);
          }
          // With no drawable transition, the procedure's own legs are built under a blank
          // transition name.
          if (entries.empty()) entries.emplace_back("", &procedure["compiled_legs"]);
          for (const auto& [transition, legs] : entries) {
            SCOPED_TRACE(std::string(icao) + " " + runway + " " + procedure["procedure_identifier"].get<std::string>() +
                         " " + transition);
            json records = json::array();
            for (const json& leg : *legs) records.push_back(moduleRecord(leg));
            // Selects the runway key and the same key without its first two characters, for
            // example "RW16L" and "16L", plus the transition when it is named.
            json selected = {runway, runway.substr(2)};
            if (!transition.empty()) selected.push_back(transition);
            json options = {{"procedureKind", moduleKind},
                            {"selectedTransitionIdentifiers", selected},
                            {"initialAltitude", block["runway_metadata"]["threshold_elevation"]},
                            {"magVar", block["runway_metadata"]["magnetic_declination"]}};
            // Only SIDs get a start position and a runway heading; the other kinds start from
            // their own first legs.
            if (std::string(list) == "sids") {
              options["initialPos"] = block["threshold_coordinate"];
              options["runwayTrueHeading"] = block["runway_metadata"]["true_bearing"];
            }
            // The module takes the records and options as JSON text and answers with JSON. Success
            // is an object holding "ok".
            const json answer = json::parse(trajectory::buildProcedureJson(records.dump(), options.dump()));
            ASSERT_TRUE(answer.contains("ok")) << answer.dump();
            const json& drawn = answer["ok"];
            EXPECT_FALSE(drawn.empty());
            bool dashed = false;
            // Every drawn element needs at least one point, and all of its points and its endpoint
            // must be finite and in range.
            for (const json& t : drawn) {
              ASSERT_FALSE(t["points"].empty()) << t.dump();
              for (const json& p : t["points"]) ASSERT_TRUE(finitePoint(p)) << t.dump();
              EXPECT_TRUE(finitePoint(t["endPoint"])) << t.dump();
              dashed = dashed || t["isDashed"].get<bool>();
            }
            // A dashed element must appear in approaches, and only in approaches.
            EXPECT_EQ(dashed, std::string(list) == "apps") << "only approaches have a dashed missed approach";
            ++builds;
          }
        }
      }
    }
  }
  // Ensures at least one procedure was actually built.
  EXPECT_GT(builds, 0);
}

}  // namespace
}  // namespace vireo::service::testing
