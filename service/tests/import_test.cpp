// The importer on small fixture files.
#include <gtest/gtest.h>

#include <fstream>

#include "db.hpp"
#include "importer.hpp"

namespace vireo::service {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary directory of fixture files from SetUp, which TearDown deletes;
// the tests then open nav.sqlite inside it, so no database state carries over between tests.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vireo-import-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside the buffer, so dir is read from pattern only
    // after this call; ASSERT_TRUE ends SetUp if no directory was made.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    dir = pattern;
    // The csv subfolder is created first because the writes below do not create missing
    // directories.
    fs::create_directories(dir / "csv");
    // Three airport records, the third without type or position; the tests expect 2 airports, so
    // the third is dropped, and ZBAA is expected to get icao_code "ZB".
    write("airports.json", R"([
      {"id":"27188","ident":"ZBAA","type":"large_airport","name":"Beijing Capital","latitude_deg":"40.08",
       "longitude_deg":"116.58","elevation_ft":"116","iso_country":"CN","scheduled_service":"yes","gps_code":"ZBAA","iata_code":"PEK"},
      {"id":"5","ident":"XYZW","type":"medium_airport","name":"Fixture Field","latitude_deg":"10.0",
       "longitude_deg":"20.0","elevation_ft":"300","iso_country":"XX","scheduled_service":"no","gps_code":"","iata_code":""},
      {"id":"6","ident":"BAD","name":"No position"}
    ])");
    // Exercises CSV quoting: doubled quotes and a comma inside one quoted name, a newline inside
    // another, and a third row with no position; the tests expect one VOR and one NDB from these
    // rows.
    write("csv/navaids.csv",
          "\"id\",\"ident\",\"name\",\"type\",\"frequency_khz\",\"latitude_deg\",\"longitude_deg\",\"magnetic_variation_deg\",\"usageType\",\"power\",\"associated_airport\"\n"
          "1,\"FXV\",\"Fixture, \"\"North\"\"\",\"VOR-DME\",113500,10.1,20.1,-7,\"HI\",\"HIGH\",\"XYZW\"\n"
          "2,\"FX\",\"Fixture\nLocator\",\"NDB\",350,10.0,20.05,,\"TERMINAL\",\"LOW\",\n"
          "3,\"NOPOS\",\"Missing\",\"VOR\",112000,,,,,,\n");
    // Uses CRLF line endings. Runway 101 is closed and runway 103 names airport 999, which is
    // absent, so only runways 100 and 102 should count, giving 4 runway ends.
    write("csv/runways.csv",
          "\"id\",\"airport_ref\",\"airport_ident\",\"length_ft\",\"width_ft\",\"surface\",\"lighted\",\"closed\",\"le_ident\",\"le_latitude_deg\",\"le_longitude_deg\",\"le_elevation_ft\",\"le_heading_degT\",\"le_displaced_threshold_ft\",\"he_ident\",\"he_latitude_deg\",\"he_longitude_deg\",\"he_elevation_ft\",\"he_heading_degT\",\"he_displaced_threshold_ft\"\r\n"
          "100,5,\"XYZW\",8000,150,\"ASPH\",1,0,\"09\",10,19.99,290,90,,\"27\",10,20.01,,,\r\n"
          "101,5,\"XYZW\",9000,100,\"GRASS\",0,1,\"18\",,,,,,\"36\",,,,,\r\n"
          "102,5,\"XYZW\",2000,60,\"TURF\",0,0,\"04\",,,,,,\"22\",,,,,\r\n"
          "103,999,\"NOPE\",2000,60,\"TURF\",0,0,\"04\",,,,,,\"22\",,,,,\r\n");
    // Frequency 8 points at the absent airport 999, so one frequency is expected.
    write("csv/airport-frequencies.csv",
          "\"id\",\"airport_ref\",\"airport_ident\",\"type\",\"description\",\"frequency_mhz\"\n"
          "7,5,\"XYZW\",\"TWR\",\"FIXTURE TOWER\",118.1\n"
          "8,999,\"NOPE\",\"TWR\",\"ELSEWHERE\",118.2\n");
    // Supplies ZBAA's transition altitude, plus one airway Q1 through two waypoints; each point is
    // counted, so stats.airways is 2.
    write("demo.json", R"({
      "airports":[{"airport_identifier":"ZBAA","transition_altitude":9800}],
      "waypoints":[{"waypoint_identifier":"ALPHA","waypoint_type":"W","waypoint_latitude":10.5,"waypoint_longitude":20.5},
                   {"waypoint_identifier":"BRAVO","waypoint_type":"W","waypoint_latitude":11.5,"waypoint_longitude":20.5}],
      "airways":[{"route_identifier":"Q1","route_type":"R","points":["ALPHA","BRAVO"]}]
    })");
    writeProcedures();
  }
  // Removes the whole directory, nav.sqlite included.
  void TearDown() override { fs::remove_all(dir); }

  // Binary mode keeps the "\r\n" endings byte for byte, and each call replaces any earlier file of
  // that name, which the tests rely on when they rewrite fixtures.
  void write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  // Fields go in the order airports, csv folder, demo, procedures; passing false leaves that
  // optional path empty.
  ImportSources sources(bool withCsv = true, bool withProcedures = true) {
    return {dir / "airports.json", withCsv ? std::optional<fs::path>(dir / "csv") : std::nullopt, dir / "demo.json",
            withProcedures ? std::optional<fs::path>(dir / "procedures.json") : std::nullopt};
  }
  // One departure and one approach at XYZW; `badLeg` replaces the departure's second leg.
  void writeProcedures(const std::string& badLeg = "") {
    // An empty badLeg selects the default leg, whose fix is written as lowercase "alpha"; the
    // expected output later stores it as ALPHA.
    const std::string secondLeg =
        badLeg.empty() ? R"({"route_type":"5","path_termination":"TF","waypoint_identifier":"alpha","altitude1":3000})" : badLeg;
    // The approach names RW27 as a fix, so runway ends from the CSV act as fixes, and the CF leg
    // names FXV from navaids.csv as its recommended navaid.
    write("procedures.json", R"({"airports":[{"airport_identifier":"XYZW","procedures":[
      {"procedure_kind":"SID","procedure_identifier":"ALP1A","runways":["RW09"],"legs":[
        {"route_type":"4","transition_identifier":"RW09","path_termination":"VA","magnetic_course":97,"altitude1":800},
        )" + secondLeg + R"(,
        {"route_type":"5","path_termination":"CF","waypoint_identifier":"BRAVO","magnetic_course":360,"recommanded_navaid":"FXV"}]},
      {"procedure_kind":"APP","procedure_identifier":"R27","runways":["RW27"],"legs":[
        {"route_type":"A","transition_identifier":"ALPHA","path_termination":"IF","waypoint_identifier":"ALPHA"},
        {"route_type":"R","path_termination":"TF","waypoint_identifier":"RW27","waypoint_description_code":"GY M"},
        {"route_type":"Z","path_termination":"CA","magnetic_course":277,"altitude1":1500}]}]}]})");
  }
  static std::string text(Database& db, const std::string& sql) {
    auto stmt = db.prepare(sql);
    return stmt.step() ? stmt.getText(0) : "<none>";
  }

  fs::path dir;
};

TEST_F(ImportTest, ReadsEverySourceIntoTheNavigationTables) {
  Database db(dir / "nav.sqlite");
  const ImportStats stats = importNavData(db, sources());
  EXPECT_EQ(stats.airports, 2);
  EXPECT_EQ(stats.vors, 1);
  EXPECT_EQ(stats.ndbs, 1);
  EXPECT_EQ(stats.runways, 4);  // two open runways, two ends each
  EXPECT_EQ(stats.frequencies, 1);
  // Counts airway points, not airways: Q1 has two.
  EXPECT_EQ(stats.airways, 2);

  // The doubled quotes in the CSV field must come back as single quotes.
  EXPECT_EQ(text(db, "SELECT vor_name FROM vors"), "Fixture, \"North\"");
  // The CSV type "VOR-DME" is expected to be stored with the class "VDH".
  EXPECT_EQ(text(db, "SELECT navaid_class FROM vors"), "VDH");
  // The frequency is given in kHz; 113500 kHz must read as 113.5.
  EXPECT_EQ(text(db, "SELECT vor_frequency FROM vors"), "113.5");
  EXPECT_EQ(text(db, "SELECT ndb_name FROM ndbs"), "Fixture\nLocator");
  EXPECT_EQ(text(db, "SELECT icao_code FROM airports WHERE airport_identifier = 'ZBAA'"), "ZB");
  EXPECT_EQ(text(db, "SELECT transition_altitude FROM airports WHERE airport_identifier = 'ZBAA'"), "9800");
  // Reads two columns in one query; airport 5's longest runway, 9000 ft of grass, is closed.
  EXPECT_EQ(text(db, "SELECT ifr_capability || longest_runway_surface_code FROM airports WHERE id = 5"), "NH");

  // Magnetic bearings come from the nearest navaid's variation (7 degrees west).
  EXPECT_EQ(text(db, "SELECT runway_true_bearing || '/' || runway_magnetic_bearing FROM runways WHERE runway_identifier = 'RW09'"), "90.0/97.0");
  // True heading 270 plus 7 for FXV's variation of -7 gives 277; the NDB has no variation, so FXV
  // supplies it.
  EXPECT_EQ(text(db, "SELECT runway_true_bearing || '/' || runway_magnetic_bearing FROM runways WHERE runway_identifier = 'RW27'"), "270.0/277.0");
  // The 27 end has no elevation of its own, and 300 matches the elevation of airport XYZW.
  EXPECT_EQ(text(db, "SELECT landing_threshold_elevation FROM runways WHERE runway_identifier = 'RW27'"), "300");
  // The closed runway 101 must leave no rows for either of its ends.
  EXPECT_EQ(text(db, "SELECT count(*) FROM runways WHERE runway_identifier IN ('RW18', 'RW36')"), "0");

  // Airway points resolve their fixes and carry the course between them.
  EXPECT_EQ(text(db, "SELECT waypoint_identifier || ':' || (inbound_course IS NULL) || ':' || round(outbound_course) FROM airways WHERE seqno = 10"), "ALPHA:1:0.0");
  // One row per Q1 point in the geometry table.
  EXPECT_EQ(text(db, "SELECT count(*) FROM airways_geo"), "2");
}

// Only the airports JSON and demo.json are given, so runways and VORs stay at zero, while airports
// and airway points are still imported.
TEST_F(ImportTest, WorksWithoutTheCsvFolder) {
  Database db(dir / "nav.sqlite");
  const ImportStats stats = importNavData(db, sources(false, false));
  EXPECT_EQ(stats.airports, 2);
  EXPECT_EQ(stats.runways, 0);
  EXPECT_EQ(stats.vors, 0);
  EXPECT_EQ(stats.airways, 2);
}

// A failed import must throw runtime_error with its reason and leave the tables written by the
// first, good import unchanged.
TEST_F(ImportTest, ABrokenSourceLeavesThePreviousDataInPlace) {
  Database db(dir / "nav.sqlite");
  importNavData(db, sources());
  const struct {
    const char* name;
    const char* demo;
    const char* reason;
  } cases[] = {
      {"unknown fix", R"({"airways":[{"route_identifier":"Q9","points":["NOWHERE"]}]})", "unknown fix NOWHERE"},
      {"unknown airport", R"({"airports":[{"airport_identifier":"QQQQ"}]})", "QQQQ"},
      {"not JSON", "{", "not valid JSON"},
  };
  // Each case overwrites demo.json; ADD_FAILURE records a missing throw but lets the remaining
  // checks run.
  for (const auto& c : cases) {
    write("demo.json", c.demo);
    try {
      importNavData(db, sources());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
    // Checking the counts after every case catches a partial write left by the failed import.
    EXPECT_EQ(text(db, "SELECT count(*) FROM airports"), "2") << c.name;
    EXPECT_EQ(text(db, "SELECT count(*) FROM airways"), "2") << c.name;
  }
}


TEST_F(ImportTest, ProcedureLegsTakeTheirFixesFromTheNavigationData) {
  // A namesake of ALPHA far away must not be taken for the one near the airport.
  write("demo.json", R"({"waypoints":[
      {"waypoint_identifier":"ALPHA","icao_code":"XX","waypoint_latitude":10.5,"waypoint_longitude":20.5},
      {"waypoint_identifier":"ALPHA","icao_code":"YY","waypoint_latitude":45.0,"waypoint_longitude":-60.0},
      {"waypoint_identifier":"BRAVO","icao_code":"XX","waypoint_latitude":11.5,"waypoint_longitude":20.5}]})");
  Database db(dir / "nav.sqlite");
  // Three legs in each of the two procedures.
  EXPECT_EQ(importNavData(db, sources()).procedureLegs, 6);
  // Lists one procedure's legs in insertion order; when waypoint_identifier is NULL the whole
  // concatenation is NULL and coalesce prints '-'.
  const auto legs = [&](const char* procedure) {
    return text(db, std::string("SELECT group_concat(transition_identifier || '/' || seqno || '/' || path_termination || '/'"
                                " || coalesce(waypoint_identifier || '@' || waypoint_latitude || ',' || waypoint_longitude"
                                " || ' ' || waypoint_icao_code, '-'), ' ') FROM (SELECT * FROM procedure_legs"
                                " WHERE procedure_identifier = '") + procedure + "' ORDER BY id)");
  };
  // Sequence numbers restart for each transition: the RW09 leg is 10, then the legs with no
  // transition run 10, 20. ALPHA resolves to the XX entry at 10.5,20.5, not the YY one.
  EXPECT_EQ(legs("ALP1A"), "RW09/10/VA/- /10/TF/ALPHA@10.5,20.5 XX /20/CF/BRAVO@11.5,20.5 XX");
  // RW27 takes the coordinates of runway 100's 27 end (10, 20.01) and the code XY.
  EXPECT_EQ(legs("R27"), "ALPHA/10/IF/ALPHA@10.5,20.5 XX /10/TF/RW27@10.0,20.01 XY /20/CA/-");
  // FXV's coordinates come from navaids.csv row 1.
  EXPECT_EQ(text(db, "SELECT recommanded_navaid || '@' || recommanded_navaid_latitude || ',' || recommanded_navaid_longitude"
                     " FROM procedure_legs WHERE path_termination = 'CF'"), "FXV@10.1,20.1");
  EXPECT_EQ(text(db, "SELECT group_concat(procedure_identifier || ':' || runway_identifier, ' ') FROM procedure_runways"),
            "ALP1A:RW09 R27:RW27");
}

TEST_F(ImportTest, ABrokenProcedureFileFailsTheImportWithItsReason) {
  Database db(dir / "nav.sqlite");
  importNavData(db, sources());
  const std::string before = text(db, "SELECT count(*) FROM procedure_legs");
  // ASSERT, because every later count is compared with before.
  ASSERT_EQ(before, "6");
  const struct {
    const char* name;
    const char* leg;
    const char* reason;
  } cases[] = {
      {"unknown fix", R"({"route_type":"5","path_termination":"TF","waypoint_identifier":"NOWHERE"})",
       "XYZW SID ALP1A leg 2: names unknown fix NOWHERE"},
      {"unknown navaid", R"({"route_type":"5","path_termination":"CD","magnetic_course":90,"recommanded_navaid":"ZZZ"})",
       "leg 2: names unknown fix ZZZ"},
      {"a closed runway", R"({"route_type":"5","path_termination":"TF","waypoint_identifier":"RW36"})",
       "unknown fix RW36"},
      {"unknown terminator", R"({"route_type":"5","path_termination":"XX","waypoint_identifier":"ALPHA"})",
       "unknown path terminator 'XX'"},
      {"north coded 0", R"({"route_type":"5","path_termination":"CF","waypoint_identifier":"ALPHA","magnetic_course":0})",
       "north is 360"},
      {"coordinates written in", R"({"route_type":"5","path_termination":"TF","waypoint_identifier":"ALPHA","waypoint_latitude":1})",
       "unknown field 'waypoint_latitude'"},
      {"text for a number", R"({"route_type":"5","path_termination":"CA","magnetic_course":90,"altitude1":"3000"})",
       "'altitude1' must be a number"},
      {"no route type", R"({"path_termination":"TF","waypoint_identifier":"ALPHA"})", "'route_type'"},
  };
  // Each case swaps in a bad second leg; the messages number legs from 1 and name the airport, the
  // kind and the procedure.
  for (const auto& c : cases) {
    writeProcedures(c.leg);
    try {
      importNavData(db, sources());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const std::runtime_error& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
      // Each error must stay on one line.
      EXPECT_EQ(message.find('\n'), std::string::npos) << c.name;
    }
    // The legs from the first import must survive each failed import.
    EXPECT_EQ(text(db, "SELECT count(*) FROM procedure_legs"), before) << c.name;
  }
  // RW18 belongs only to the closed runway 101, so naming it must fail the import.
  write("procedures.json", R"({"airports":[{"airport_identifier":"XYZW","procedures":[
      {"procedure_kind":"SID","procedure_identifier":"B1","runways":["RW18"],"legs":[{"route_type":"1","path_termination":"VM","magnetic_course":180}]}]}]})");
  try {
    importNavData(db, sources());
    ADD_FAILURE() << "a procedure for a closed runway was imported";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("XYZW SID B1: runway 'RW18' is not a runway of the airport"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace vireo::service
