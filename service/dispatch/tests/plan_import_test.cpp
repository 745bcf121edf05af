// Exported plans: the command that stores one, the import by pilot id, and the demo records.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "dispatch_fixture.hpp"

namespace vireo::dispatch::testing {
namespace {

using nlohmann::json;
using service::testing::runCli;

// An exported plan whose values are mostly strings, while NJL's coordinates are plain numbers, so
// the import must read both forms. It also holds a TOC fix that the imported route is shown to
// leave out.
const json kPlan = json::parse(R"({
  "general": {"icao_airline": "CSH", "flight_number": "9001", "costindex": "30", "initial_altitude": "33000",
              "route": "ODULO A461 TJN"},
  "origin": {"icao_code": "ZSSS", "pos_lat": "31.19", "pos_long": "121.33"},
  "destination": {"icao_code": "ZBAA", "pos_lat": "40.07", "pos_long": "116.59"},
  "atc": {"callsign": "CSH9001"},
  "weights": {"pax_count": "140", "payload": "13000", "cargo": "800"},
  "fuel": {"taxi": "220", "alternate_burn": "850", "reserve": "1250", "extra": "400"},
  "navlog": {"fix": [
    {"ident": "ODULO", "type": "wpt", "via_airway": "DCT", "is_sid_star": "0", "pos_lat": "31.35", "pos_long": "120.9"},
    {"ident": "TOC", "type": "ltlg", "via_airway": "A461", "pos_lat": "31.5", "pos_long": "120.0"},
    {"ident": "NJL", "type": "vor", "via_airway": "A461", "is_sid_star": "0", "pos_lat": 31.74, "pos_long": 118.86},
    {"ident": "TJN", "type": "vor", "via_airway": "A461", "is_sid_star": "0", "pos_lat": "39.13", "pos_long": "117.34"}
  ]}
})");

class DispatchPlanImport : public ::testing::Test {
 protected:
  // Writes into the service's data directory, the same directory importCli passes as --data-dir.
  // This is why what the command stores can be read back over HTTP.
  std::string writeFile(const std::string& name, const std::string& text) {
    const auto path = http.service.settings.dataDir / name;
    std::ofstream(path) << text;
    return path.string();
  }
  service::testing::CliRun importCli(const std::string& arguments) {
    return runCli("plan import " + arguments + " --data-dir " + http.service.settings.dataDir.string());
  }
  // Sends the id exactly as given, so the tests can pass both a string and a number.
  Reply importById(const json& id) {
    return http.post("/simbrief/import-by-userid", {{"simbrief_user_id", id}}, http.demoToken);
  }
  DispatchHttp http;
};

// Round trip: the command stores the file for pilot 4242, the HTTP import turns it into an OFP,
// and that OFP can be saved as a flight.
TEST_F(DispatchPlanImport, StoresAnExportedPlanAndImportsItAsAnOfp) {
  const std::string file = writeFile("plan.json", kPlan.dump());
  const auto stored = importCli("--pilot-id 4242 --aircraft b738 " + file);
  ASSERT_EQ(stored.status, 0) << stored.output;

  const Reply r = importById("4242");
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const json& ofp = r.body["data"];
  EXPECT_EQ(ofp["departure_icao"], "ZSSS");
  // The lower-case b738 given on the command line comes back upper-cased.
  EXPECT_EQ(ofp["aircraft_type"], "B738");
  // The flight number joins the airline code CSH and the number 9001, giving the same text as the
  // callsign.
  EXPECT_EQ(ofp["flight_number"], "CSH9001");
  EXPECT_EQ(ofp["callsign"], "CSH9001");
  EXPECT_EQ(ofp["route_string"], "ODULO A461 TJN");
  EXPECT_EQ(ofp["cost_index"], 30);
  EXPECT_EQ(ofp["cruise"]["requested_ft"], 33000);
  EXPECT_EQ(ofp["weight"]["passenger_number"], 140);
  EXPECT_EQ(ofp["fuel_breakdown"]["extra_fuel"], 400);
  // Along its fixes, without the TOC the exporter wrote.
  std::string idents;
  for (const json& p : ofp["route"]) idents += p["ident"].get<std::string>() + " ";
  // The airports bracket the fixes, and the exporter's TOC is gone.
  EXPECT_EQ(idents, "ZSSS ODULO NJL TJN ZBAA ");
  // raw_data keeps the whole plan unchanged, wrapped in one object and stored as a JSON string.
  EXPECT_EQ(json::parse(ofp["raw_data"].get<std::string>()), json({{"simbrief_data", kPlan}}));
  EXPECT_EQ(ofp["simbrief_metadata"]["departure"]["notam"], json::array());
  EXPECT_EQ(http.post("/flight/save", {{"ofp_id", ofp["ofp_id"]}, {"flight_number", "CSH9001"}}, http.demoToken).status, 200);

  // A later export replaces the pilot's plan.
  json later = kPlan;
  later["destination"]["icao_code"] = "ZSPD";
  ASSERT_EQ(importCli("--pilot-id 4242 --aircraft A320 " + writeFile("later.json", later.dump())).status, 0);
  EXPECT_EQ(importById(4242).body["data"]["destination_icao"], "ZSPD");

  // An id with no stored plan is a success with null data, not an error. An id with a non-digit is
  // a 400.
  EXPECT_EQ(importById("999").body, json({{"code", 0}, {"message", "success"}, {"data", nullptr}}));
  EXPECT_EQ(importById("12a4").status, 400);
}

// Each malformed file or argument makes the command exit non-zero with its reason. The final check
// shows that nothing was stored for pilot 1.
TEST_F(DispatchPlanImport, TheCommandRefusesOtherFormsWithAReason) {
  json noFixes = kPlan;
  noFixes["navlog"]["fix"] = json::array();
  json noOrigin = kPlan;
  noOrigin["origin"].erase("icao_code");
  json badFix = kPlan;
  badFix["navlog"]["fix"][0]["pos_lat"] = "north";
  json unknownAirport = kPlan;
  unknownAirport["destination"]["icao_code"] = "QQQQ";
  const struct {
    std::string arguments, reason;
  } cases[] = {
      {"--pilot-id 1 --aircraft A320 " + writeFile("a.json", "<OFP><general/></OFP>"), "the file is not JSON"},
      {"--pilot-id 1 --aircraft A320 " + writeFile("b.json", "[1,2]"), "the plan must be a JSON object"},
      {"--pilot-id 1 --aircraft A320 " + writeFile("c.json", noFixes.dump()), "the plan has no navlog.fix list"},
      {"--pilot-id 1 --aircraft A320 " + writeFile("d.json", noOrigin.dump()), "the plan's origin has no icao_code"},
      {"--pilot-id 1 --aircraft A320 " + writeFile("e.json", badFix.dump()), "navlog.fix[0] has no valid pos_lat and pos_long"},
      {"--pilot-id 1 --aircraft A320 " + writeFile("f.json", unknownAirport.dump()), "the plan's destination QQQQ is not a known airport"},
      {"--pilot-id 1 --aircraft B747 " + writeFile("g.json", kPlan.dump()), "--aircraft B747 is not one of the aircraft options"},
      {"--pilot-id x1 --aircraft A320 " + writeFile("h.json", kPlan.dump()), "--pilot-id must be 1 to 20 decimal digits"},
  };
  for (const auto& c : cases) {
    const auto run = importCli(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    // Exactly one newline: the reason is the only line printed.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
  EXPECT_EQ(importById("1").body["data"], nullptr);
}

// Runs seedDemo twice to show it seeds only once. The seed gives six flights in four statuses, two
// templates and nothing for the other user. It also stores a plan under 800100, the pilot id the
// fixture passes in DispatchOptions.
TEST_F(DispatchPlanImport, TheDemoAccountStartsWithFlightsTemplatesAndAPlan) {
  http.dispatch->seedDemo();
  http.dispatch->seedDemo();  // only the first time
  const json flights = http.get("/flight/list", http.demoToken).body["data"]["flights"];
  ASSERT_EQ(flights.size(), 6u);
  std::map<std::string, int> statuses;
  bool longHaul = false, lowFuel = false;
  for (const json& f : flights) {
    ++statuses[f["status"]];
    // The seed includes at least one flight of 1500 NM or more and one with under 2500 kg of fuel.
    longHaul = longHaul || f["ofp_summary"]["total_distance"].get<double>() >= 1500;
    lowFuel = lowFuel || f["ofp_summary"]["total_fuel"].get<double>() < 2500;
  }
  EXPECT_EQ(statuses, (std::map<std::string, int>{{"active", 1}, {"inactive", 3}, {"completed", 1}, {"cancelled", 1}}));
  EXPECT_TRUE(longHaul);
  EXPECT_TRUE(lowFuel);
  EXPECT_EQ(http.get("/flight/template/list", http.demoToken).body["data"]["templates"].size(), 2u);
  EXPECT_TRUE(http.get("/flight/list", http.otherToken).body["data"]["flights"].empty());

  const json ofp = importById("800100").body["data"];
  EXPECT_EQ(ofp["departure_icao"], "ZSPD");
  EXPECT_EQ(ofp["destination_icao"], "ZBAA");
  const json plan = json::parse(ofp["raw_data"].get<std::string>())["simbrief_data"];
  EXPECT_FALSE(plan["navlog"]["fix"].empty());
  // The stored plan's route_ifps is what the imported OFP shows as its route string.
  EXPECT_EQ(plan["general"]["route_ifps"], ofp["route_string"]);
}

}  // namespace
}  // namespace vireo::dispatch::testing
