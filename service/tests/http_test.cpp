// The service over real HTTP on a loopback port.
#include <gtest/gtest.h>

#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>
#include <vireo/crypto/payload_cipher.hpp>

#include "auth.hpp"
#include "db.hpp"
#include "service_fixture.hpp"

namespace vireo::service::testing {
namespace {

using nlohmann::json;

// The same envelope rule as the limits tests: matching code, non-empty string message, null data.
bool isErrorEnvelope(const json& body, int code) {
  return body.is_object() && body.value("code", -1) == code && body.contains("message") &&
         body["message"].is_string() && !body["message"].get<std::string>().empty() && body.contains("data") &&
         body["data"].is_null();
}

// All ServiceTest cases share one service. Tests that move clockOffsetMs set it back to 0 before
// asserting so later tests see real time.
class ServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { service = new TestService(); }
  static void TearDownTestSuite() {
    delete service;
    service = nullptr;
  }
  // The function-local static signs in once, on first use, and every later call in the suite
  // reuses that access token.
  static std::string token() {
    static const std::string value = service->signIn()["access_token"].get<std::string>();
    return value;
  }
  static TestService* service;
};
TestService* ServiceTest::service = nullptr;

TEST_F(ServiceTest, SignInRoundTripGivesTokensThatOpenTheApi) {
  const json data = service->signIn();
  ASSERT_TRUE(data["access_token"].is_string());
  ASSERT_TRUE(data["refresh_token"].is_string());
  EXPECT_EQ(data["expires_in"], service->settings.accessTtlSeconds);
  EXPECT_EQ(data["user"]["username"], "demo");
  ASSERT_TRUE(data["user"]["id"].is_number_integer());

  // The access token is a JWT whose payload carries the user id and exp.
  const std::string access = data["access_token"];
  // The payload sits between the first and last dot: for "h.p.s", first = 1, second = 3, and
  // substr(2, 1) is "p".
  const auto first = access.find('.'), second = access.rfind('.');
  const auto payload = base64UrlDecode(access.substr(first + 1, second - first - 1));
  ASSERT_TRUE(payload);
  const json claims = json::parse(*payload);
  EXPECT_EQ(claims["user_id"], data["user"]["id"]);
  // exp is in seconds, hence nowMs() / 1000.
  EXPECT_GT(claims["exp"].get<std::int64_t>(), service->nowMs() / 1000);

  const Reply airac = service->get("/info/airac", access);
  EXPECT_EQ(airac.status, 200);
  EXPECT_EQ(airac.body["code"], 0);
}

TEST_F(ServiceTest, RefusedSignInsAnswerWithAnErrorEnvelope) {
  const std::int64_t now = service->nowMs();
  const auto body = [&](const std::string& user, const std::string& password, std::int64_t time) {
    return service->preAuthBody(user, password, time);
  };
  // Each variant starts from a valid body and breaks exactly one part.
  json otherKid = body("demo", TestService::kDemoPassword, now);
  otherKid["key-pair-id"] = "ABCDEFGHIJKLMNOPQRSTUVWX";
  json wrongSign = body("demo", TestService::kDemoPassword, now);
  wrongSign["sign"] = sha256HexOf("something else");
  json tampered = body("demo", TestService::kDemoPassword, now);
  std::string cert = tampered["certificate"];
  // Switching the middle character between A and B guarantees it changes whatever it held.
  cert[cert.size() / 2] = cert[cert.size() / 2] == 'A' ? 'B' : 'A';
  tampered["certificate"] = cert;
  json noOffset = body("demo", TestService::kDemoPassword, now);
  noOffset.erase("offset");
  json numericUser = body("demo", TestService::kDemoPassword, now);
  numericUser["username"] = 7;

  const struct {
    const char* name;
    std::string body;
    int status;
    const char* mention;
    // The loop checks the envelope against code when it is non-zero and against the status
    // otherwise; the clock rows answer HTTP 401 with kLoginClockSkewCode in the envelope.
    int code = 0;  // the envelope code when it is not the status
  } cases[] = {
      {"wrong password", body("demo", "wrong", now).dump(), 401, "Incorrect username or password"},
      {"unknown user", body("nobody", TestService::kDemoPassword, now).dump(), 401, "Incorrect username or password"},
      {"stale request", body("demo", TestService::kDemoPassword, now - 10 * 60 * 1000).dump(), 401, "device clock",
       kLoginClockSkewCode},
      {"request from the future", body("demo", TestService::kDemoPassword, now + 10 * 60 * 1000).dump(), 401,
       "device clock", kLoginClockSkewCode},
      {"identifier does not match the key", otherKid.dump(), 401, "Incorrect"},
      {"sign is not the password's digest", wrongSign.dump(), 401, "Incorrect"},
      {"tampered certificate", tampered.dump(), 400, "certificate"},
      {"missing offset", noOffset.dump(), 400, "offset"},
      {"username not a string", numericUser.dump(), 400, "username"},
      {"malformed JSON", "{\"username\":", 400, "Malformed JSON"},
      {"not an object", "[]", 400, "JSON object"},
  };
  // Ten minutes is 600000 ms on either side of now, used by the stale and future rows.
  for (const auto& c : cases) {
    const Reply reply = service->post("/auth/login/pre-auth", c.body);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_TRUE(isErrorEnvelope(reply.body, c.code ? c.code : c.status)) << c.name << ": " << reply.body.dump();
    EXPECT_NE(reply.body.value("message", "").find(c.mention), std::string::npos) << c.name << ": " << reply.body.dump();
  }
}

// An identical body sent a second time is refused even though the first copy signed in.
TEST_F(ServiceTest, ASignInRequestIsAcceptedOnlyOnce) {
  const std::string body = service->preAuthBody("demo", TestService::kDemoPassword, service->nowMs()).dump();
  EXPECT_EQ(service->post("/auth/login/pre-auth", body).status, 200);
  const Reply replay = service->post("/auth/login/pre-auth", body);
  EXPECT_EQ(replay.status, 401);
  EXPECT_TRUE(isErrorEnvelope(replay.body, 401));
}

TEST_F(ServiceTest, ProtectedEndpointsNeedAValidAccessToken) {
  const std::vector<std::pair<std::string, std::string>> requests = {
      {"GET", "/info/airport/icao/ZBAA"}, {"GET", "/info/airac"},        {"GET", "/airport/ZBAA/runways"},
      {"GET", "/airport/ZBAA/frequencies"}, {"GET", "/search/text?keyword=ZB"},
      {"GET", "/map/search/by-location?lat=40&lon=116&range=20"}, {"GET", "/user/history"},
      {"POST", "/user/history/add"},      {"POST", "/user/history/delete"}, {"GET", "/user/pinboard"},
      {"POST", "/user/pinboard"}};
  // Well-formed claims that expire 600 s from now, but signed with another key, so only the
  // signature check can refuse it.
  const std::string forged = signAccessToken({1, "demo", 0, service->nowMs() / 1000 + 600}, "not the service key, 32 bytes long");
  for (const auto& [method, path] : requests) {
    // Three bad credentials per endpoint: none, a string that is not a token, and the forged
    // token.
    for (const std::string& bad : {std::string(), std::string("garbage"), forged}) {
      const Reply reply = method == "GET" ? service->get(path, bad) : service->post(path, "{}", bad);
      EXPECT_EQ(reply.status, 401) << method << " " << path;
      EXPECT_TRUE(isErrorEnvelope(reply.body, 401)) << method << " " << path;
    }
  }
}

TEST_F(ServiceTest, AnExpiredAccessTokenIsRefusedWithHttp401) {
  const std::string access = service->signIn()["access_token"];
  EXPECT_EQ(service->get("/info/airac", access).status, 200);
  // One second past the access lifetime. The offset is reset before any expectation runs, so the
  // shared service is back on real time even when a check fails.
  service->clockOffsetMs += (service->settings.accessTtlSeconds + 1) * 1000;
  const Reply reply = service->get("/info/airac", access);
  service->clockOffsetMs = 0;
  EXPECT_EQ(reply.status, 401);
  EXPECT_TRUE(isErrorEnvelope(reply.body, 401));
}

TEST_F(ServiceTest, RefreshRotatesAndAReuseWithinTheIntervalGetsTheSameSuccessor) {
  const json session = service->signIn();
  const std::string first = session["refresh_token"];

  const Reply rotated = service->post("/auth/refresh", "{}", first);
  ASSERT_EQ(rotated.status, 200) << rotated.body.dump();
  const std::string second = rotated.body["data"]["refresh_token"];
  const std::string access = rotated.body["data"]["access_token"];
  EXPECT_NE(second, first);
  EXPECT_EQ(rotated.body["data"]["expires_in"], service->settings.accessTtlSeconds);
  EXPECT_EQ(service->get("/info/airac", access).status, 200);

  // Another window renews from the same token a moment later: same pair, nothing revoked.
  service->clockOffsetMs += (service->settings.refreshReuseSeconds - 1) * 1000;
  const Reply again = service->post("/auth/refresh", "{}", first);
  ASSERT_EQ(again.status, 200) << again.body.dump();
  EXPECT_EQ(again.body["data"]["refresh_token"], second);
  EXPECT_EQ(again.body["data"]["access_token"], access);
  EXPECT_EQ(again.body["data"]["user_id"], session["user_id"]);
  // The same access token comes back, so its remaining life shrinks with the clock: after R − 1
  // seconds it is about TTL − (R − 1), which is at most TTL − 28 whenever R, the reuse interval,
  // is at least 29.
  EXPECT_LE(again.body["data"]["expires_in"].get<std::int64_t>(), service->settings.accessTtlSeconds - 28);
  // Refreshing with the successor rotates again and yields a new refresh token.
  const Reply next = service->post("/auth/refresh", "{}", second);
  service->clockOffsetMs = 0;
  ASSERT_EQ(next.status, 200) << next.body.dump();
  EXPECT_NE(next.body["data"]["refresh_token"], second);
}

TEST_F(ServiceTest, ARefreshTokenReusedAfterTheIntervalRevokesTheFamily) {
  const json session = service->signIn();
  const std::string first = session["refresh_token"];
  const Reply rotated = service->post("/auth/refresh", "{}", first);
  ASSERT_EQ(rotated.status, 200) << rotated.body.dump();
  const std::string second = rotated.body["data"]["refresh_token"];

  // One second past the reuse interval, so the old token is now treated as a reuse.
  service->clockOffsetMs += (service->settings.refreshReuseSeconds + 1) * 1000;
  const Reply reuse = service->post("/auth/refresh", "{}", first);
  // After the reuse, the successor fails too, because the whole family is revoked.
  const Reply afterReuse = service->post("/auth/refresh", "{}", second);
  // Once revoked, the family stays revoked even for a reuse inside a later interval.
  const Reply reuseAgain = service->post("/auth/refresh", "{}", first);
  service->clockOffsetMs = 0;
  EXPECT_EQ(reuse.status, 401);
  EXPECT_TRUE(isErrorEnvelope(reuse.body, 401));
  EXPECT_EQ(afterReuse.status, 401);
  EXPECT_EQ(reuseAgain.status, 401);

  // Other sessions of the same user are untouched, and access tokens are not refresh tokens.
  const json other = service->signIn();
  // The access token is refused at the refresh endpoint, while the same session's refresh token
  // still works.
  EXPECT_EQ(service->post("/auth/refresh", "{}", other["access_token"]).status, 401);
  EXPECT_EQ(service->post("/auth/refresh", "{}", other["refresh_token"]).status, 200);
  EXPECT_EQ(service->post("/auth/refresh", "{}", "").status, 401);
}

TEST(RefreshReuseTest, WithNoReuseIntervalAnyReuseRevokes) {
  // The constructor takes a callback that adjusts the settings before the service runs, here
  // turning off the reuse interval.
  TestService service([](Settings& settings) { settings.refreshReuseSeconds = 0; });
  const std::string first = service.signIn()["refresh_token"];
  const Reply rotated = service.post("/auth/refresh", "{}", first);
  ASSERT_EQ(rotated.status, 200);
  EXPECT_EQ(service.post("/auth/refresh", "{}", first).status, 401);
  EXPECT_EQ(service.post("/auth/refresh", "{}", rotated.body["data"]["refresh_token"]).status, 401);
}

TEST(RevokedFamilyTest, ItsAccessTokensAreRefusedAtOnceAndAfterARestart) {
  TestService service;
  const json session = service.signIn();
  const json other = service.signIn();
  const Reply rotated = service.post("/auth/refresh", "{}", session["refresh_token"]);
  ASSERT_EQ(rotated.status, 200) << rotated.body.dump();
  const std::string access = rotated.body["data"]["access_token"];
  ASSERT_EQ(service.get("/info/airac", access).status, 200);

  // No reset is needed, since this service belongs to the test alone.
  service.clockOffsetMs += (service.settings.refreshReuseSeconds + 1) * 1000;
  ASSERT_EQ(service.post("/auth/refresh", "{}", session["refresh_token"]).status, 401);
  // Both the rotated access token and the one from the original sign-in belong to the revoked
  // family, and both are refused.
  for (const std::string& token : {access, session["access_token"].get<std::string>()}) {
    const Reply refused = service.get("/info/airac", token);
    EXPECT_EQ(refused.status, 401);
    EXPECT_TRUE(isErrorEnvelope(refused.body, 401)) << refused.body.dump();
  }
  EXPECT_EQ(service.get("/info/airac", other["access_token"]).status, 200);

  // A restart keeps the database, so the revocation must persist: the family's token stays refused
  // while the other session's token still works.
  service.stop();
  service.start();
  EXPECT_EQ(service.get("/info/airac", access).status, 401);
  EXPECT_EQ(service.get("/info/airac", other["access_token"]).status, 200);
}

TEST_F(ServiceTest, AccessTokensIssuedInTheFutureOrWithoutASessionAreRefused) {
  const std::int64_t userId = service->signIn()["user_id"];
  // iat is compared against now plus tokenSkewSeconds: 5 s inside the skew passes, and 60 s beyond
  // it is refused.
  const std::int64_t now = service->nowMs() / 1000, skew = service->settings.tokenSkewSeconds;
  const struct {
    const char* name;
    std::int64_t issuedAt;
    const char* family;
    int status;
  } cases[] = {{"issued now", now, "family-a", 200},
               {"issued ahead within the skew", now + skew - 5, "family-a", 200},
               {"issued beyond the skew", now + skew + 60, "family-a", 401},
               {"no session family", now, "", 401}};
  for (const auto& c : cases) {
    const std::string token =
        signAccessToken({userId, "demo", c.issuedAt, now + 600, c.family}, service->secrets.jwtKey);
    const Reply reply = service->get("/info/airac", token);
    EXPECT_EQ(reply.status, c.status) << c.name;
    if (c.status == 401) {
      EXPECT_TRUE(isErrorEnvelope(reply.body, 401)) << c.name;
    }
  }
}

TEST_F(ServiceTest, TheSignFieldIsAMacOverTheSealedPartsNotAPasswordDigest) {
  service->addUser("signer", "a signing password");
  const auto body = [&] { return service->preAuthBody("signer", "a signing password", service->nowMs()); };
  const struct {
    const char* name;
    std::function<void(json&)> change;
    int status;
  } cases[] = {
      {"the password's SHA-256, as sent before", [](json& b) { b["sign"] = sha256HexOf("a signing password"); }, 401},
      {"another offset sealed with the same time",
       [&](json& b) {
         // Decrypts the offset with the service's private key and seals the same plaintext again
         // with fresh randomness. The value is unchanged but the sealed bytes differ, so the MAC
         // computed over the original sealed parts no longer matches.
         b["offset"] = crypto::encryptData(service->publicKey, crypto::decryptData(service->secrets.payloadPrivateKey,
                                                                                     b["offset"].get<std::string>()).value(),
                                           [](std::span<std::uint8_t> out) { randombytes_buf(out.data(), out.size()); });
       },
       401},
      {"one digit of the MAC changed",
       [](json& b) {
         std::string sign = b["sign"];
         // Switching the first character between 0 and 1 always changes it.
         sign[0] = sign[0] == '0' ? '1' : '0';
         b["sign"] = sign;
       },
       401},
      {"the MAC in capitals",
       [](json& b) {
         std::string sign = b["sign"];
         // Upper-case hex still signs in, so the MAC comparison ignores letter case.
         std::transform(sign.begin(), sign.end(), sign.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
         b["sign"] = sign;
       },
       200},
      {"as sent", [](json&) {}, 200},
  };
  for (const auto& c : cases) {
    json request = body();
    // Each row starts from a freshly built request, so the one-time acceptance of identical bodies
    // does not refuse the rows expected to succeed.
    c.change(request);
    const Reply reply = service->post("/auth/login/pre-auth", request.dump());
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body.dump();
    if (c.status != 200) {
      EXPECT_TRUE(isErrorEnvelope(reply.body, c.status)) << c.name;
    }
  }
}

TEST_F(ServiceTest, ATokenOfADeletedUserIsRefused) {
  service->addUser("leaving", "a password to forget");
  const std::string access = service->signIn("leaving", "a password to forget")["access_token"];
  ASSERT_EQ(service->get("/user/history", access).status, 200);
  {
    // The database is opened directly on the service's file and closed at the end of the block,
    // before the next request.
    Database db(service->settings.databaseFile());
    db.exec("DELETE FROM users WHERE username = 'leaving'");
  }
  // The user's existence was confirmed by the request above; that is trusted for a while.
  service->clockOffsetMs += service->settings.userTrustSeconds * 1000;
  const Reply reply = service->get("/user/history", access);
  service->clockOffsetMs = 0;
  EXPECT_EQ(reply.status, 401);
  EXPECT_TRUE(isErrorEnvelope(reply.body, 401)) << reply.body.dump();
}

TEST_F(ServiceTest, SingleSignOnIsNotImplemented) {
  for (const char* path : {"/auth/oidc/start", "/auth/oidc/callback"}) {
    const Reply reply = service->post(path, "{}");
    EXPECT_EQ(reply.status, 501);
    EXPECT_TRUE(isErrorEnvelope(reply.body, 501));
  }
}

TEST_F(ServiceTest, EndpointRepliesCarryTheRecordFields) {
  const struct {
    std::string path;
    // A JSON pointer into the reply, for example /data/airacs/0 for the first AIRAC record.
    std::string pointer;  // where the record sits in the reply
    std::vector<std::string> fields;
  } cases[] = {
      {"/info/airport/icao/ZBAA", "/data",
       {"id", "airport_identifier", "icao_code", "airport_name", "iata_ata_designator", "airport_identifier_3letter",
        "airport_ref_latitude", "airport_ref_longitude", "elevation", "ifr_capability", "longest_runway_surface_code",
        "transition_altitude", "transition_level", "speed_limit", "speed_limit_altitude"}},
      {"/info/airac", "/data/airacs/0",
       {"pk_id", "airac_name", "cycle_number", "year", "effective_date", "expiry_date", "is_current_db_effective",
        "created_at"}},
      {"/airport/ZBAA/runways", "/data/0",
       {"id", "runway_identifier", "runway_magnetic_bearing", "runway_true_bearing", "runway_length", "runway_width",
        "landing_threshold_elevation", "llz_identifier"}},
      {"/airport/zspd/frequencies", "/data/0",
       {"pk_id", "communication_type", "callsign", "communication_frequency", "frequency_units"}},
      {"/search/text?keyword=ZSSS&type=all&page=1&limit=30", "/data/airports/0",
       {"id", "airport_identifier", "icao_code", "airport_name", "iata_ata_designator", "airport_identifier_3letter",
        "airport_ref_latitude", "airport_ref_longitude", "elevation", "ifr_capability", "longest_runway_surface_code"}},
      {"/search/text?keyword=JNN&type=all&page=1&limit=30", "/data/vors/0",
       {"id", "vor_identifier", "vor_name", "vor_frequency", "navaid_class", "range", "magnetic_variation",
        "vor_latitude", "vor_longitude"}},
      {"/search/text?keyword=LYG&type=all&page=1&limit=30", "/data/ndbs/0",
       {"id", "ndb_identifier", "ndb_name", "ndb_frequency", "navaid_class", "range", "ndb_latitude", "ndb_longitude"}},
      {"/search/text?keyword=Y591&type=all&page=1&limit=30", "/data/airways/0",
       {"id", "seqno", "route_identifier", "waypoint_identifier", "route_type", "flightlevel", "direction_restriction",
        "minimum_altitude1", "maximum_altitude", "inbound_course", "outbound_course", "waypoint_latitude",
        "waypoint_longitude"}},
      {"/search/text?keyword=DOVIV&type=all&page=1&limit=30", "/data/waypoints/0",
       {"id", "waypoint_identifier", "waypoint_name", "waypoint_type", "icao_code", "waypoint_latitude",
        "waypoint_longitude"}},
      {"/search/text?keyword=ZBAA&type=all&page=1&limit=30", "/data", {"airports", "vors", "ndbs", "airways", "waypoints", "total", "page", "limit"}},
      {"/map/search/by-location?lat=31.19&lon=121.33&range=25", "/data",
       {"airports", "vors", "ndbs", "airways", "waypoints", "total"}},
      {"/map/search/by-location?lat=31.19&lon=121.33&range=25", "/data/vors/0", {"id", "vor_identifier", "distance_nm"}},
      {"/user/history", "/data", {"history"}},
      {"/user/pinboard", "/data", {"pinboard"}},
  };
  for (const auto& c : cases) {
    const Reply reply = service->get(c.path, token());
    ASSERT_EQ(reply.status, 200) << c.path << ": " << reply.body.dump();
    EXPECT_EQ(reply.body["code"], 0) << c.path;
    EXPECT_TRUE(reply.body["message"].is_string()) << c.path;
    const json::json_pointer pointer(c.pointer);
    // Asserting presence first stops on a missing path with the first 400 characters of the reply,
    // before the record is read through the pointer.
    ASSERT_TRUE(reply.body.contains(pointer)) << c.path << " has no " << c.pointer << ": " << reply.body.dump().substr(0, 400);
    const json& record = reply.body[pointer];
    for (const auto& field : c.fields) EXPECT_TRUE(record.contains(field)) << c.path << " lacks " << field;
  }
}

TEST_F(ServiceTest, NavigationRecordsHoldTheAuthoredValues) {
  // The lower-case ICAO code still finds the airport.
  const json airport = service->get("/info/airport/icao/zbaa", token()).body["data"];
  EXPECT_EQ(airport["airport_identifier"], "ZBAA");
  EXPECT_EQ(airport["iata_ata_designator"], "PEK");
  EXPECT_EQ(airport["icao_code"], "ZB");
  EXPECT_EQ(airport["ifr_capability"], "Y");
  EXPECT_EQ(airport["transition_altitude"], 9800);
  EXPECT_EQ(airport["longest_runway_surface_code"], "H");

  const json runways = service->get("/airport/ZBAA/runways", token()).body["data"];
  ASSERT_EQ(runways.size(), 6u);
  EXPECT_EQ(runways[0]["runway_identifier"], "RW01");
  EXPECT_EQ(runways[0]["llz_identifier"], "IBJ");

  const json airacs = service->get("/info/airac", token()).body["data"]["airacs"];
  // Exactly one AIRAC cycle is flagged as the current one.
  const auto current = std::count_if(airacs.begin(), airacs.end(), [](const json& a) { return a["is_current_db_effective"] == true; });
  EXPECT_EQ(current, 1);

  // Airway points run in sequence with courses between them.
  const json airway = service->get("/search/text?keyword=Y591&limit=30", token()).body["data"]["airways"];
  ASSERT_EQ(airway.size(), 6u);
  // The first point has no inbound course and the last has no outbound course.
  EXPECT_TRUE(airway[0]["inbound_course"].is_null());
  EXPECT_TRUE(airway[5]["outbound_course"].is_null());
  // seqno rises strictly from point to point.
  for (std::size_t i = 1; i < airway.size(); ++i) EXPECT_GT(airway[i]["seqno"], airway[i - 1]["seqno"]);
}

TEST_F(ServiceTest, TextSearchRanksFiltersAndPages) {
  // An IATA code finds its airport first; type=airport leaves the other lists empty.
  const json byIata = service->get("/search/text?keyword=pek&type=airport&page=1&limit=20", token()).body["data"];
  ASSERT_FALSE(byIata["airports"].empty());
  EXPECT_EQ(byIata["airports"][0]["airport_identifier"], "ZBAA");
  for (const char* other : {"vors", "ndbs", "airways", "waypoints"}) EXPECT_TRUE(byIata[other].empty()) << other;

  const json all = service->get("/search/text?keyword=PEK&type=all&page=1&limit=30", token()).body["data"];
  // The same code with type=all also fills the VOR list.
  EXPECT_FALSE(all["vors"].empty());

  // By name, case-insensitive.
  const json byName = service->get("/search/text?keyword=hongqiao&type=airport", token()).body["data"];
  ASSERT_FALSE(byName["airports"].empty());
  EXPECT_EQ(byName["airports"][0]["airport_identifier"], "ZSSS");

  // Pages do not overlap and respect the per-array limit.
  const json page1 = service->get("/search/text?keyword=ZS&type=airport&page=1&limit=3", token()).body["data"];
  const json page2 = service->get("/search/text?keyword=ZS&type=airport&page=2&limit=3", token()).body["data"];
  ASSERT_EQ(page1["airports"].size(), 3u);
  ASSERT_EQ(page2["airports"].size(), 3u);
  // More than six matches, so two pages of three are both full.
  EXPECT_GT(page1["total"].get<int>(), 6);
  for (const auto& a : page1["airports"]) {
    for (const auto& b : page2["airports"]) EXPECT_NE(a["id"], b["id"]);
  }

  // Pattern characters are matched literally.
  const json wildcard = service->get("/search/text?keyword=%25&type=all", token()).body["data"];
  EXPECT_EQ(wildcard["total"], 0);
}

TEST_F(ServiceTest, LocationSearchStaysInsideTheCircleNearestFirst) {
  // Every list is capped at the limit of 4, stays within 30 nm, and is sorted by distance_nm.
  const Reply reply = service->get("/map/search/by-location?lat=31.19&lon=121.33&range=30&limit=4", token());
  ASSERT_EQ(reply.status, 200);
  const json& data = reply.body["data"];
  bool foundHongqiao = false;
  for (const char* list : {"airports", "vors", "ndbs", "airways", "waypoints"}) {
    const json& items = data[list];
    EXPECT_LE(items.size(), 4u) << list;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_LE(items[i]["distance_nm"].get<double>(), 30.0) << list;
      if (i > 0) {
        // Distances never decrease along a list.
        EXPECT_GE(items[i]["distance_nm"], items[i - 1]["distance_nm"]) << list;
      }
    }
  }
  for (const auto& a : data["airports"]) foundHongqiao |= a["airport_identifier"] == "ZSSS";
  EXPECT_TRUE(foundHongqiao);
  EXPECT_EQ(data["airports"][0]["airport_identifier"], "ZSSS");

  // A circle across the antimeridian finds airports on the other side.
  const json fiji = service->get("/map/search/by-location?lat=-17.75&lon=-179.9&range=200", token()).body["data"];
  bool foundNadi = false;
  for (const auto& a : fiji["airports"]) foundNadi |= a["airport_identifier"] == "NFFN";
  EXPECT_TRUE(foundNadi) << fiji["airports"].dump().substr(0, 300);
}

// A field error quotes the field name in the message, for example 'lat'. An unknown record is 404
// and names the identifier looked up.
TEST_F(ServiceTest, BadInputAnswers400NamingTheFieldOr404) {
  const struct {
    const char* method;
    std::string path;
    std::string body;
    int status;
    const char* mention;
    int code = 0;  // the envelope code when it is not the status
  } cases[] = {
      {"GET", "/map/search/by-location?lat=95&lon=0&range=10", "", 400, "'lat'"},
      {"GET", "/map/search/by-location?lat=abc&lon=0&range=10", "", 400, "'lat'"},
      {"GET", "/map/search/by-location?lat=0&lon=181&range=10", "", 400, "'lon'"},
      {"GET", "/map/search/by-location?lat=0&range=10", "", 400, "'lon'"},
      {"GET", "/map/search/by-location?lat=0&lon=0&range=-1", "", 400, "'range'"},
      {"GET", "/map/search/by-location?lat=0&lon=0&range=10000", "", 400, "'range'"},
      {"GET", "/map/search/by-location?lat=0&lon=0&range=nan", "", 400, "'range'"},
      {"GET", "/map/search/by-location?lat=0&lon=0&range=10&limit=0", "", 400, "'limit'"},
      {"GET", "/search/text?keyword=", "", 400, "'keyword'"},
      {"GET", "/search/text?keyword=%20%20", "", 400, "'keyword'"},
      {"GET", "/search/text?keyword=%00%00%00%27", "", 400, "'keyword'"},
      {"GET", "/search/text?keyword=ZB&type=vor", "", 400, "'type'"},
      {"GET", "/search/text?keyword=ZB&limit=1000", "", 400, "'limit'"},
      {"GET", "/search/text?keyword=ZB&page=x", "", 400, "'page'"},
      {"GET", "/info/airport/icao/QQQQ", "", 404, "QQQQ"},
      {"GET", "/info/airport/icao/ZB%27--", "", 400, "'ICAO'"},
      {"GET", "/airport/QQQQ/runways", "", 404, "QQQQ"},
      {"GET", "/airport/QQQQ/frequencies", "", 404, "QQQQ"},
      {"GET", "/no/such/endpoint", "", 404, "Unknown endpoint"},
      {"POST", "/user/history/add", "{", 400, "Malformed JSON"},
      {"POST", "/user/history/add", "[1]", 400, "JSON object"},
      {"POST", "/user/history/add", R"({"item_type":"airport"})", 400, "'item_id'"},
      {"POST", "/user/history/add", R"({"item_type":"airport","item_id":true})", 400, "'item_id'"},
      {"POST", "/user/history/add", R"({"item_type":"Airport!","item_id":1})", 400, "'item_type'"},
      {"POST", "/user/history/add", R"({"item_type":"airport","item_id":999999999})", 404, "not found"},
      {"POST", "/user/history/delete", R"({"history_ids":"1"})", 400, "'history_ids'"},
      {"POST", "/user/history/delete", R"({"history_ids":[1.5]})", 400, "'history_ids'"},
      {"POST", "/user/pinboard", R"({"action":"toggle","chart_id":"x"})", 400, "'action'"},
      {"POST", "/user/pinboard", R"({"action":"add"})", 400, "'chart_id'"},
      {"POST", "/user/pinboard", R"({"action":"add","chart_id":"a b"})", 400, "'chart_id'"},
  };
  // Each row sends its request with the suite's cached access token and checks the status, that
  // the envelope code equals the status, and that the message contains the expected text.
  for (const auto& c : cases) {
    const Reply reply = std::string(c.method) == "GET" ? service->get(c.path, token()) : service->post(c.path, c.body, token());
    EXPECT_EQ(reply.status, c.status) << c.method << " " << c.path << " " << c.body;
    EXPECT_TRUE(isErrorEnvelope(reply.body, c.status)) << c.path << ": " << reply.body.dump();
    EXPECT_NE(reply.body.value("message", "").find(c.mention), std::string::npos) << c.path << ": " << reply.body.dump();
  }
}

TEST_F(ServiceTest, OversizedBodiesAreRefused) {
  // One byte over the limit is enough for 413.
  const std::string big(service->settings.maxBodyBytes + 1, ' ');
  const Reply reply = service->post("/user/history/add", big, token());
  EXPECT_EQ(reply.status, 413);
  EXPECT_TRUE(isErrorEnvelope(reply.body, 413)) << reply.body.dump();
}

TEST_F(ServiceTest, ClientKeyAndCorsAreChecked) {
  // A plain client without the fixture's default headers, so no client key is sent and even a
  // valid bearer token gets 403.
  httplib::Client bare("127.0.0.1", service->port);
  const Reply noKey = toReply(bare.Get("/vireo-api/info/airac", {{"Authorization", "Bearer " + token()}}));
  EXPECT_EQ(noKey.status, 403);
  EXPECT_TRUE(isErrorEnvelope(noKey.body, 403));
  const Reply wrongKey = toReply(bare.Get("/vireo-api/info/airac", {{"x-beta-api-key", "0000000--wrongkey"}}));
  EXPECT_EQ(wrongKey.status, 403);

  // A preflight from an allowed origin answers 204, echoes the origin, and lists each requested
  // header.
  const httplib::Headers preflight = {{"Origin", "vireo://app"},
                                      {"Access-Control-Request-Method", "POST"},
                                      {"Access-Control-Request-Headers", "x-beta-api-key,authorization,content-type"}};
  const auto allowed = bare.Options("/vireo-api/auth/login/pre-auth", preflight);
  ASSERT_TRUE(allowed);
  EXPECT_EQ(allowed->status, 204);
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "vireo://app");
  const std::string headers = allowed->get_header_value("Access-Control-Allow-Headers");
  for (const char* h : {"x-beta-api-key", "Authorization", "Content-Type"}) EXPECT_NE(headers.find(h), std::string::npos) << h;

  // An origin not on the list gets 403 and no Allow-Origin header.
  const auto foreign = bare.Options("/vireo-api/auth/login/pre-auth", {{"Origin", "http://evil.example"}});
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin"));

  auto keyed = service->client();
  // The fixture's client sends the client key, and the page origin is echoed back.
  const auto fromPage = keyed.Get("/vireo-api/info/airac", {{"Origin", "http://127.0.0.1:4173"}, {"Authorization", "Bearer " + token()}});
  ASSERT_TRUE(fromPage);
  EXPECT_EQ(fromPage->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:4173");
}

TEST_F(ServiceTest, TheInterfaceDevServerIsAnOriginOnlyInDevelopmentBuilds) {
#ifdef VIREO_DEVELOPMENT_BUILD
  const int expected = 204;
#else
  const int expected = 403;
#endif
  httplib::Client bare("127.0.0.1", service->port);
  for (const char* origin : {"http://127.0.0.1:3515", "http://localhost:3515"}) {
    const auto reply = bare.Options("/vireo-api/auth/login/pre-auth",
                                    {{"Origin", origin}, {"Access-Control-Request-Method", "POST"}});
    ASSERT_TRUE(reply) << origin;
    EXPECT_EQ(reply->status, expected) << origin;
    EXPECT_EQ(reply->has_header("Access-Control-Allow-Origin"), expected == 204) << origin;
  }
}

// The configured list replaces the defaults outright instead of being added to them.
TEST(CorsSettings, AConfiguredListReplacesTheDefaults) {
  Settings settings;
  applyOptions(settings, {"--cors-origins", "http://127.0.0.1:3515,vireo://app"}, 0);
  EXPECT_EQ(settings.corsOrigins, (std::vector<std::string>{"http://127.0.0.1:3515", "vireo://app"}));
}

TEST_F(ServiceTest, ServesTheBuiltInterfaceWithPageFallback) {
  httplib::Client bare("127.0.0.1", service->port);
  const struct {
    const char* path;
    int status;
    const char* type;
    const char* content;
  } cases[] = {
      {"/", 200, "text/html", "<title>Vireo</title>"},
      {"/airports/ZBAA", 200, "text/html", "<title>Vireo</title>"},
      {"/assets/app.js", 200, "text/javascript", "console.log"},
      {"/assets/missing.js", 404, "application/json", "Not found"},
      {"/../outside.txt", 0, nullptr, nullptr},
      {"/%2e%2e/outside.txt", 0, nullptr, nullptr},
      {"/efb/vireo-update/latest.json", 200, "application/json", "\"1.7.3\""},
      {"/efb/vireo-update/missing.run", 404, "application/json", "Not found"},
      {"/efb/vireo-update/..", 0, nullptr, nullptr},
      {"/efb/vireo-update/%2e%2e%2foutside.txt", 0, nullptr, nullptr},
  };
  // Every row, including the traversal rows, must keep "secret" out of the body. Rows with status
  // 0 check only that.
  for (const auto& c : cases) {
    const auto res = bare.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->body.find("secret"), std::string::npos) << c.path;
    if (c.status == 0) continue;
    EXPECT_EQ(res->status, c.status) << c.path;
    // rfind at position 0 is a prefix test, so a type with a charset suffix still matches.
    EXPECT_EQ(res->get_header_value("Content-Type").rfind(c.type, 0), 0u) << c.path << " " << res->get_header_value("Content-Type");
    EXPECT_NE(res->body.find(c.content), std::string::npos) << c.path;
  }
}

// User data: per user, idempotent, and kept across restarts.
TEST(UserDataTest, HistoryAndPinboardArePerUserAndSurviveRestart) {
  // A service of its own, because the test restarts it.
  TestService service;
  service.addUser("second", "another password");
  const std::string demo = service.signIn()["access_token"];
  const std::string second = service.signIn("second", "another password")["access_token"];

  // The same history entry and the same pin are sent twice, and each is stored once.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(service.post("/user/history/add", R"({"item_type":"airport","item_id":27188})", demo).status, 200);
    EXPECT_EQ(service.post("/user/pinboard", R"({"action":"add","chart_id":"ZBAA-10-1"})", demo).status, 200);
  }
  // A numeric string is accepted as item_id and read back as the number 27225.
  EXPECT_EQ(service.post("/user/history/add", R"({"item_type":"airport","item_id":"27225"})", demo).status, 200);
  EXPECT_EQ(service.post("/user/pinboard", R"({"action":"pin","chart_id":"ZSSS-20-1"})", demo).status, 200);
  EXPECT_EQ(service.post("/user/pinboard", R"({"action":"unpin","chart_id":"ZSSS-20-1"})", demo).status, 200);
  // Pinning then unpinning leaves nothing behind, and removing a chart that was never pinned still
  // answers 200, so only ZBAA-10-1 remains.
  EXPECT_EQ(service.post("/user/pinboard", R"({"action":"remove","chart_id":"never-pinned"})", demo).status, 200);

  json history = service.get("/user/history", demo).body["data"]["history"];
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0]["item_id"], 27225);  // most recent first
  EXPECT_EQ(history[1]["data"]["airport_identifier"], "ZBAA");
  EXPECT_EQ(history[1]["data"]["airport_name"], "Beijing Capital International Airport");

  // The other user sees nothing and cannot delete the first user's entries.
  EXPECT_TRUE(service.get("/user/history", second).body["data"]["history"].empty());
  EXPECT_TRUE(service.get("/user/pinboard", second).body["data"]["pinboard"].empty());
  const json otherDelete = {{"history_ids", {history[0]["history_id"], history[1]["history_id"]}}};
  // The second user's delete request names the first user's entries and removes none of them.
  EXPECT_EQ(service.post("/user/history/delete", otherDelete.dump(), second).body["data"]["deleted"], 0);

  // After a restart, history and pins come back from storage; a new sign-in is used, although the
  // earlier tokens are not tested.
  service.stop();
  service.start();
  const std::string again = service.signIn()["access_token"];
  history = service.get("/user/history", again).body["data"]["history"];
  ASSERT_EQ(history.size(), 2u);
  const json pins = service.get("/user/pinboard", again).body["data"]["pinboard"];
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0]["data"]["chart_id"], "ZBAA-10-1");
  EXPECT_TRUE(pins[0]["pin_id"].is_number_integer());

  const json ownDelete = {{"history_ids", {history[1]["history_id"]}}};
  // The owner deleting one of its entries removes exactly one, leaving one entry.
  EXPECT_EQ(service.post("/user/history/delete", ownDelete.dump(), again).body["data"]["deleted"], 1);
  EXPECT_EQ(service.get("/user/history", again).body["data"]["history"].size(), 1u);
}

}  // namespace
}  // namespace vireo::service::testing
