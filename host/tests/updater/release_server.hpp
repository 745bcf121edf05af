#pragma once

#include <filesystem>
#include <string>
#include <thread>

#include <httplib.h>

#include "test_support.hpp"

namespace vireo::updater::test {

// A loopback update server publishing one signed installer. The installer is
// a shell script that records its arguments in `marker()`, so a test sees
// whether and how it was started.
class ReleaseServer {
 public:
  ReleaseServer();
  ~ReleaseServer();
  ReleaseServer(const ReleaseServer&) = delete;
  ReleaseServer& operator=(const ReleaseServer&) = delete;

  // Publishes `version` with the installer at `path` (served from /download/vireo.run).
  void publish(const std::string& version, const std::string& path = "/download/vireo.run");

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string endpoint() const { return base() + "/efb/vireo-update/latest.json"; }
  std::string publicKey() const { return key_.publicKeySetting(); }
  const std::filesystem::path& marker() const { return marker_; }
  const std::string& installer() const { return installer_; }

  std::string manifest;   // served at endpoint()
  int manifestStatus = 200;
  std::string served;     // bytes served as the installer (the signed ones unless a test changes them)

 private:
  TempDir dir_;
  MinisignKeyPair key_;
  std::filesystem::path marker_;
  std::string installer_, signature_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Polls for a non-empty file a detached process writes; the bound only ends a hang.
bool waitForFile(const std::filesystem::path& path);

}  // namespace vireo::updater::test
