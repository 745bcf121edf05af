/*
 * Checks host startup: the context thread's stack and name, a successful run through the fake
 * shell, and the exit code and message for each fatal failure. runHost writes failures to the
 * given stream, which each test captures to check.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <sstream>
#include <stdexcept>

#include "fake_shell.hpp"
#include "fixture_store.hpp"
#include "lib/startup.hpp"
#include "store_pack.hpp"

namespace vireo {
namespace {

TEST(Startup, ContextThreadHasAnEightMebibyteStackAndItsName) {
  std::size_t stack = 0;
  char name[16] = {};
  // The assertions run inside the context thread, and the outer assert checks that the thread ran.
  ASSERT_TRUE(runOnContextThread([&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    // Linux thread names hold 16 bytes including the terminator, so a larger buffer is
    // unnecessary.
    pthread_getname_np(pthread_self(), name, sizeof name);
  }));
  // GE rather than EQ, because the system may round the requested stack size up.
  EXPECT_GE(stack, kContextThreadStack);
  EXPECT_STREQ(name, "vireo-context");
}

TEST(Startup, RunsTheShellWithTheBuiltContext) {
  testing::FakeShell shell;
  shell.onRun = [](const AppContext& context, bridge::CommandRouter& router) {
    EXPECT_TRUE(context.assets.find("/index.html"));
    EXPECT_TRUE(router.capabilities().allows("plugin:opener|open_url"));
    return 0;
  };
  std::ostringstream err;
  EXPECT_EQ(runHost(testing::fixtureStoreBytes(), shell, err), 0);
  EXPECT_EQ(shell.runs, 1);
  EXPECT_EQ(err.str(), "");
}

// When the context fails, the shell never runs (runs stays 0). When the shell's run throws, it has
// been entered exactly once.
TEST(Startup, FatalFailuresExitWith101AndSayWhy) {
  const auto withoutMainPage = store::packStore({{"/developer.html", testing::bytesOf("<p>dev</p>")}}, 0);
  // 100 identical bytes, which are not a valid store.
  const std::vector<std::byte> garbage(100, std::byte{7});
  const struct {
    const char* name;
    std::span<const std::byte> store;
    bool runFails;
    const char* message;
    int expectedRuns;
  } cases[] = {
      {"corrupt store", garbage, false, "context failed during creation", 0},
      {"store without index.html", withoutMainPage, false, "context failed during creation", 0},
      {"shell cannot run", testing::fixtureStoreBytes(), true, "failed to run", 1},
  };
  for (const auto& c : cases) {
    testing::FakeShell shell;
    if (c.runFails) shell.onRun = [](const AppContext&, bridge::CommandRouter&) -> int { throw std::runtime_error("cannot open a display"); };
    std::ostringstream err;
    EXPECT_EQ(runHost(c.store, shell, err), kExitFatal) << c.name;
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
    EXPECT_EQ(shell.runs, c.expectedRuns) << c.name;
  }
}

}  // namespace
}  // namespace vireo
