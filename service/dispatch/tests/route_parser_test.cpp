// Route text over HTTP: the token kinds, their positions, and the refusals in three languages.
#include <gtest/gtest.h>

#include "db.hpp"
#include "dispatch_fixture.hpp"

namespace vireo::dispatch::testing {
namespace {

using nlohmann::json;

// The route's points as "IDENT" in flight order, from the document's flattened list.
std::string identsOf(const json& document) {
  std::string out;
  for (const json& p : document["route_points"]) {
    if (!out.empty()) out += ' ';
    out += p["ident"].get<std::string>();
  }
  return out;
}

// Each element as "Kind" or "Kind:IDENT" (airways with their segment idents).
std::string elementsOf(const json& document) {
  std::string out;
  for (const json& element : document["elements"]) {
    // Each element is an object with one key naming its kind and a value holding its data; only
    // that first key and value are read.
    const std::string kind = element.begin().key();
    const json& value = element.begin().value();
    if (!out.empty()) out += ' ';
    out += kind;
    if (kind == "Airway") {
      out += ':';
      out += value["identifier"].get<std::string>();
      // The first segment is preceded by '(' and each later one by ',', so A461 flown from TJN
      // prints as "Airway:A461(TJN,TONIL,DOVIV,PEK)".
      char open = '(';
      for (const json& s : value["segments"]) {
        out += open;
        out += s["waypoint"]["identifier"].get<std::string>();
        open = ',';
      }
      out += ')';
    } else if (value.is_object()) {
      out += ':';
      out += value["identifier"].get<std::string>();
    } else if (kind != "DCT") {
      out += ':';
      out += value.get<std::string>();
    }
  }
  return out;
}

class DispatchRouteParse : public ::testing::Test {
 protected:
  // Posts the text to /route/parse as the demo user in the given language, en-US unless a case
  // asks for another.
  Reply parse(const std::string& route, const std::string& language = "en-US") {
    return http.postIn(language, "/route/parse", {{"route_string", route}}, http.demoToken);
  }
  DispatchHttp http;
};

// Departure and destination airports appear in the flattened points but never as elements, and
// each airway expands to every point from its entry to its exit, so reversing the route string
// reverses each segment list.
TEST_F(DispatchRouteParse, ReadsEveryTokenKind) {
  const struct {
    const char* route;
    const char* elements;
    const char* points;
  } cases[] = {
      // Y591 is listed TJN..PUD and A461 PEK..TJN: flown both against and along their order.
      {"ZSPD PUD Y591 TJN A461 PEK ZBAA",
       "VOR:PUD Airway:Y591(PUD,NTONG,YCHEN,LYGOV,QDAPE,TJN) VOR:TJN Airway:A461(TJN,TONIL,DOVIV,PEK) VOR:PEK",
       "ZSPD PUD NTONG YCHEN LYGOV QDAPE TJN TONIL DOVIV PEK ZBAA"},
      {"zbaa pek a461 tjn y591 pud zspd",
       "VOR:PEK Airway:A461(PEK,DOVIV,TONIL,TJN) VOR:TJN Airway:Y591(TJN,QDAPE,LYGOV,YCHEN,NTONG,PUD) VOR:PUD",
       "ZBAA PEK DOVIV TONIL TJN QDAPE LYGOV YCHEN NTONG PUD ZSPD"},
      // Two airways in a row: their junction is emitted as a point.
      {"ZSPD PUD Y591 A461 PEK ZBAA",
       "VOR:PUD Airway:Y591(PUD,NTONG,YCHEN,LYGOV,QDAPE,TJN) VOR:TJN Airway:A461(TJN,TONIL,DOVIV,PEK) VOR:PEK",
       "ZSPD PUD NTONG YCHEN LYGOV QDAPE TJN TONIL DOVIV PEK ZBAA"},
      {"ZSPD PUD DCT NJL DCT ZBAA", "VOR:PUD DCT VOR:NJL DCT", "ZSPD PUD NJL ZBAA"},
      {"ZSPD 35N120E 3530N12030E ZBAA", "Waypoint:35N120E Waypoint:3530N12030E", "ZSPD 35N120E 3530N12030E ZBAA"},
      {"ZSPD ODUL1D ODULO A461 TJN TON1A ZBAA",
       "SID:ODUL1D Waypoint:ODULO Airway:A461(ODULO,WXI,TEBIB,NJL,SURUG,PAXOL,XZO,LUMAX,ENKOR,JNN,GUDIX,BUMIK,TJN) VOR:TJN STAR:TON1A",
       "ZSPD ODULO WXI TEBIB NJL SURUG PAXOL XZO LUMAX ENKOR JNN GUDIX BUMIK TJN ZBAA"},
      {"ZSPD OB ZBAA", "NDB:OB", "ZSPD OB ZBAA"},
      {"PUD NJL", "VOR:PUD VOR:NJL", "PUD NJL"},
  };
  for (const auto& c : cases) {
    const Reply r = parse(c.route);
    // ASSERT ends the test at the first refused case, with the route and the whole reply in the
    // failure message.
    ASSERT_EQ(r.status, 200) << c.route << r.body.dump();
    EXPECT_EQ(elementsOf(r.body["data"]), c.elements) << c.route;
    EXPECT_EQ(identsOf(r.body["data"]), c.points) << c.route;
    EXPECT_TRUE(r.body["data"]["is_valid"].get<bool>());
  }

  // elements[1] is the second coordinate, 3530N12030E; degrees plus minutes give 35 + 30/60 = 35.5
  // and 120 + 30/60 = 120.5.
  const json doc = parse("ZSPD 35N120E 3530N12030E ZBAA").body["data"];
  EXPECT_DOUBLE_EQ(doc["elements"][1]["Waypoint"]["latitude"].get<double>(), 35.5);
  EXPECT_DOUBLE_EQ(doc["elements"][1]["Waypoint"]["longitude"].get<double>(), 120.5);
  EXPECT_EQ(doc["departure"]["icao_code"], "ZSPD");
  EXPECT_NEAR(doc["destination"]["coordinate"]["latitude"].get<double>(), 40.08, 0.05);
  // A route that opens on a navaid instead of an airport has no departure, so the field comes back
  // as JSON null.
  EXPECT_EQ(parse("PUD NJL").body["data"]["departure"], nullptr);
}

TEST_F(DispatchRouteParse, ReadsSpeedAndLevelGroups) {
  // The group straight after the departure airport sets the cruise (N0450 is 450 kt, F350 is 35000
  // ft); a group joined to a point with '/' is kept on that point's element.
  const json doc = parse("ZSPD N0450F350 PUD/M079F370 Y591 TJN/K0830S1130 ZBAA").body["data"];
  EXPECT_EQ(doc["cruise"]["level"], "F350");
  EXPECT_DOUBLE_EQ(doc["cruise"]["altitude_ft"].get<double>(), 35000);
  EXPECT_DOUBLE_EQ(doc["cruise"]["true_airspeed_kt"].get<double>(), 450);
  // Index 0 is PUD because neither the airport nor the bare cruise group becomes an element; index
  // 1 is Y591 and index 2 is TJN.
  const json& pud = doc["elements"][0]["VOR"]["speed_level"];
  EXPECT_DOUBLE_EQ(pud["mach"].get<double>(), 0.79);
  EXPECT_DOUBLE_EQ(pud["altitude_ft"].get<double>(), 37000);
  const json& tjn = doc["elements"][2]["VOR"]["speed_level"];
  // K0830 is 830 km/h, 830 / 1.852 ≈ 448.2 kt, and S1130 is 11300 m, 11300 / 0.3048 ≈ 37073 ft.
  EXPECT_NEAR(tjn["true_airspeed_kt"].get<double>(), 448.2, 0.1);
  EXPECT_NEAR(tjn["altitude_ft"].get<double>(), 37073, 1);
}

TEST_F(DispatchRouteParse, ResolvesARepeatedIdentNearestThePreviousPoint) {
  {
    // A second NJL on the far side of the world; the navigation data are read again after the stamp changes.
    service::Database db(http.service.settings.databaseFile());
    // The inserted row has type 'R' and lies near 40.5 N, 73.9 W, far from the NJL the other tests
    // use.
    db.exec("INSERT INTO waypoints (waypoint_identifier, waypoint_name, waypoint_type, icao_code, waypoint_latitude,"
            " waypoint_longitude) VALUES ('NJL', 'FAR NJL', 'R', 'K6', 40.5, -73.9)");
    db.exec("UPDATE meta SET value = value || '.1' WHERE key = 'navdata_imported_at'");
  }
  const json east = parse("ZSPD NJL ZBAA").body["data"];
  // From ZSPD the original NJL near 31.74 N is the closer one; from KJFK the inserted one at 40.5
  // N wins.
  EXPECT_NEAR(east["route_points"][1]["laty"].get<double>(), 31.74, 0.01);
  const json west = parse("KJFK NJL KBOS").body["data"];
  EXPECT_NEAR(west["route_points"][1]["laty"].get<double>(), 40.5, 0.01);
  // The inserted NJL is reported as a Waypoint element, not as the VOR that the original NJL comes
  // back as.
  EXPECT_EQ(west["elements"][0].begin().key(), "Waypoint");
}

// Positions count from 1 and include the departure airport, so in "ZSPD PUD XQXQX ZBAA" the
// unknown item is number 3; a weighted language list such as zh-CN,zh;q=0.9 still gets the Chinese
// text.
TEST_F(DispatchRouteParse, RefusesBadTokensNamingThemInTheAskedLanguage) {
  const struct {
    const char* route;
    const char* language;
    const char* token;
    int position;
    const char* message;
  } cases[] = {
      {"ZSPD PUD XQXQX ZBAA", "en-US", "XQXQX", 3,
       "Route item \"XQXQX\" at position 3 is not a known airport, fix, navaid, airway or procedure"},
      {"ZSPD PUD XQXQX ZBAA", "zh-CN,zh;q=0.9", "XQXQX", 3, "航路第 3 项“XQXQX”不是已知的机场、航路点、导航台、航路或程序"},
      {"ZSPD PUD XQXQX ZBAA", "ja-JP", "XQXQX", 3,
       "経路の 3 番目の「XQXQX」は既知の空港・フィックス・航法援助施設・航空路・方式ではありません"},
      {"ZSPD PUD Y591 JNN ZBAA", "en-US", "JNN", 4, "Route item \"JNN\" at position 4 is not on airway Y591"},
      {"ZSPD Y591 TJN ZBAA", "en-US", "Y591", 2,
       "Airway \"Y591\" at position 2 does not pass through ZSPD, the point before it"},
      {"ZSPD PUD Y591 ZBAA", "en-US", "Y591", 3, "Airway \"Y591\" at position 3 needs an exit point after it"},
      {"ZSPD PUD/N045F350 ZBAA", "en-US", "PUD/N045F350", 2,
       "Speed and level group \"PUD/N045F350\" at position 2 is not valid"},
      {"ZBAA ODUL1D PEK ZSPD", "en-US", "ODUL1D", 2,
       "Procedure \"ODUL1D\" at position 2 does not belong to the route's airports"},
      {"ZSPD 95N120E ZBAA", "en-US", "95N120E", 2,
       "Route item \"95N120E\" at position 2 is not a known airport, fix, navaid, airway or procedure"},
  };
  // The cases cover JNN, which lies on A461 but not on Y591; an airway whose entry must be the
  // point before it; an airway with no exit before the airport; a speed group with only three
  // digits; a SID flown from the wrong airport; and a latitude of 95, which is not read as a
  // coordinate at all.
  for (const auto& c : cases) {
    const Reply r = parse(c.route, c.language);
    ASSERT_EQ(r.status, 422) << c.route << r.body.dump();
    EXPECT_EQ(r.body["code"], 422);
    EXPECT_EQ(r.body["message"], c.message) << c.route;
    EXPECT_EQ(r.body["data"]["token"], c.token);
    EXPECT_EQ(r.body["data"]["position"], c.position);
  }
  // A route_string that is not a string is refused as a bad request (400) before any parsing, not
  // with the 422 used for bad tokens.
  EXPECT_EQ(http.post("/route/parse", {{"route_string", 5}}, http.demoToken).status, 400);
}

}  // namespace
}  // namespace vireo::dispatch::testing
