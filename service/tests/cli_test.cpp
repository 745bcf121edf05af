// The command-line tool: failures end with a non-zero status and one line.
#include <gtest/gtest.h>

#include "service_fixture.hpp"
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vireo/crypto/payload_cipher.hpp>

#include "auth.hpp"

// Declared so that posix_spawn below can hand the test's own environment to the child unchanged.
extern char** environ;

namespace {

using vireo::service::testing::CliRun;
// Forwards the argument string and the input text to runCli. The "user add" rows use the input to
// supply the password, and an empty input is what makes the "empty password" row fail.
CliRun run(const std::string& arguments, const std::string& input = "") {
  return vireo::service::testing::runCli(arguments, input);
}

TEST(CliTest, FailuresExitNonZeroWithAReason) {
  // mkdtemp rewrites the trailing XXXXXX in place, so pattern then holds the created directory's
  // path; a null return means no directory was made.
  char pattern[] = "/tmp/vireo-cli-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  // The leading space lets this suffix be appended straight onto an argument string, giving each
  // row that needs storage its own data directory.
  const std::string data = std::string(" --data-dir ") + pattern;
  // Rows refused from the arguments alone (unknown command, port out of range, unknown option)
  // expect status 2. Rows that parse but fail while running (missing files, empty password,
  // missing secrets) expect status 1.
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
  // Each row checks both the exit status and that the one-line output contains the reason text.
  // The whole output is printed when either check fails.
  for (const auto& c : cases) {
    const CliRun result = run(c.arguments, c.input);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << c.name << ": " << result.output;
  }
  // This must run after the table, in the same data directory. The first add with a password
  // succeeds, and a second add under the same name must then fail with status 1 and "already
  // exists".
  EXPECT_EQ(run("user add pilot" + data, "pa55word\n").status, 0);
  const CliRun duplicate = run("user add pilot" + data, "other\n");
  EXPECT_EQ(duplicate.status, 1);
  EXPECT_NE(duplicate.output.find("already exists"), std::string::npos);
  // Removes the temporary directory together with whatever the tool wrote into it.
  std::filesystem::remove_all(pattern);
}

// A signal while the service is still starting (here: setting up a very large simulated
// network) ends it before it listens, with status 0.
TEST(CliTest, SignalDuringStartUpStopsTheService) {
  char pattern[] = "/tmp/vireo-start-XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::filesystem::path dir = pattern;
  std::filesystem::create_directories(dir / "data");
  // Copying an already imported database lets "serve" start without running an import first.
  std::filesystem::copy_file(vireo::service::testing::importedTemplateDatabase(), dir / "data" / "vireo.sqlite");
  // Only the private half of the freshly generated pair is written, for --payload-key-file;
  // libsodium's randombytes_buf supplies the key bytes.
  const auto keys = vireo::crypto::generateKeyPair([](std::span<std::uint8_t> out) { randombytes_buf(out.data(), out.size()); });
  std::ofstream(dir / "payload.key") << keys.privateKeyBase64;
  std::ofstream(dir / "jwt.key") << vireo::service::randomToken(32);
  std::ofstream(dir / "beta-api-key") << "start-test-client";
  std::ofstream(dir / "demo-password") << "start test password";

  const std::string d = dir.string();
  // Port 0 avoids clashing with other tests. The 100000 traffic pilots make the simulated network
  // set-up long enough for the signal to land while it is still running.
  std::vector<std::string> args = {VIREO_SERVICE_BIN, "serve", "--port", "0", "--data-dir", d + "/data", "--web-root", d,
                                   "--payload-key-file", d + "/payload.key", "--jwt-key-file", d + "/jwt.key",
                                   "--beta-api-key-file", d + "/beta-api-key", "--demo-password-file", d + "/demo-password",
                                   "--demo-region", std::string(VIREO_SOURCE_DIR) + "/service/data/demo-region.json",
                                   "--traffic-pilots", "100000"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // out[0] is the read end kept by the test; out[1] becomes the child's stdout and stderr.
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // The child closes its copy of the read end, so only the parent holds it.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that fgets reaches end of file once the child exits.
  // Without this, the draining loop would block forever.
  close(out[1]);

  FILE* output = fdopen(out[0], "r");
  std::string log;
  std::array<char, 4096> line{};
  bool starting = false;
  // Reads line by line until the start-up message has appeared in the accumulated log, then stops
  // so the signal can be sent at that point.
  while (!starting && fgets(line.data(), line.size(), output)) {
    log += line.data();
    starting = log.find("starting the simulated network") != std::string::npos;
  }
  // SIGTERM is sent only once start-up has been seen. Either way, the following loop drains the
  // pipe until the child's exit closes it.
  if (starting) kill(pid, SIGTERM);
  while (fgets(line.data(), line.size(), output)) log += line.data();
  fclose(output);
  int status = 0;
  // The child is reaped before any assertion can end the test, so no process is left behind when
  // the start-up message never appears.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(starting) << log;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
  EXPECT_NE(log.find("stopped while starting"), std::string::npos) << log;
  // The absence of "listening" shows the signal stopped the service before it began accepting
  // connections.
  EXPECT_EQ(log.find("listening"), std::string::npos) << log;
  std::filesystem::remove_all(dir);
}

}  // namespace
