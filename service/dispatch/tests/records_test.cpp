// Flights, OFPs and templates over HTTP: filters, one active flight, per-user isolation,
// whole-transaction saves, OFP expiry and templates.
#include <gtest/gtest.h>

#include <set>

#include "db.hpp"
#include "dispatch_fixture.hpp"

namespace vireo::dispatch::testing {
namespace {

using nlohmann::json;

// A minimal stored OFP with two route points and a 1.5 h total time. The list adds that time to
// the departure time to give the arrival.
json sampleOfp(const std::string& from, const std::string& to) {
  return {{"departure_icao", from}, {"destination_icao", to}, {"aircraft_type", "A320"},
          {"route_string", from + " PUD Y591 TJN " + to},
          {"route", json::array({{{"ident", from}, {"lonx", 121.8}, {"laty", 31.1}}, {{"ident", to}, {"lonx", 116.6}, {"laty", 40.1}}})},
          {"summary", {{"total_distance", 600.0}, {"total_time", 1.5}, {"total_fuel", 7000.0}}}};
}

class DispatchRecords : public ::testing::Test {
 protected:
  // Puts the OFP straight into the store, skipping the calculation, and returns the id that a save
  // needs.
  std::string addOfp(std::int64_t user, const std::string& from = "ZSPD", const std::string& to = "ZBAA") {
    json ofp = sampleOfp(from, to);
    return http.dispatch->store().addOfp(user, ofp);
  }
  // Saves over HTTP with a fixed departure time. Every flight saved here therefore departs at the
  // same moment, and list order falls back to creation order.
  std::string save(const std::string& token, const std::string& ofpId, const std::string& number,
                   const std::string& type = "temporary") {
    const Reply r = http.post("/flight/save", {{"ofp_id", ofpId}, {"flight_number", number}, {"flight_type", type},
                                               {"departure_time", "2026-12-16T06:30:00Z"}, {"notes", "n"}}, token);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    // Returns an empty id when the save failed; the EXPECT above has already recorded the failure.
    return r.body["data"].value("flight_id", "");
  }
  // Collects flight numbers into a set, so the checks ignore list order.
  std::set<std::string> listed(const std::string& query, const std::string& token) {
    const Reply r = http.get("/flight/list" + query, token);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    std::set<std::string> numbers;
    for (const json& f : r.body["data"]["flights"]) numbers.insert(f["flight_number"].get<std::string>());
    return numbers;
  }
  void setStatus(const std::string& id, const std::string& status, const std::string& token, int expected = 200) {
    const Reply r = http.post("/flight/status", {{"flight_id", id}, {"status", status}}, token);
    EXPECT_EQ(r.status, expected) << r.body.dump();
  }

  DispatchHttp http;
};

TEST_F(DispatchRecords, ListsFlightsByStatusAndTypeAndOnlyTheOwnersOwn) {
  const std::string a = save(http.demoToken, addOfp(http.demoUser), "CA101", "scheduled");
  const std::string b = save(http.demoToken, addOfp(http.demoUser), "CA102", "temporary");
  const std::string c = save(http.demoToken, addOfp(http.demoUser), "CA103", "scheduled");
  // Moving b and c to other statuses leaves CA101 as the only inactive flight.
  setStatus(b, "completed", http.demoToken);
  setStatus(c, "cancelled", http.demoToken);
  save(http.otherToken, addOfp(http.otherUser), "MU201");

  const struct {
    std::string query;
    std::set<std::string> numbers;
  } cases[] = {
      {"", {"CA101", "CA102", "CA103"}},
      {"?status=all&flight_type=all", {"CA101", "CA102", "CA103"}},
      {"?status=inactive", {"CA101"}},
      {"?status=completed", {"CA102"}},
      {"?status=cancelled", {"CA103"}},
      {"?flight_type=scheduled", {"CA101", "CA103"}},
      {"?status=cancelled&flight_type=temporary", {}},
      {"?limit=1&offset=0", {"CA103"}},  // newest departure, then newest created first
  };
  // All three flights share save's departure time, so limit=1 returns CA103, the last one created.
  for (const auto& row : cases) EXPECT_EQ(listed(row.query, http.demoToken), row.numbers) << row.query;
  // The other user's flight appears only in that user's list.
  EXPECT_EQ(listed("", http.otherToken), std::set<std::string>{"MU201"});

  // The list entry carries the OFP's summary and the arrival it implies.
  const Reply list = http.get("/flight/list?status=inactive", http.demoToken);
  const json& entry = list.body["data"]["flights"][0];
  EXPECT_EQ(entry["departure_icao"], "ZSPD");
  // The fixed 06:30 departure plus the summary's 1.5 h gives 08:00.
  EXPECT_EQ(entry["arrival_time"], "2026-12-16T08:00:00Z");
  EXPECT_DOUBLE_EQ(entry["ofp_summary"]["total_fuel"].get<double>(), 7000);

  // Another user's flight is not found, whatever is asked of it.
  EXPECT_EQ(http.get("/flight/detail?flight_id=" + a, http.otherToken).status, 404);
  setStatus(a, "active", http.otherToken, 404);
  EXPECT_EQ(http.post("/flight/delete", {{"flight_id", a}}, http.otherToken).status, 404);
  // The owner can still read the flight, so the other user's status change and delete left it in
  // place.
  EXPECT_EQ(http.get("/flight/detail?flight_id=" + a, http.demoToken).status, 200);

  // Bad filters are refused with an envelope.
  const Reply bad = http.get("/flight/list?status=landed", http.demoToken);
  EXPECT_EQ(bad.status, 400);
  EXPECT_NE(bad.body.value("message", "").find("status"), std::string::npos);
  // A request without a token is refused with 401.
  EXPECT_EQ(http.get("/flight/list", "").status, 401);
}

TEST_F(DispatchRecords, KeepsOneActiveFlightPerUser) {
  const std::string a = save(http.demoToken, addOfp(http.demoUser), "CA101");
  const std::string b = save(http.demoToken, addOfp(http.demoUser), "CA102");
  const std::string other = save(http.otherToken, addOfp(http.otherUser), "MU201");
  setStatus(other, "active", http.otherToken);
  setStatus(a, "active", http.demoToken);
  EXPECT_EQ(listed("?status=active", http.demoToken), std::set<std::string>{"CA101"});
  // Activating b does not refuse; it moves a back to inactive, so a user never has two active
  // flights.
  setStatus(b, "active", http.demoToken);
  EXPECT_EQ(listed("?status=active", http.demoToken), std::set<std::string>{"CA102"});
  EXPECT_EQ(listed("?status=inactive", http.demoToken), std::set<std::string>{"CA101"});
  // Activating again changes nothing; the other user's active flight is untouched.
  setStatus(b, "active", http.demoToken);
  EXPECT_EQ(listed("?status=active", http.demoToken), std::set<std::string>{"CA102"});
  EXPECT_EQ(listed("?status=active", http.otherToken), std::set<std::string>{"MU201"});

  const Reply detail = http.get("/flight/detail?flight_id=" + b, http.demoToken);
  ASSERT_EQ(detail.status, 200);
  EXPECT_EQ(detail.body["data"]["status"], "active");
  EXPECT_EQ(detail.body["data"]["ofp"]["route_string"], "ZSPD PUD Y591 TJN ZBAA");
  // Procedures stay null until update-procedures sets them.
  EXPECT_EQ(detail.body["data"]["active_procedures"], nullptr);
  // user_id is the numeric row id that userIdOf read from the database.
  EXPECT_EQ(detail.body["data"]["user_id"], http.demoUser);
  // An unknown status is refused with 400.
  setStatus(b, "landed", http.demoToken, 400);
}

// A save that fails at its last step must leave no flight behind, and the same OFP must still be
// usable for a retry.
TEST_F(DispatchRecords, SaveInterruptedMidTransactionLeavesNothing) {
  const std::string ofp = addOfp(http.demoUser);
  {
    // The save's last step (the OFP taken by the flight) fails after the flight row is written.
    service::Database db(http.service.settings.databaseFile());
    db.exec("CREATE TRIGGER interrupt_save BEFORE UPDATE OF flight_id ON dispatch_ofps"
            " BEGIN SELECT RAISE(ABORT, 'interrupted'); END");
  }
  const Reply failed = http.post("/flight/save", {{"ofp_id", ofp}, {"flight_number", "CA101"}}, http.demoToken);
  // The trigger's abort turns the save into a 500. Because the list stays empty, the flight row
  // written before the failure was rolled back with it.
  EXPECT_EQ(failed.status, 500) << failed.body.dump();
  EXPECT_TRUE(listed("", http.demoToken).empty());
  {
    service::Database db(http.service.settings.databaseFile());
    // Dropping the trigger through its own connection lets the retried save reach the OFP update.
    db.exec("DROP TRIGGER interrupt_save");
  }
  // The OFP was not taken: the retried save succeeds, once.
  save(http.demoToken, ofp, "CA101");
  EXPECT_EQ(listed("", http.demoToken), std::set<std::string>{"CA101"});
  // The OFP now belongs to a flight, so saving it again is a 409 and adds no second flight.
  const Reply twice = http.post("/flight/save", {{"ofp_id", ofp}, {"flight_number", "CA101"}}, http.demoToken);
  EXPECT_EQ(twice.status, 409);
  EXPECT_EQ(listed("", http.demoToken).size(), 1u);
}

// An OFP not held by a flight is removed once it is more than a day old. Removal happens when any
// later OFP is added, whoever adds it.
TEST_F(DispatchRecords, UnreferencedOfpsExpireAfterADay) {
  const std::string kept = addOfp(http.demoUser);
  const std::string flight = save(http.demoToken, kept, "CA101");
  const std::string loose = addOfp(http.demoUser);
  const std::string young = [&] {
    // The offset is set before the store, so this OFP is created 23 hours after the others.
    http.recordsOffsetMs = 23LL * 3600 * 1000;
    return addOfp(http.demoUser);
  }();
  // At 24 h and one minute, loose is just past a day old, while young is only about an hour old.
  http.recordsOffsetMs = 24LL * 3600 * 1000 + 60'000;
  addOfp(http.otherUser);  // any new OFP sweeps the expired ones
  EXPECT_FALSE(http.dispatch->store().ofp(http.demoUser, loose));
  EXPECT_TRUE(http.dispatch->store().ofp(http.demoUser, young));
  // kept is older than loose but survives, because a flight holds it.
  EXPECT_TRUE(http.dispatch->store().ofp(http.demoUser, kept));
  // Saving an expired OFP is a 404.
  const Reply gone = http.post("/flight/save", {{"ofp_id", loose}, {"flight_number", "CA102"}}, http.demoToken);
  EXPECT_EQ(gone.status, 404);
  // An OFP another user computed is not found either.
  const Reply foreign = http.post("/flight/save", {{"ofp_id", young}, {"flight_number", "MU1"}}, http.otherToken);
  EXPECT_EQ(foreign.status, 404);

  // Moving a flight to a new OFP releases the old one, which then expires in turn.
  const std::string replacement = addOfp(http.demoUser, "ZSPD", "ZSSS");
  // The +08:00 departure is stored in UTC: 01:00 at +08:00 becomes 17:00Z on the previous day.
  const Reply updated = http.post("/flight/update", {{"flight_id", flight}, {"ofp_id", replacement}, {"flight_number", "CA101"},
                                                     {"departure_time", "2026-12-17T01:00:00+08:00"}, {"notes", "moved"}},
                                  http.demoToken);
  ASSERT_EQ(updated.status, 200) << updated.body.dump();
  const json record = http.get("/flight/detail?flight_id=" + flight, http.demoToken).body["data"];
  EXPECT_EQ(record["destination_icao"], "ZSSS");
  EXPECT_EQ(record["departure_time"], "2026-12-16T17:00:00Z");
  EXPECT_EQ(record["notes"], "moved");
  // At 49 h, kept (created at offset 0 and released by the update) is gone. replacement stays
  // because the flight now holds it.
  http.recordsOffsetMs = 49LL * 3600 * 1000;
  addOfp(http.otherUser);
  EXPECT_FALSE(http.dispatch->store().ofp(http.demoUser, kept));
  EXPECT_TRUE(http.dispatch->store().ofp(http.demoUser, replacement));
}

// Procedure selections round-trip through the flight, and a template copies the flight's OFP and
// outlives the flight.
TEST_F(DispatchRecords, ProceduresAndTemplates) {
  const std::string flight = save(http.demoToken, addOfp(http.demoUser), "CA101");
  // Null fields are part of the selection and come back as null.
  const json selection = {{"departure", {{"runway", "RW16L"}, {"sid", "ODUL1D"}, {"transition", nullptr}}},
                          {"arrival", {{"star", nullptr}, {"transition", nullptr}, {"approach", "I01"}, {"runway", "RW01"}, {"iaf", nullptr}}}};
  EXPECT_EQ(http.post("/flight/update-procedures", {{"flight_id", flight}, {"procedures", selection}}, http.demoToken).status, 200);
  EXPECT_EQ(http.get("/flight/detail?flight_id=" + flight, http.demoToken).body["data"]["active_procedures"], selection);
  // A departure that is not an object is refused with 400.
  EXPECT_EQ(http.post("/flight/update-procedures", {{"flight_id", flight}, {"procedures", {{"departure", 5}}}}, http.demoToken).status, 400);

  const Reply created = http.post("/flight/template/create", {{"flight_id", flight}, {"name", "Shuttle"}}, http.demoToken);
  ASSERT_EQ(created.status, 200) << created.body.dump();
  const std::string id = created.body["data"]["template_id"];
  const json list = http.get("/flight/template/list", http.demoToken).body["data"]["templates"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Shuttle");
  EXPECT_EQ(list[0]["departure_icao"], "ZSPD");
  EXPECT_EQ(list[0]["flight_number"], "CA101");
  EXPECT_TRUE(http.get("/flight/template/list", http.otherToken).body["data"]["templates"].empty());
  // A template is invisible to other users: it is missing from their list, and its detail is a
  // 404.
  EXPECT_EQ(http.get("/flight/template/detail?template_id=" + id, http.otherToken).status, 404);

  // The template keeps its copy of the OFP after the flight is gone.
  EXPECT_EQ(http.post("/flight/delete", {{"flight_id", flight}}, http.demoToken).status, 200);
  const json detail = http.get("/flight/template/detail?template_id=" + id, http.demoToken).body["data"];
  EXPECT_EQ(detail["ofp_snapshot"]["route_string"], "ZSPD PUD Y591 TJN ZBAA");
  // The snapshot's two route points come back as route_waypoints.
  EXPECT_EQ(detail["route_waypoints"].size(), 2u);

  EXPECT_EQ(http.post("/flight/template/update", {{"template_id", id}, {"name", "Renamed"}, {"description", "d"}}, http.demoToken).status, 200);
  EXPECT_EQ(http.get("/flight/template/list", http.demoToken).body["data"]["templates"][0]["description"], "d");
  // Another user cannot delete the template; the owner's delete then empties the list.
  EXPECT_EQ(http.post("/flight/template/delete", {{"template_id", id}}, http.otherToken).status, 404);
  EXPECT_EQ(http.post("/flight/template/delete", {{"template_id", id}}, http.demoToken).status, 200);
  EXPECT_TRUE(http.get("/flight/template/list", http.demoToken).body["data"]["templates"].empty());

  // Posted through the raw service so the body can be invalid JSON. The refusal carries 400 both
  // as the HTTP status and as the envelope's code.
  const Reply malformed = http.service.post("/dispatch/flight/save", "{not json", http.demoToken);
  EXPECT_EQ(malformed.status, 400);
  EXPECT_EQ(malformed.body["code"], 400);
}

}  // namespace
}  // namespace vireo::dispatch::testing
