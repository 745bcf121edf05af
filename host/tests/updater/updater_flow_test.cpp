// The whole check → download → verify → install flow against a loopback
// HTTP server, with installers signed by the real minisign program.
#include <thread>

#include <httplib.h>

#include <gtest/gtest.h>

#include "error.hpp"
#include "http_fetch.hpp"
#include "installer_launch.hpp"
#include "release_server.hpp"
#include "test_support.hpp"
#include "updater.hpp"

namespace vireo::updater {
namespace {

using test::TempDir;

// Returns the UpdaterError message. Other exceptions propagate, and a missing exception records a
// failure and returns "", which fails the callers' find checks as well.
std::string expectError(const std::function<void()>& f) {
  try {
    f();
  } catch (const UpdaterError& e) {
    return e.what();
  }
  ADD_FAILURE() << "expected an UpdaterError";
  return {};
}

class UpdateFlow : public testing::Test {
 public:
  // Builds a new Updater on each call, so every check reads the manifest as currently published.
  Updater updater() {
    UpdaterSettings s;
    s.endpoint = server_.endpoint();
    s.publicKey = server_.publicKey();
    s.currentVersion = "1.7.2";
    return Updater(s);
  }

  test::ReleaseServer server_;
};

TEST_F(UpdateFlow, NewerReleaseIsDescribed) {
  server_.publish("1.7.3");
  Updater u = updater();
  const auto release = u.check();
  ASSERT_TRUE(release);
  // The second argument is echoed back as rid.
  nlohmann::json d = u.describe(*release, 5);
  EXPECT_EQ(d["rid"], 5);
  EXPECT_EQ(d["currentVersion"], "1.7.2");
  EXPECT_EQ(d["version"], "1.7.3");
  EXPECT_EQ(d["date"], "2026-12-15T08:00:00Z");
  EXPECT_EQ(d["body"], "Faster charts");
  EXPECT_EQ(d["rawJson"], nlohmann::json::parse(server_.manifest));
}

TEST_F(UpdateFlow, SameOrOlderReleaseIsNoUpdate) {
  // 1.7.2-rc.1 is a pre-release of the current version, so it ranks below 1.7.2 and is also no
  // update.
  for (const char* version : {"1.7.2", "1.7.1", "1.7.2-rc.1"}) {
    server_.publish(version);
    EXPECT_FALSE(updater().check()) << version;
  }
}

TEST_F(UpdateFlow, VerifiedInstallerIsStartedWithUpdateArgumentsAndTheHostEnds) {
  server_.publish("1.7.3");
  Updater u = updater();
  const auto release = u.check();
  ASSERT_TRUE(release);
  std::vector<nlohmann::json> events;
  const auto verified = u.downloadVerified(*release, [&](const nlohmann::json& e) { events.push_back(e); });
  EXPECT_EQ(verified.size(), server_.installer().size());
  // install starts the installer; the test then waits on its marker file.
  u.install(*release, verified);

  ASSERT_TRUE(test::waitForFile(server_.marker())) << "the installer did not run";
  EXPECT_EQ(test::readFile(server_.marker()), "--update\n");

  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.front()["data"]["contentLength"], server_.installer().size());
  EXPECT_EQ(events.back()["event"], "Finished");
  // The Progress events lie strictly between Started and Finished, and their chunkLength values
  // must add up to the installer size.
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, server_.installer().size());
}

TEST_F(UpdateFlow, FailuresInstallNothingAndKeepTheHostRunning) {
  struct Case {
    const char* name;
    std::function<void(UpdateFlow&)> arrange;
    const char* messagePart;
  };
  const Case cases[] = {
      {"tampered installer", [](UpdateFlow& f) { f.server_.served[f.server_.served.size() - 2] = '!'; }, "does not match"},
      {"missing installer", [](UpdateFlow& f) { f.server_.publish("1.7.3", "/download/nothing.run"); },
       "Download request failed with status: 404"},
      {"plain http off loopback",
       [](UpdateFlow& f) {
         // Only the download URL changes, so check still passes and the refusal comes from
         // downloadVerified.
         auto m = nlohmann::json::parse(f.server_.manifest);
         m["platforms"]["linux-x86_64"]["url"] = "http://updates.example.com/vireo.run";
         f.server_.manifest = m.dump();
       },
       "insecure address refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restoring the served bytes and the manifest first keeps one case's change from leaking into
    // the next.
    server_.served = server_.installer();
    server_.publish("1.7.3");
    c.arrange(*this);
    Updater u = updater();
    const auto release = u.check();
    ASSERT_TRUE(release);
    // A null progress callback must be accepted.
    const std::string message = expectError([&] { u.downloadVerified(*release, nullptr); });
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(server_.marker()));
  }
}

TEST_F(UpdateFlow, CheckFailuresAreReported) {
  server_.publish("1.7.3");
  // The manifest request now answers 503, and the status should appear in the error.
  server_.manifestStatus = 503;
  EXPECT_NE(expectError([&] { updater().check(); }).find("status: 503"), std::string::npos);

  UpdaterSettings closed;
  closed.endpoint = "http://127.0.0.1:1/latest.json";
  closed.currentVersion = "1.7.2";
  EXPECT_NE(expectError([&] { Updater(closed).check(); }).find("failed"), std::string::npos);
}

TEST(InsecureAddress, PlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The whole 127/8 range counts as loopback, "127.0.0.1.example.com" is an ordinary host name,
  // and ftp or file schemes are refused whatever the host.
  for (const Case& c : {Case{"https://updates.example.com/latest.json", true}, Case{"http://127.0.0.1:6590/x", true},
                        Case{"http://localhost:8080/x", true}, Case{"http://[::1]:8080/x", true},
                        Case{"http://127.9.9.9/x", true}, Case{"http://updates.example.com/x", false},
                        Case{"http://127.0.0.1.example.com/x", false}, Case{"ftp://127.0.0.1/x", false},
                        Case{"file:///etc/passwd", false}, Case{"not a url", false}})
    EXPECT_EQ(!rejectInsecureUrl(c.url).has_value(), c.allowed) << c.url;
}

// A freshly made self-signed certificate is not trusted, so the check must fail with a certificate
// error before the manifest is read.
TEST(Tls, UntrustedCertificateIsRefused) {
  TempDir dir;
  const auto cert = dir.path() / "cert.pem", key = dir.path() / "key.pem";
  test::run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-days", "1",
             "-keyout", key.string(), "-out", cert.string()});
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Get("/latest.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"version":"9.9.9","url":"https://localhost/x","signature":"x"})", "application/json");
  });
  // Binding to any port avoids clashes; listen runs on its own thread and is stopped and joined at
  // the end.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });

  UpdaterSettings s;
  s.endpoint = "https://localhost:" + std::to_string(port) + "/latest.json";
  s.currentVersion = "1.7.2";
  const std::string message = expectError([&] { Updater(s).check(); });
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;
  server.stop();
  t.join();
}

TEST(InstallerFileName, KeepsOnlySafeCharacters) {
  // Query and fragment are dropped and the last path segment is kept.
  EXPECT_EQ(installerFileName("https://h/rel/vireo-1.7.3.run?sig=1#x", "f"), "vireo-1.7.3.run");
  // A ".." segment and an empty last segment both fall back to the given default.
  EXPECT_EQ(installerFileName("https://h/a/..", "f"), "f");
  EXPECT_EQ(installerFileName("https://h/dl/", "f"), "f");
  // Percent escapes are not decoded. '%', ' ', '$', '(' and ')' each become '_', while letters,
  // digits and dots are kept.
  EXPECT_EQ(installerFileName("https://h/a%2F..%2Fb $(x)", "f"), "a_2F.._2Fb___x_");
}

}  // namespace
}  // namespace vireo::updater
