// The whole check → download → verify → install flow against a loopback
// HTTP server, with installers signed by the real minisign program.
#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>

#include <gtest/gtest.h>

#include "error.hpp"
#include "http_fetch.hpp"
#include "installer_launch.hpp"
#include "test_support.hpp"
#include "updater.hpp"

namespace vireo::updater {
namespace {

using test::TempDir;

// Polls for a file the detached installer writes; the deadline only bounds a hang.
bool waitForFile(const std::filesystem::path& path) {
  for (int i = 0; i < 200; ++i) {
    if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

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
  void SetUp() override {
    key_ = test::generateKeyPair(dir_.path(), "release");
    marker_ = dir_.path() / "installer-ran.txt";
    // The installer records its arguments, so the test can see that it ran and how.
    installer_ = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker_.string() + "'\n" + std::string(200000, '#') + "\n";
    test::writeFile(dir_.path() / "vireo.run", installer_);
    signature_ = test::signFile(key_, dir_.path() / "vireo.run", "timestamp:1765800000\tfile:vireo.run\tversion:1.7.3");
    served_ = installer_;

    server_.Get("/efb/vireo-update/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      res.status = manifestStatus_;
      res.set_content(manifest_, "application/json");
    });
    server_.Get("/download/vireo.run", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(served_, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void publish(const std::string& version, const std::string& path = "/download/vireo.run") {
    manifest_ = nlohmann::json{{"version", version},
                               {"notes", "Faster charts"},
                               {"pub_date", "2026-12-15T08:00:00Z"},
                               {"platforms",
                                {{"linux-x86_64", {{"url", base() + path}, {"signature", signature_}}},
                                 {"windows-x86_64-nsis", {{"url", "https://example.invalid/x.exe"}, {"signature", "x"}}}}}}
                    .dump();
  }

  Updater updater() {
    UpdaterSettings s;
    s.endpoint = base() + "/efb/vireo-update/latest.json";
    s.publicKey = key_.publicKeySetting();
    s.currentVersion = "1.7.2";
    return Updater(s, [this] { ++hostEnded_; });
  }

  TempDir dir_;
  test::MinisignKeyPair key_;
  std::filesystem::path marker_;
  std::string installer_, signature_, served_, manifest_;
  int manifestStatus_ = 200;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<int> hostEnded_{0};
};

TEST_F(UpdateFlow, NewerReleaseIsDescribed) {
  publish("1.7.3");
  Updater u = updater();
  nlohmann::json d = u.check();
  ASSERT_TRUE(d.is_object()) << d;
  EXPECT_TRUE(d["rid"].is_number_integer());
  EXPECT_EQ(d["currentVersion"], "1.7.2");
  EXPECT_EQ(d["version"], "1.7.3");
  EXPECT_EQ(d["date"], "2026-12-15T08:00:00Z");
  EXPECT_EQ(d["body"], "Faster charts");
  EXPECT_EQ(d["rawJson"], nlohmann::json::parse(manifest_));
}

TEST_F(UpdateFlow, SameOrOlderReleaseIsNoUpdate) {
  for (const char* version : {"1.7.2", "1.7.1", "1.7.2-rc.1"}) {
    publish(version);
    EXPECT_TRUE(updater().check().is_null()) << version;
  }
}

TEST_F(UpdateFlow, VerifiedInstallerIsStartedWithUpdateArgumentsAndTheHostEnds) {
  publish("1.7.3");
  Updater u = updater();
  const auto rid = u.check()["rid"].get<std::int64_t>();
  std::vector<nlohmann::json> events;
  u.downloadAndInstall(rid, [&](const nlohmann::json& e) { events.push_back(e); });

  EXPECT_EQ(hostEnded_, 1);
  ASSERT_TRUE(waitForFile(marker_)) << "the installer did not run";
  EXPECT_EQ(test::readFile(marker_), "--update\n");

  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()["event"], "Started");
  EXPECT_EQ(events.front()["data"]["contentLength"], installer_.size());
  EXPECT_EQ(events.back()["event"], "Finished");
  std::size_t received = 0;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i]["event"], "Progress");
    received += events[i]["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, installer_.size());
}

TEST_F(UpdateFlow, FailuresInstallNothingAndKeepTheHostRunning) {
  struct Case {
    const char* name;
    std::function<void(UpdateFlow&)> arrange;
    const char* messagePart;
  };
  const Case cases[] = {
      {"tampered installer", [](UpdateFlow& f) { f.served_[f.served_.size() - 2] = '!'; }, "does not match"},
      {"missing installer", [](UpdateFlow& f) { f.publish("1.7.3", "/download/nothing.run"); },
       "Download request failed with status: 404"},
      {"plain http off loopback",
       [](UpdateFlow& f) {
         auto m = nlohmann::json::parse(f.manifest_);
         m["platforms"]["linux-x86_64"]["url"] = "http://updates.example.com/vireo.run";
         f.manifest_ = m.dump();
       },
       "insecure address refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    served_ = installer_;
    publish("1.7.3");
    c.arrange(*this);
    Updater u = updater();
    const auto rid = u.check()["rid"].get<std::int64_t>();
    const std::string message = expectError([&] { u.downloadAndInstall(rid, nullptr); });
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_EQ(hostEnded_, 0);
    EXPECT_FALSE(std::filesystem::exists(marker_));
  }
}

TEST_F(UpdateFlow, CheckFailuresAreReported) {
  publish("1.7.3");
  manifestStatus_ = 503;
  EXPECT_NE(expectError([&] { updater().check(); }).find("status: 503"), std::string::npos);

  Updater u = updater();
  EXPECT_NE(expectError([&] { u.downloadAndInstall(42, nullptr); }).find("no update with resource id 42"),
            std::string::npos);

  UpdaterSettings closed;
  closed.endpoint = "http://127.0.0.1:1/latest.json";
  closed.currentVersion = "1.7.2";
  EXPECT_NE(expectError([&] { Updater(closed, nullptr).check(); }).find("failed"), std::string::npos);
}

TEST(InsecureAddress, PlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : {Case{"https://updates.example.com/latest.json", true}, Case{"http://127.0.0.1:6590/x", true},
                        Case{"http://localhost:8080/x", true}, Case{"http://[::1]:8080/x", true},
                        Case{"http://127.9.9.9/x", true}, Case{"http://updates.example.com/x", false},
                        Case{"http://127.0.0.1.example.com/x", false}, Case{"ftp://127.0.0.1/x", false},
                        Case{"file:///etc/passwd", false}, Case{"not a url", false}})
    EXPECT_EQ(!rejectInsecureUrl(c.url).has_value(), c.allowed) << c.url;
}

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
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });

  UpdaterSettings s;
  s.endpoint = "https://localhost:" + std::to_string(port) + "/latest.json";
  s.currentVersion = "1.7.2";
  const std::string message = expectError([&] { Updater(s, nullptr).check(); });
  EXPECT_NE(message.find("certificate"), std::string::npos) << message;
  server.stop();
  t.join();
}

TEST(InstallerFileName, KeepsOnlySafeCharacters) {
  EXPECT_EQ(installerFileName("https://h/rel/vireo-1.7.3.run?sig=1#x", "f"), "vireo-1.7.3.run");
  EXPECT_EQ(installerFileName("https://h/a/..", "f"), "f");
  EXPECT_EQ(installerFileName("https://h/dl/", "f"), "f");
  EXPECT_EQ(installerFileName("https://h/a%2F..%2Fb $(x)", "f"), "a_2F.._2Fb___x_");
}

}  // namespace
}  // namespace vireo::updater
