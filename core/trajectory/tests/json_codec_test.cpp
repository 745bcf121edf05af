/*
 * Checks the JSON entry points of the procedure builder. buildProcedureJson takes a records array
 * and an options object as text, and answers with a JSON object holding either "ok" (the legs) or
 * "error" (a message). The tests cover lenient reading of absent, null, unknown and repeated
 * members, and the exact starts of rejection messages. They also check agreement with stored
 * fixture answers within 1e-9, and that buildProcedureCompact's header plus flat coordinate array
 * carries the same legs as the JSON answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "vireo/trajectory/json_codec.hpp"

namespace vireo::trajectory {
namespace {

using nlohmann::json;

// Valid SID options used with every malformed records text below, so in those cases only the
// records can cause the error.
const char* kSid = R"({"procedureKind":"SID","initialPos":{"lat":31.14,"lon":121.8}})";

TEST(TrajectoryJson, ReadsAbsentAndNullMembersAndWritesOptionalOnesOnlyWhenKnown) {
  // Nulls for magneticCourse, turnDirection, selectedTransitionIdentifiers and initialPos, unknown
  // members and a numeric id must all be accepted. A TF that gives only its fix then yields a leg
  // whose points hold just that fix, with no altitude member.
  const json answer = json::parse(buildProcedureJson(
      R"([{"pathTermination":"TF","waypointLatitude":31.3,"waypointLongitude":121.9,"magneticCourse":null,
           "turnDirection":null,"id":17,"centerId":"X","unknownMember":[1]}])",
      R"({"procedureKind":"STAR","selectedTransitionIdentifiers":null,"initialPos":null,"extra":true})"));
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  const json& leg = answer["ok"][0];
  EXPECT_EQ(leg["points"], json::parse(R"([{"lat":31.3,"lon":121.9}])"));
  EXPECT_EQ(leg["terminationCode"], "TF");
  // The TF leg carries both flags, while the SID VA below shows that allowSmoothing is left out
  // entirely when the builder has no value for it.
  EXPECT_EQ(leg["allowSmoothing"], true);
  EXPECT_EQ(leg["isDashed"], false);

  const json sid = json::parse(buildProcedureJson(R"([{"pathTermination":"VA","magneticCourse":170,"altitude1":1500}])",
                                                  R"({"procedureKind":"SID","initialPos":{"lat":31.14,"lon":121.8},"initialAltitude":500})"));
  EXPECT_FALSE(sid["ok"][0].contains("allowSmoothing"));
  // Starting at 500 ft with altitude1 1500, the VA's end point carries altitude 1500 as a number.
  EXPECT_EQ(sid["ok"][0]["endPoint"]["altitude"], 1500.0);
}

TEST(TrajectoryJson, RejectsWhatItCannotRead) {
  // Each case is (records text, options text) with the expected start of the error. Only a prefix
  // is compared, so a prefix ending in ": " accepts any parser detail after it.
  const std::vector<std::pair<std::pair<std::string, std::string>, std::string>> cases{
      {{"{", kSid}, "Failed to deserialize records: "},
      {{"{}", kSid}, "Failed to deserialize records: records must be an array"},
      {{"[3]", kSid}, "Failed to deserialize records: record 0: must be an object"},
      {{R"([{},{"magneticCourse":"090"}])", kSid},
       "Failed to deserialize records: record 1: member 'magneticCourse' must be a number"},
      {{R"([{"pathTermination":7}])", kSid},
       "Failed to deserialize records: record 0: member 'pathTermination' must be a string"},
      {{R"([{"id":true}])", kSid}, "Failed to deserialize records: record 0: member 'id' must be a string or a number"},
      {{"[]", "{}"}, "Failed to deserialize options: missing member 'procedureKind'"},
      {{"[]", R"({"procedureKind":"APP"})"}, "Failed to deserialize options: member 'procedureKind' must be SID, STAR or IAP, not 'APP'"},
      {{"[]", R"({"procedureKind":"SID","selectedTransitionIdentifiers":["A",1]})"},
       "Failed to deserialize options: member 'selectedTransitionIdentifiers' must be an array of strings"},
      {{"[]", R"({"procedureKind":"SID","initialPos":{"lat":31}})"},
       "Failed to deserialize options: initialPos: members 'lat' and 'lon' are required"},
      {{"[]", R"({"procedureKind":"SID","magVar":"5"})"}, "Failed to deserialize options: member 'magVar' must be a number"},
      {{R"([{"waypointLatitude":91,"waypointLongitude":120}])", kSid},
       "Failed to deserialize records: record 0: member 'waypointLatitude' must be between -90 and 90"},
      {{"[]", R"({"procedureKind":"SID","initialPos":{"lat":31,"lon":-181}})"},
       "Failed to deserialize options: initialPos: member 'lon' must be between -180 and 180"},
      // The first wrong member in the record's fixed order is named, whatever the order of the text.
      {{R"([{"turnDirection":5,"waypointLongitude":200,"magneticCourse":"x"}])", kSid},
       "Failed to deserialize records: record 0: member 'waypointLongitude' must be between -180 and 180"},
      // A repeated member replaces the earlier one, as JSON objects do.
      {{R"([{"rnp":1,"rnp":"x"}])", kSid}, "Failed to deserialize records: record 0: member 'rnp' must be a number"},
      {{"[1] x", kSid}, "Failed to deserialize records: parse error"},
      {{"[\"\xff\"]", kSid}, "Failed to deserialize records: parse error"},
      // Nesting far deeper than any stack frame budget: an error, not a crash.
      {{std::string(1'000'000, '['), kSid}, "Failed to deserialize records: parse error"},
  };
  for (const auto& [input, prefix] : cases) {
    const json answer = json::parse(buildProcedureJson(input.first, input.second));
    ASSERT_TRUE(answer.contains("error")) << input.first << " " << input.second;
    // rfind(prefix, 0) can only match at position 0, so it returns 0 exactly when the message
    // begins with prefix.
    EXPECT_EQ(answer["error"].get<std::string>().rfind(prefix, 0), 0u) << answer["error"];
  }
}

TEST(TrajectoryJson, RepeatedMemberKeepsTheLastValue) {
  // The string latitude is replaced by the later 31.3, so the record reads cleanly and the end
  // point lands at 31.3.
  const json answer = json::parse(buildProcedureJson(
      R"([{"pathTermination":"TF","waypointLatitude":"x","waypointLatitude":31.3,"waypointLongitude":121.9}])", kSid));
  ASSERT_TRUE(answer.contains("ok")) << answer.dump();
  EXPECT_EQ(answer["ok"][0]["endPoint"]["lat"], 31.3);
}

// Reads a file from the TRAJECTORY_FIXTURES directory. If the file cannot be opened, the text
// stays empty and json::parse throws, which fails the test.
json readFixture(const std::string& name) {
  std::ifstream in(std::string(TRAJECTORY_FIXTURES) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// Same shape, same texts, numbers within 1e-9.
void expectSameAnswer(const json& actual, const json& expected, const std::string& path) {
  // Numbers compare by value within 1e-9, so an integer 1500 in one answer matches 1500.0 in the
  // other.
  if (expected.is_number()) {
    ASSERT_TRUE(actual.is_number()) << path;
    EXPECT_NEAR(actual.get<double>(), expected.get<double>(), 1e-9) << path;
  } else if (expected.is_array()) {
    ASSERT_TRUE(actual.is_array()) << path;
    ASSERT_EQ(actual.size(), expected.size()) << path;
    for (std::size_t i = 0; i < expected.size(); ++i) expectSameAnswer(actual[i], expected[i], path + "/" + std::to_string(i));
  } else if (expected.is_object()) {
    ASSERT_TRUE(actual.is_object()) << path;
    // Equal sizes plus every expected key being present means the key sets are equal, so an extra
    // member in actual also fails.
    ASSERT_EQ(actual.size(), expected.size()) << path;
    for (const auto& [key, value] : expected.items()) {
      ASSERT_TRUE(actual.contains(key)) << path << "/" << key;
      // The path grows with each key or index, so a failure names the exact member, such as
      // /ok/0/endPoint/lat.
      expectSameAnswer(actual[key], value, path + "/" + key);
    }
  } else {
    // Strings, booleans and null must match exactly.
    EXPECT_EQ(actual, expected) << path;
  }
}

// The stored native answers are what the WebAssembly module is held to; they
// must stay what this build computes.
TEST(TrajectoryJson, StoredNativeAnswersMatchThisBuild) {
  const json cases = readFixture("procedures.json");
  const json answers = readFixture("procedures.native.json");
  // Cases and stored answers pair up by index, so both fixture files must keep the same order.
  ASSERT_EQ(cases.size(), answers.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i]["name"].get<std::string>());
    const json answer = json::parse(buildProcedureJson(cases[i]["records"].dump(), cases[i]["options"].dump()));
    expectSameAnswer(answer, answers[i]["answer"], "");
  }
}

// The page's compact answer carries the same legs as the JSON one: the
// header's counts and properties, then every point's coordinates in order.
TEST(TrajectoryJson, CompactAnswerCarriesTheSameLegs) {
  const json cases = readFixture("procedures.json");
  for (const json& c : cases) {
    SCOPED_TRACE(c["name"].get<std::string>());
    const std::string records = c["records"].dump(), options = c["options"].dump();
    const json full = json::parse(buildProcedureJson(records, options));
    const CompactAnswer compact = buildProcedureCompact(records, options);
    const json header = json::parse(compact.header);
    // An error answer is passed through as the header itself, with no coordinates.
    if (full.contains("error")) {
      EXPECT_EQ(header, full);
      EXPECT_TRUE(compact.coordinates.empty());
      continue;
    }
    ASSERT_EQ(header["ok"].size(), full["ok"].size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < full["ok"].size(); ++i) {
      const json& leg = full["ok"][i];
      const json& entry = header["ok"][i];
      EXPECT_EQ(entry["points"], leg["points"].size());
      // value(key, json()) yields null for an absent member, so a property omitted from one answer
      // must be omitted from the other too.
      for (const char* key : {"terminationCode", "isDashed", "allowSmoothing"}) EXPECT_EQ(entry.value(key, json()), leg.value(key, json())) << key;
      std::vector<json> points(leg["points"].begin(), leg["points"].end());
      // Coordinates are laid out per leg as its points followed by its endPoint, three doubles
      // each: lat, lon, altitude, with NaN where there is no altitude.
      points.push_back(leg["endPoint"]);
      for (const json& p : points) {
        // The bound is checked before reading three slots, so a short array fails the case rather
        // than indexing past its end.
        ASSERT_LE(at + 3, compact.coordinates.size());
        EXPECT_NEAR(compact.coordinates[at], p["lat"].get<double>(), 1e-9);
        EXPECT_NEAR(compact.coordinates[at + 1], p["lon"].get<double>(), 1e-9);
        if (p.contains("altitude")) EXPECT_NEAR(compact.coordinates[at + 2], p["altitude"].get<double>(), 1e-9);
        else EXPECT_TRUE(std::isnan(compact.coordinates[at + 2]));
        at += 3;
      }
    }
    // Every coordinate must be consumed. For example, legs with 2 and 3 points give (2+1)+(3+1) =
    // 7 triples, which is 21 doubles.
    EXPECT_EQ(at, compact.coordinates.size());
  }
}

}  // namespace
}  // namespace vireo::trajectory
