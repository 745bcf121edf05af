// The weather endpoints and commands against a running service.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "db.hpp"
#include "service_fixture.hpp"

namespace vireo::service::testing {
namespace {

using nlohmann::json;

// A half-hour boundary: reports are checked against this instant, and a TAF starting here runs to
// kBase plus 30 hours.
constexpr std::int64_t kBase = 1797400800;  // 2026-12-16 06:00 UTC

// Each test gets a fresh service; SetUp pins the weather clock to kBase with seed 17 before
// anything is requested.
class WeatherEndpoints : public ::testing::Test {
 protected:
  void SetUp() override { restartAt(kBase); }

  // Resets the weather offset so a restart always begins exactly at `clock`. The token from the
  // first sign-in is reused, since restarting keeps the same secrets.
  void restartAt(std::int64_t clock, std::uint64_t seed = 17) {
    // A server stopped before its listener runs would never stop: let it answer once first.
    ASSERT_NE(service.get("/info/airac").status, 0);
    service.stop();
    service.settings.weatherClock = clock;
    service.settings.weatherSeed = seed;
    service.weatherOffsetSeconds = 0;
    service.start();
    if (token.empty()) token = service.signIn()["access_token"].get<std::string>();
  }

  Reply metar(const std::string& ids) const { return service.get("/weather/metar?ids=" + ids, token); }
  Reply taf(const std::string& ids) const { return service.get("/weather/taf?ids=" + ids, token); }

  // `where` is pasted into the SQL text; the GLOB keeps only four-letter uppercase identifiers,
  // and ordering by id makes the picked airports the same on every run.
  std::vector<std::string> airports(const char* where, int limit) const {
    Database db(service.settings.databaseFile());
    auto stmt = db.prepare(std::string("SELECT airport_identifier FROM airports WHERE airport_identifier GLOB "
                                       "'[A-Z][A-Z][A-Z][A-Z]' AND ") + where + " ORDER BY id LIMIT ?");
    stmt.bind(1, limit);
    std::vector<std::string> out;
    while (stmt.step()) out.push_back(stmt.getText(0));
    return out;
  }

  // Comma-separated, as the ids query parameter expects; an empty list gives an empty string.
  static std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
  }

  TestService service;
  std::string token;
};

TEST_F(WeatherEndpoints, MetarRecordsCarryTheFieldsThePageReads) {
  // Lowercase ids and a space after the comma are both accepted, and records come back in request
  // order.
  const Reply reply = metar("zspd, KJFK");
  ASSERT_EQ(reply.status, 200) << reply.body.dump();
  EXPECT_EQ(reply.body["code"], 0);
  const json& data = reply.body["data"];
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(data[0]["icaoId"], "ZSPD");
  EXPECT_EQ(data[1]["icaoId"], "KJFK");
  const std::regex utc(R"(\d{4}-\d\d-\d\d \d\d:\d\d UTC)");
  for (const json& r : data) {
    EXPECT_TRUE(r["name"].is_string() && !r["name"].get<std::string>().empty());
    EXPECT_TRUE(r["obsTime"].is_number_integer());
    EXPECT_LE(r["obsTime"].get<std::int64_t>(), kBase);
    // The generated observation falls in the half hour ending at the clock: after kBase minus 1800
    // and not after kBase.
    EXPECT_GT(r["obsTime"].get<std::int64_t>(), kBase - 1800);
    EXPECT_TRUE(std::regex_match(r["issueTime"].get<std::string>(), utc));
    EXPECT_TRUE(r["temp"].is_number() && r["dewp"].is_number());
    EXPECT_TRUE(r["wdir"].is_number() || r["wdir"] == "VRB");
    EXPECT_TRUE(r["wspd"].is_number());
    EXPECT_TRUE(r["visib"].is_string());
    EXPECT_TRUE(r["altim"].is_number());
    EXPECT_GT(r["altim"].get<double>(), 900);  // hPa, also for a station reporting inches
    EXPECT_TRUE(std::set<std::string>({"VFR", "MVFR", "IFR", "LIFR"}).count(r["fltCat"].get<std::string>()));
    EXPECT_TRUE(r["clouds"].is_array() && r["weather"].is_array() && r["rvr"].is_array());
    EXPECT_TRUE(r["ceiling"].is_null() || r["ceiling"].is_number());
    EXPECT_EQ(r["unknown"], json::array());
    EXPECT_EQ(r["source"], "generated");
  }
  // The KJFK raw text uses statute-mile visibility and an A altimeter group, while ZSPD uses a Q
  // group, though both report altim in hPa.
  EXPECT_NE(data[1]["rawOb"].get<std::string>().find("SM "), std::string::npos);
  EXPECT_NE(data[1]["rawOb"].get<std::string>().find(" A"), std::string::npos);
  EXPECT_NE(data[0]["rawOb"].get<std::string>().find(" Q"), std::string::npos);
}

TEST_F(WeatherEndpoints, TafRecordsCarryPeriodsAndTemperatures) {
  // An airport without IFR capability issues no TAF, so only ZSPD's record comes back.
  const auto small = airports("ifr_capability = 'N'", 1);
  ASSERT_EQ(small.size(), 1u);
  const Reply reply = taf("ZSPD," + small[0]);
  ASSERT_EQ(reply.status, 200) << reply.body.dump();
  const json& data = reply.body["data"];
  ASSERT_EQ(data.size(), 1u);  // the small airport issues none
  const json& t = data[0];
  EXPECT_EQ(t["icaoId"], "ZSPD");
  // Issued an hour before the clock. The validity 1606/1712 runs from 06:00 on the 16th to 12:00
  // on the 17th, which is 30 hours.
  EXPECT_EQ(t["issueTime"], "2026-12-16 05:00 UTC");
  EXPECT_EQ(t["validTimeFrom"], kBase);
  EXPECT_EQ(t["validTimeTo"], kBase + 30 * 3600);
  EXPECT_TRUE(t["maxTemp"].is_number() && t["minTemp"].is_number());
  EXPECT_TRUE(t["rawTAF"].get<std::string>().rfind("TAF ZSPD 160500Z 1606/1712 ", 0) == 0);
  ASSERT_FALSE(t["fcsts"].empty());
  // The first forecast period is the base one, without a change group.
  EXPECT_TRUE(t["fcsts"][0]["fcstChange"].is_null());
  for (const json& p : t["fcsts"]) {
    EXPECT_GE(p["timeFrom"].get<std::int64_t>(), kBase);
    EXPECT_LE(p["timeTo"].get<std::int64_t>(), kBase + 30 * 3600);
    EXPECT_TRUE(p["visib"].is_null() || p["visib"].is_string());
    EXPECT_TRUE(p["probability"].is_null() || p["probability"] == 30 || p["probability"] == 40);
  }
  const Reply none = taf(small[0]);
  ASSERT_EQ(none.status, 200);
  EXPECT_EQ(none.body["data"], json::array());
}

TEST_F(WeatherEndpoints, BadOrUnknownIdsAreRefused) {
  std::vector<std::string> many;
  // Builds 21 distinct ids, ZSAA through ZSUA, one more than a request may hold.
  for (int i = 0; i < 21; ++i) many.push_back(std::string("ZS") + static_cast<char>('A' + i) + "A");
  const struct {
    std::string query;
    int status;
  } cases[] = {{"/weather/metar", 400},          {"/weather/metar?ids=", 400},
               {"/weather/metar?ids=,,", 400},    {"/weather/metar?ids=ZSPDX", 400},
               {"/weather/taf?ids=ZS%20PD", 400}, {"/weather/metar?ids=ZS'D", 400},
               {"/weather/metar?ids=" + joined(many), 400},
               {"/weather/metar?ids=ZSPD,QQQQ", 404}, {"/weather/taf?ids=QQQQ", 404}};
  for (const auto& c : cases) {
    const Reply reply = service.get(c.query, token);
    EXPECT_EQ(reply.status, c.status) << c.query;
    EXPECT_EQ(reply.body["code"], c.status) << c.query;
    EXPECT_TRUE(reply.body["message"].is_string()) << c.query;
    EXPECT_TRUE(reply.body["data"].is_null()) << c.query;
  }
  // The same request without a bearer token is refused as unauthenticated.
  EXPECT_EQ(service.get("/weather/metar?ids=ZSPD").status, 401);
  // Twenty is allowed; duplicates count once.
  many.pop_back();
  EXPECT_EQ(metar(joined(many)).status, 404);  // well formed, but these are not all airports
  // The same id in two cases counts as a duplicate and yields one record.
  EXPECT_EQ(metar("ZSPD,zspd").body["data"].size(), 1u);
}

// Reports depend only on the clock and seed: a restart at the same clock and seed reproduces both
// bodies exactly, while seed 18 changes the METARs.
TEST_F(WeatherEndpoints, OneClockAndSeedGiveTheSameReports) {
  const auto ids = joined(airports("ifr_capability = 'Y'", 20));
  const json first = metar(ids).body, firstTaf = taf(ids).body;
  restartAt(kBase);
  EXPECT_EQ(metar(ids).body, first);
  EXPECT_EQ(taf(ids).body, firstTaf);
  restartAt(kBase, 18);
  EXPECT_NE(metar(ids).body, first);
}

// Between routine reports a station issues a SPECI when its flight category changes.
TEST_F(WeatherEndpoints, SpeciAtACategoryChange) {
  const auto ids = joined(airports("ifr_capability = 'Y'", 20));
  bool found = false;
  // Tries each half-hour routine slot over two days, comparing the report at the slot with the one
  // 25 minutes later (offset plus 1500 s), before the next routine report.
  for (std::int64_t routine = kBase; routine < kBase + 2 * 86400 && !found; routine += 1800) {
    service.weatherOffsetSeconds = routine - kBase;
    const json before = metar(ids).body["data"];
    service.weatherOffsetSeconds = routine - kBase + 1500;
    const json after = metar(ids).body["data"];
    for (std::size_t i = 0; i < after.size(); ++i) {
      // Only a SPECI whose flight category differs from the routine report before it counts.
      if (after[i]["reportType"] != "SPECI" || after[i]["fltCat"] == before[i]["fltCat"]) continue;
      found = true;
      EXPECT_EQ(before[i]["reportType"], "METAR");
      const std::int64_t t = after[i]["obsTime"];
      EXPECT_GT(t, routine);
      // SPECI observation times fall on five-minute boundaries after the routine report.
      EXPECT_EQ(t % 300, 0);
      EXPECT_EQ(after[i]["rawOb"].get<std::string>().rfind("SPECI ", 0), 0u);
      // The next routine report replaces it.
      service.weatherOffsetSeconds = routine - kBase + 1800;
      EXPECT_EQ(metar(after[i]["icaoId"]).body["data"][0]["reportType"], "METAR");
      break;
    }
  }
  EXPECT_TRUE(found);
}

// The overlay resources over HTTP: radar index and tiles, weather data files (public, as map
// clients fetch them), AIRMET/SIGMET behind the bearer check.
TEST_F(WeatherEndpoints, OverlayResourcesOverHttp) {
  auto c = service.client();
  c.set_read_timeout(120, 0);  // the first data file builds the global grid
  // The radar index is fetched without a token; only the airsegmet endpoint checks the bearer.
  const auto index = c.Get("/radar/public/weather-maps.json");
  ASSERT_TRUE(index);
  ASSERT_EQ(index->status, 200);
  const json maps = json::parse(index->body);
  // The host in the index is built from the service's own bound port.
  EXPECT_EQ(maps["host"], "http://127.0.0.1:" + std::to_string(service.port));
  const auto& last = maps["radar"]["past"].back();
  // The newest past radar frame is the one at the weather clock.
  EXPECT_EQ(last["time"], kBase);
  const std::string tile = last["path"].get<std::string>() + "/512/4/13/6/2/1_1.png";
  const auto png = c.Get(tile);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->status, 200);
  EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
  // A PNG file starts with a byte followed by the letters PNG.
  EXPECT_EQ(png->body.substr(1, 3), "PNG");
  // Two tile addresses under the real frame and one under a frame time absent from the index are
  // each answered with 404.
  for (const std::string& bad : {last["path"].get<std::string>() + "/512/8/0/0/2/1_1.png",
                                last["path"].get<std::string>() + "/512/2/4/0/2/1_1.png",
                                "/radar-data/frames/" + std::to_string(kBase + 60) + "/512/0/0/0/2/1_1.png"}) {
    const auto r = c.Get(bad);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << bad;
  }

  const auto latest = c.Get("/efb/mapbox-enroute-beta/weather/latest.json");
  ASSERT_TRUE(latest);
  const json manifest = json::parse(latest->body);
  EXPECT_EQ(manifest["updated_at_utc"], "2026-12-16T06:00:00Z");
  const std::string file = "/efb/mapbox-enroute-beta/weather/" + manifest["files"]["wind"]["file"].get<std::string>();
  // The file is asked for with the manifest's own update time and gzip accepted; the reply must
  // come compressed.
  const auto wind = c.Get(file + "?updated_at_utc=2026-12-16T06%3A00%3A00Z", {{"Accept-Encoding", "gzip"}});
  ASSERT_TRUE(wind);
  EXPECT_EQ(wind->status, 200);
  EXPECT_EQ(wind->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(json::parse(wind->body)[0]["header"]["parameterNumber"], 2);  // the client inflated it
  // An update time that no longer matches the manifest gets 404, not older data.
  const auto stale = c.Get(file + "?updated_at_utc=2026-12-16T05%3A00%3A00Z");
  ASSERT_TRUE(stale);
  EXPECT_EQ(stale->status, 404);

  EXPECT_EQ(service.get("/weather/airsegmet").status, 401);
  const Reply areas = service.get("/weather/airsegmet", token);
  ASSERT_EQ(areas.status, 200);
  EXPECT_EQ(areas.body["data"]["type"], "FeatureCollection");
  ASSERT_FALSE(areas.body["data"]["features"].empty());
  // Each feature carries a four-letter station id.
  EXPECT_TRUE(areas.body["data"]["features"][0]["properties"]["icaoId"].get<std::string>().size() == 4);
}

TEST_F(WeatherEndpoints, ImportedReportsReplaceGeneratedOnesWhileFresh) {
  const std::int64_t now = kBase + 600;  // 06:10
  restartAt(now);
  const std::string metarText = "METAR ZSPD 160610Z 34018KT 9999 TSRA FEW030CB 20/15 Q1010 TEMPO TSRA";
  const std::string tafText = "ZSPD 160600Z 1606/1712 34018KT 9999 SCT030 TEMPO 1606/1612 TSRA BKN020CB";
  const auto file = service.settings.dataDir / "reports.txt";
  // Four lines: a METAR and a TAF for ZSPD, a line with no observation time, and a METAR for a
  // station not in the database.
  std::ofstream(file) << metarText << "\n" << tafText << "\nTHIS IS NOT A REPORT\nMETAR QQQQ 160600Z 00000KT 9999 Q1010\n";
  const auto cli = runCli("weather import " + file.string() + " --data-dir " + service.settings.dataDir.string() +
                          " --weather-clock " + std::to_string(now));
  // The command still imports the good reports but exits with status 1 because some lines were
  // rejected, naming each rejected line by number.
  EXPECT_EQ(cli.status, 1) << cli.output;
  EXPECT_NE(cli.output.find("line 3: no observation time"), std::string::npos) << cli.output;
  EXPECT_NE(cli.output.find("line 4: station QQQQ"), std::string::npos) << cli.output;
  EXPECT_NE(cli.output.find("imported 2 reports, rejected 2"), std::string::npos) << cli.output;

  // The imported METAR is served decoded: 34018KT gives direction 340 and speed 18, and 160610Z
  // matches the clock.
  json m = metar("ZSPD").body["data"][0];
  EXPECT_EQ(m["source"], "imported");
  EXPECT_EQ(m["rawOb"], metarText);
  EXPECT_EQ(m["wdir"], 340);
  EXPECT_EQ(m["wspd"], 18);
  EXPECT_EQ(m["obsTime"], now);
  EXPECT_EQ(m["wxString"], "TSRA");
  json t = taf("ZSPD").body["data"][0];
  EXPECT_EQ(t["source"], "imported");
  EXPECT_EQ(t["fcsts"][1]["fcstChange"], "TEMPO");
  EXPECT_EQ(t["fcsts"][1]["wxString"], "TSRA");

  // 90 minutes on the METAR has gone stale; the TAF holds until its validity ends.
  service.weatherOffsetSeconds = 89 * 60;
  EXPECT_EQ(metar("ZSPD").body["data"][0]["source"], "imported");
  // At exactly 90 minutes the imported METAR is no longer used and generated weather returns,
  // while the TAF is still valid.
  service.weatherOffsetSeconds = 90 * 60;
  EXPECT_EQ(metar("ZSPD").body["data"][0]["source"], "generated");
  EXPECT_EQ(taf("ZSPD").body["data"][0]["source"], "imported");
  // Offset of 107400 s puts the clock at kBase plus 30 hours, the end of the TAF's validity, when
  // it stops being served.
  service.weatherOffsetSeconds = kBase + 30 * 3600 - now;
  EXPECT_EQ(taf("ZSPD").body["data"][0]["source"], "generated");
}

TEST(WeatherCommands, DecodePrintsOneRecordPerLine) {
  // The literal \n sequences become newlines through printf, so standard input has four lines
  // including one blank line, which produces no record.
  const auto run = runCli("weather decode --weather-clock 2026-12-16T06:10Z",
                          "METAR ZSPD 160610Z 34018G30KT 1 1/2SM OVC004 20/15 A2992\\n\\n"
                          "ZSPD 160500Z 1606/1712 34012KT 9999 SCT030 PROB30 TEMPO 1608/1610 TSRA\\n"
                          "NOT A REPORT\\n");
  ASSERT_EQ(run.status, 0) << run.output;
  std::vector<json> lines;
  std::size_t start = 0;
  // Splits the output on newlines; each line must parse as a whole JSON document.
  for (std::size_t end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(json::parse(run.output.substr(start, end - start)));
  ASSERT_EQ(lines.size(), 3u) << run.output;
  EXPECT_EQ(lines[0]["wgst"], 30);
  EXPECT_EQ(lines[0]["visib"], "1 1/2SM");
  // OVC004 gives a 400 ft ceiling, which with 1 1/2 SM visibility gives LIFR; A2992 is converted
  // to 1013.2 hPa.
  EXPECT_EQ(lines[0]["ceiling"], 400);
  EXPECT_EQ(lines[0]["fltCat"], "LIFR");
  EXPECT_EQ(lines[0]["altim"], 1013.2);
  // The clock given as text resolves the 06:10 observation to kBase plus 600 seconds.
  EXPECT_EQ(lines[0]["obsTime"], kBase + 600);
  EXPECT_EQ(lines[1]["fcsts"][1]["fcstChange"], "PROB30 TEMPO");
  EXPECT_EQ(lines[1]["fcsts"][1]["probability"], 30);
  // A line that is not a report is echoed back with an error string, and the command still exits
  // with status 0.
  EXPECT_EQ(lines[2]["raw"], "NOT A REPORT");
  EXPECT_TRUE(lines[2]["error"].is_string());
}

}  // namespace
}  // namespace vireo::service::testing
