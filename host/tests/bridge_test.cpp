/*
 * Drives the command router exactly as the page would, with the main window's capabilities and all
 * facilities registered against a fake shell. Each call captures whichever of resolve or reject
 * fired. The cases cover argument validation, the capability allow-list, resource lifetime and the
 * parsing of raw bridge messages. Later tests check one-time settlement and exception handling
 * directly on Reply and CommandRouter.
 */
#include <gtest/gtest.h>

#include <optional>

#include "bridge/command_router.hpp"
#include "facilities/facilities.hpp"
#include "facilities/resources.hpp"
#include "fake_shell.hpp"
#include "lib/app_config.hpp"
#include "lib/startup.hpp"

namespace vireo::bridge {
namespace {

// Holds at most one of the two outcomes once a call settles. Both stay empty if the handler never
// replies.
struct Outcome {
  std::optional<Json> value;
  std::optional<std::string> error;
};

class BridgeTest : public ::testing::Test {
 protected:
  // Members are built in declaration order (shell, resources, router), so registration in the body
  // sees all three ready.
  BridgeTest() : router(mainWindowCapabilities()) { registerFacilities(router, shell, resources, appConfig()); }

  Outcome call(const std::string& command, const Json& args = Json::object()) {
    Outcome outcome;
    // The outcome is read right after dispatch, so these tests rely on the handlers replying
    // synchronously.
    router.dispatch({command, args}, Reply([&](const Json& v) { outcome.value = v; }, [&](const std::string& e) { outcome.error = e; }));
    return outcome;
  }

  testing::FakeShell shell;
  facilities::ResourceTable resources;
  CommandRouter router;
};

// For rejections, the test only checks that the message contains a fragment, so the exact wording
// can change. An empty fragment always matches.
TEST_F(BridgeTest, CommandsSettleAsTheirFacilityDecides) {
  const struct {
    const char* command;
    Json args;
    std::optional<Json> resolves;  // nullopt: the call rejects
    const char* rejectionMentions;
  } cases[] = {
      {"plugin:opener|open_url", {{"url", "https://example.com/page?q=1"}}, Json(nullptr), ""},
      {"plugin:opener|open_url", {{"url", "MAILTO:pilot@example.com"}}, Json(nullptr), ""},
      {"plugin:opener|open_url", {{"url", "tel:+861012345"}}, Json(nullptr), ""},
      {"plugin:opener|open_url", {{"url", "ftp://example.com/file"}}, std::nullopt, "not allowed"},
      {"plugin:opener|open_url", {{"url", "file:///etc/passwd"}}, std::nullopt, "not allowed"},
      {"plugin:opener|open_url", {{"url", "javascript:alert(1)"}}, std::nullopt, "not allowed"},
      {"plugin:opener|open_url", {{"url", "https://exa mple.com/"}}, std::nullopt, "not allowed"},
      {"plugin:opener|open_url", Json::object(), std::nullopt, "'url'"},
      {"plugin:opener|open_url", {{"url", 5}}, std::nullopt, "'url'"},
      {"plugin:opener|open_url", {{"url", "https://example.com"}, {"with", "firefox"}}, std::nullopt, "named program"},
      {"plugin:app|register_listener", {{"event", "back-button"}, {"handler", {{"__channel", 7}}}}, Json(7), ""},
      {"plugin:app|register_listener", {{"event", "back-button"}, {"handler", 7}}, std::nullopt, "'handler'"},
      {"plugin:app|register_listener", {{"handler", {{"__channel", 7}}}}, std::nullopt, "'event'"},
      {"plugin:app|remove_listener", {{"event", "back-button"}, {"channelId", 7}}, Json(nullptr), ""},
      {"plugin:app|remove_listener", {{"event", "back-button"}}, std::nullopt, "'channelId'"},
      {"plugin:resources|close", {{"rid", 4}}, std::nullopt, "no open resource"},
      {"plugin:updater|download_and_install", {{"rid", 1}, {"onEvent", {{"__channel", 3}}}}, std::nullopt, "no update"},
      // Outside the capability set, including names the page might try.
      {"plugin:fs|read_text_file", {{"path", "/etc/passwd"}}, std::nullopt, "not allowed"},
      {"plugin:shell|execute", {{"program", "sh"}}, std::nullopt, "not allowed"},
      {"plugin:app|registerListener", {{"event", "back-button"}}, std::nullopt, "not allowed"},
      {"plugin:opener|open_path", {{"path", "/"}}, std::nullopt, "not allowed"},
      {"", Json::object(), std::nullopt, "not allowed"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = call(c.command, c.args);
    const std::string label = std::string(c.command) + " " + c.args.dump();
    if (c.resolves) {
      EXPECT_FALSE(outcome.error) << label << ": " << outcome.error.value_or("");
      EXPECT_EQ(outcome.value, c.resolves) << label;
    } else {
      EXPECT_FALSE(outcome.value) << label;
      ASSERT_TRUE(outcome.error) << label;
      EXPECT_NE(outcome.error->find(c.rejectionMentions), std::string::npos) << label << ": " << *outcome.error;
    }
  }
  // Only the accepted URLs reached the shell, in call order. The https URL with a "with" program
  // was refused before opening.
  EXPECT_EQ(shell.opened, (std::vector<std::string>{"https://example.com/page?q=1", "MAILTO:pilot@example.com", "tel:+861012345"}));
}

TEST_F(BridgeTest, OpenerFailureRejectsWithTheReason) {
  shell.openFailure = "no default browser";
  const Outcome outcome = call("plugin:opener|open_url", {{"url", "https://example.com"}});
  ASSERT_TRUE(outcome.error);
  EXPECT_NE(outcome.error->find("no default browser"), std::string::npos);
}

// A missing code exits with 0, a string code is refused, and a code too large for int is refused
// rather than truncated.
TEST_F(BridgeTest, ProcessFacilityEndsOrRestartsTheHost) {
  EXPECT_TRUE(call("plugin:process|exit", {{"code", 3}}).value);
  EXPECT_TRUE(call("plugin:process|exit").value);
  EXPECT_TRUE(call("plugin:process|exit", {{"code", "3"}}).error);
  EXPECT_TRUE(call("plugin:process|exit", {{"code", 1LL << 40}}).error);
  EXPECT_EQ(shell.exits, (std::vector<int>{3, 0}));
  EXPECT_TRUE(call("plugin:process|restart").value);
  EXPECT_EQ(shell.restarts, 1);
}

// Closing the same id a second time is an error, and resetPage drops the resources the page had
// left open.
TEST_F(BridgeTest, ResourcesCloseOnceAndAreForgottenWithThePage) {
  const std::uint64_t first = resources.add(std::make_shared<int>(1));
  const std::uint64_t second = resources.add(std::make_shared<int>(2));
  EXPECT_NE(first, second);
  EXPECT_TRUE(call("plugin:resources|close", {{"rid", first}}).value);
  EXPECT_TRUE(call("plugin:resources|close", {{"rid", first}}).error);
  router.resetPage();
  EXPECT_FALSE(resources.get(second));
}

// The token must match exactly, including case and length. The args field may be absent or null,
// which becomes an empty object, but any other non-object is refused. Every refusal also fills the
// error text.
TEST(BridgeMessage, ParsesOnlyWellFormedCallsCarryingThePageToken) {
  const std::string token = "0123456789abcdef";
  const struct {
    std::string message;
    bool accepted;
  } cases[] = {
      {R"({"token":"0123456789abcdef","command":"plugin:app|remove_listener","args":{"event":"e","channelId":1}})", true},
      {R"({"token":"0123456789abcdef","command":"plugin:updater|check"})", true},
      {R"({"token":"0123456789abcdef","command":"plugin:updater|check","args":null})", true},
      {R"({"token":"0123456789abcdeF","command":"plugin:updater|check"})", false},
      {R"({"token":"0123456789abcde","command":"plugin:updater|check"})", false},
      {R"({"command":"plugin:updater|check"})", false},
      {R"({"token":"0123456789abcdef","command":"plugin:updater|check","args":[1,2]})", false},
      {R"({"token":"0123456789abcdef","command":""})", false},
      {R"({"token":"0123456789abcdef","command":42})", false},
      {R"(["plugin:updater|check"])", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto call = parseInvocation(c.message, token, error);
    EXPECT_EQ(call.has_value(), c.accepted) << c.message;
    if (call) {
      EXPECT_TRUE(call->args.is_object()) << c.message;
    } else {
      EXPECT_FALSE(error.empty()) << c.message;
    }
  }
}

// A channel argument is exactly an object with a single non-negative integer "__channel". Extra
// keys or other types are not channels.
TEST(BridgeMessage, ChannelArgumentsAreRecognised) {
  EXPECT_EQ(channelIdOf(Json::parse(R"({"__channel":12})")), 12u);
  for (const char* text : {R"({"__channel":-1})", R"({"__channel":"12"})", R"({"__channel":1,"x":2})", "12", "null", "{}"})
    EXPECT_FALSE(channelIdOf(Json::parse(text))) << text;
}

// The first settlement wins. Later resolve or reject calls are ignored rather than delivered.
TEST(BridgeMessage, ReplySettlesOnce) {
  int resolved = 0;
  int rejected = 0;
  const Reply reply([&](const Json&) { ++resolved; }, [&](const std::string&) { ++rejected; });
  reply.resolve(1);
  reply.reject("late");
  reply.resolve(2);
  EXPECT_EQ(resolved, 1);
  EXPECT_EQ(rejected, 0);
  EXPECT_TRUE(reply.settled());
}

TEST(BridgeMessage, HandlerExceptionRejectsTheCall) {
  // The command must be in a permission set before dispatch will reach its handler.
  CommandRouter router(CapabilitySet(std::vector<PermissionSet>{PermissionSet{"test", {"plugin:test|boom"}}}));
  router.add("plugin:test|boom", [](const Json&, const Reply&) { throw std::runtime_error("exploded"); });
  std::string error;
  router.dispatch({"plugin:test|boom", Json::object()}, Reply([](const Json&) {}, [&](const std::string& e) { error = e; }));
  EXPECT_NE(error.find("exploded"), std::string::npos);
}

}  // namespace
}  // namespace vireo::bridge
