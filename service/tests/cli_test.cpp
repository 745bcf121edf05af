// The command-line tool: failures end with a non-zero status and one line.
#include <gtest/gtest.h>

#include "service_fixture.hpp"
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using vireo::service::testing::CliRun;
CliRun run(const std::string& arguments, const std::string& input = "") {
  return vireo::service::testing::runCli(arguments, input);
}

TEST(CliTest, FailuresExitNonZeroWithAReason) {
  char pattern[] = "/tmp/vireo-cli-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string data = std::string(" --data-dir ") + pattern;
  const struct {
    const char* name;
    std::string arguments;
    std::string input;
    int status;
    const char* reason;
  } cases[] = {
      {"unknown command", "launch", "", 2, "unknown command launch"},
      {"bad port", "serve --port 70000", "", 2, "port must be an integer"},
      {"unknown option", "serve --colour red", "", 2, "unknown option --colour"},
      {"missing airport list", "import --airports-json /nonexistent.json --ourairports /nonexistent" + data, "", 1, "not found"},
      {"empty password", "user add pilot" + data, "", 1, "password"},
      {"missing secrets", "serve --port 0 --jwt-key-file /nonexistent --demo-region /nonexistent" + data, "", 1, "missing"},
  };
  for (const auto& c : cases) {
    const CliRun result = run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << c.name << ": " << result.output;
  }
  EXPECT_EQ(run("user add pilot" + data, "pa55word\n").status, 0);
  const CliRun duplicate = run("user add pilot" + data, "other\n");
  EXPECT_EQ(duplicate.status, 1);
  EXPECT_NE(duplicate.output.find("already exists"), std::string::npos);
  std::filesystem::remove_all(pattern);
}

}  // namespace
