/*
 * Implements the loopback update server for tests. The constructor writes and signs a shell-script
 * installer, then registers a manifest route and a download route. These serve the public
 * manifest, manifestStatus and served fields, and the server listens on a background thread.
 * publish fills manifest with a signed entry pointing back at this server.
 */
#include "release_server.hpp"

#include <chrono>

#include <nlohmann/json.hpp>

namespace vireo::updater::test {

ReleaseServer::ReleaseServer() {
  key_ = generateKeyPair(dir_.path(), "release");
  marker_ = dir_.path() / "installer-ran.txt";
  // The script writes its arguments, one per line, to the marker file. It then ends with one
  // 200000-character '#' comment line, which gives the download some size.
  installer_ = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + marker_.string() + "'\n" + std::string(200000, '#') + "\n";
  writeFile(dir_.path() / "vireo.run", installer_);
  signature_ = signFile(key_, dir_.path() / "vireo.run", "timestamp:1765800000\tfile:vireo.run\tversion:1.7.3");
  // served starts as the signed bytes; a test can swap in other bytes to check that they are
  // refused.
  served = installer_;

  server_.Get("/efb/vireo-update/latest.json", [this](const httplib::Request&, httplib::Response& res) {
    res.status = manifestStatus;
    res.set_content(manifest, "application/json");
  });
  server_.Get("/download/vireo.run", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(served, "application/octet-stream");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  // The port is bound before the thread starts, so base() is valid as soon as the constructor
  // returns.
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

ReleaseServer::~ReleaseServer() {
  // stop makes listen_after_bind return, which join needs.
  server_.stop();
  thread_.join();
}

void ReleaseServer::publish(const std::string& version, const std::string& path) {
  // Only the linux-x86_64 entry carries the real signature; the windows entry is a decoy the Linux
  // key list must skip.
  manifest = nlohmann::json{{"version", version},
                            {"notes", "Faster charts"},
                            {"pub_date", "2026-12-15T08:00:00Z"},
                            {"platforms",
                             {{"linux-x86_64", {{"url", base() + path}, {"signature", signature_}}},
                              {"windows-x86_64-nsis", {{"url", "https://example.invalid/x.exe"}, {"signature", "x"}}}}}}
                 .dump();
}

bool waitForFile(const std::filesystem::path& path) {
  // 600 polls × 50 ms bounds the wait at 30 s.
  for (int i = 0; i < 600; ++i) {
    std::error_code ec;
    // file_size returns -1 cast to unsigned on error, which is greater than 0, so ec must be
    // checked too.
    if (std::filesystem::file_size(path, ec) > 0 && !ec) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace vireo::updater::test
