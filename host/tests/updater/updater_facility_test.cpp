// The updater commands as the page calls them through the command router:
// answers arrive on the main loop, a verified installer ends the host with
// status 0, a refused one leaves it running.
#include <glib.h>

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/command_router.hpp"
#include "facilities/resources.hpp"
#include "facilities/updater.hpp"
#include "fake_shell.hpp"
#include "lib/app_config.hpp"
#include "release_server.hpp"

namespace vireo {
namespace {

using bridge::Json;

// Holds whichever Reply callback fired. It is shared because answers arrive later on the main
// loop, after call() has returned. settled() becomes true once either side is set.
struct Outcome {
  std::optional<Json> value;
  std::optional<std::string> error;
  bool settled() const { return value || error; }
};

class UpdaterFacility : public ::testing::Test {
 public:
  // The updater gets the same ResourceTable the resources facility uses, so plugin:resources|close
  // can drop a rid that a check handed out. Every publish below is compared against currentVersion
  // 1.7.2.
  void SetUp() override {
    facilities::registerResources(router_, resources_);
    facilities::registerUpdater(router_, shell_, resources_,
                                {.endpoint = server_.endpoint(), .publicKey = server_.publicKey(), .currentVersion = "1.7.2"});
  }

  // Returns as soon as dispatch does. Argument errors are already settled on return, while network
  // answers need pumpUntil.
  std::shared_ptr<Outcome> call(const std::string& command, const Json& args) {
    auto outcome = std::make_shared<Outcome>();
    bridge::Reply reply([outcome](const Json& v) { outcome->value = v; },
                        [outcome](const std::string& e) { outcome->error = e; });
    router_.dispatch({command, args}, reply);
    return outcome;
  }

  // Runs the main loop until `done` holds; the bound only ends a hang.
  template <typename Done>
  bool pumpUntil(Done done) {
    // At most 6000 rounds with a 5 ms sleep each, about 30 s, before giving up with false.
    for (int i = 0; i < 6000 && !done(); ++i) {
      // Passing FALSE for may_block drains every ready source without waiting, so answers posted
      // from worker threads run before the next check.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }

  // On failure it records non-fatal failures and returns a null Json, so the caller's later
  // lookups fail instead of crashing.
  Json checkFound() {
    auto checked = call("plugin:updater|check", Json::object());
    EXPECT_TRUE(pumpUntil([&] { return checked->settled(); }));
    EXPECT_TRUE(checked->value && checked->value->is_object()) << checked->error.value_or("");
    return checked->value.value_or(Json());
  }

  // Members are destroyed in reverse order, so the server outlives the router and the updater
  // registered on it.
  updater::test::ReleaseServer server_;
  testing::FakeShell shell_;
  facilities::ResourceTable resources_;
  bridge::CommandRouter router_{mainWindowCapabilities()};
};

// Publishing the current version makes check resolve with null rather than an error.
TEST_F(UpdaterFacility, NoNewerReleaseResolvesNull) {
  server_.publish("1.7.2");
  auto checked = call("plugin:updater|check", Json::object());
  ASSERT_TRUE(pumpUntil([&] { return checked->settled(); }));
  EXPECT_EQ(checked->value, Json(nullptr)) << checked->error.value_or("");
}

TEST_F(UpdaterFacility, VerifiedUpdateStartsTheInstallerAndEndsTheHost) {
  server_.publish("1.7.3");
  const Json update = checkFound();
  EXPECT_EQ(update["version"], "1.7.3");
  EXPECT_EQ(update["currentVersion"], "1.7.2");

  // Progress events go to channel 9, and they appear in shell_.channelMessages tagged with that
  // id.
  auto installing = call("plugin:updater|download_and_install", {{"rid", update["rid"]}, {"onEvent", {{"__channel", 9}}}});
  // The test waits for an exit, not a reply: a successful install ends the host with status 0 and
  // leaves the call unanswered.
  ASSERT_TRUE(pumpUntil([&] { return !shell_.exits.empty(); })) << installing->error.value_or("");
  EXPECT_EQ(shell_.exits, std::vector<int>{0});
  EXPECT_FALSE(installing->settled());
  // The marker is written by the launched installer and records the arguments it got.
  ASSERT_TRUE(updater::test::waitForFile(server_.marker()));
  EXPECT_EQ(updater::test::readFile(server_.marker()), "--update\n");
  ASSERT_GE(shell_.channelMessages.size(), 2u);
  EXPECT_EQ(shell_.channelMessages.front(), std::make_pair(std::uint64_t{9}, Json{{"event", "Started"},
                                                                                  {"data", {{"contentLength", server_.installer().size()}}}}));
  EXPECT_EQ(shell_.channelMessages.back().second["event"], "Finished");
}

TEST_F(UpdaterFacility, RefusedInstallerRejectsAndTheHostKeepsRunning) {
  server_.publish("1.7.3");
  // Flips one bit of byte 10 of the served installer. The manifest is unchanged, so check still
  // succeeds and only the signature check fails.
  server_.served[10] ^= 0x20;
  const Json update = checkFound();
  auto first = call("plugin:updater|download_and_install", {{"rid", update["rid"]}});
  ASSERT_TRUE(pumpUntil([&] { return first->settled(); }));
  ASSERT_TRUE(first->error);
  EXPECT_NE(first->error->find("does not match"), std::string::npos) << *first->error;
  EXPECT_TRUE(shell_.exits.empty());
  EXPECT_FALSE(std::filesystem::exists(server_.marker()));

  // Nothing stays blocked: once the server is mended the same update installs.
  server_.served = server_.installer();
  // The same rid works again, so a refused download leaves the update open in the resource table.
  auto second = call("plugin:updater|download_and_install", {{"rid", update["rid"]}});
  ASSERT_TRUE(pumpUntil([&] { return !shell_.exits.empty(); })) << second->error.value_or("");
  EXPECT_TRUE(updater::test::waitForFile(server_.marker()));
}

TEST_F(UpdaterFacility, OnlyOpenUpdatesCanBeInstalled) {
  server_.publish("1.7.3");
  const Json update = checkFound();
  const auto rid = update["rid"].get<std::uint64_t>();
  const struct {
    const char* name;
    Json args;
    const char* rejection;
  } cases[] = {
      {"unknown rid", {{"rid", rid + 100}}, "no update with resource id"},
      {"rid missing", Json::object(), "'rid'"},
      {"bad channel", {{"rid", rid}, {"onEvent", 5}}, "'onEvent'"},
      {"bad headers", {{"rid", rid}, {"headers", {{"X", 1}}}}, "'headers'"},
  };
  // Each rejection arrives synchronously, so the outcome is checked without pumping the main loop.
  for (const auto& c : cases) {
    auto outcome = call("plugin:updater|download_and_install", c.args);
    ASSERT_TRUE(outcome->error) << c.name;
    EXPECT_NE(outcome->error->find(c.rejection), std::string::npos) << c.name << ": " << *outcome->error;
  }
  // Closing through the resources facility removes the update, so that rid is unknown afterwards.
  ASSERT_TRUE(call("plugin:resources|close", {{"rid", rid}})->value);
  auto closed = call("plugin:updater|download_and_install", {{"rid", rid}});
  ASSERT_TRUE(closed->error);
  EXPECT_NE(closed->error->find("no update with resource id"), std::string::npos);
  EXPECT_TRUE(shell_.exits.empty());
}

// Uses its own shell, resources and router so that the fixture's registration keeps its working
// endpoint. Port 1 on loopback is expected to refuse the connection.
TEST_F(UpdaterFacility, UnreachableServerRejectsTheCheck) {
  testing::FakeShell shell;
  facilities::ResourceTable resources;
  bridge::CommandRouter router{mainWindowCapabilities()};
  facilities::registerUpdater(router, shell, resources,
                              {.endpoint = "http://127.0.0.1:1/latest.json", .publicKey = server_.publicKey(), .currentVersion = "1.7.2"});
  auto outcome = std::make_shared<Outcome>();
  router.dispatch({"plugin:updater|check", Json::object()},
                  bridge::Reply([outcome](const Json& v) { outcome->value = v; },
                                [outcome](const std::string& e) { outcome->error = e; }));
  ASSERT_TRUE(pumpUntil([&] { return outcome->settled(); }));
  ASSERT_TRUE(outcome->error);
  EXPECT_NE(outcome->error->find("failed"), std::string::npos) << *outcome->error;
}

}  // namespace
}  // namespace vireo
