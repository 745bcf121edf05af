// Feeds arbitrary bytes to the HTTP layer as one request on a connection:
// parsing and its limits, the client-key and bearer checks, routing, the
// built interface and ranges. A crash, an out-of-range status or an error
// reply without an envelope is a finding.
#include <sodium.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vireo/crypto/payload_cipher.hpp>

#include "api.hpp"
#include "auth.hpp"
#include "http_server.hpp"
#include "log.hpp"

using namespace vireo::service;

namespace {

std::unique_ptr<Api> api;
// The server holds the Api by reference; these globals are destroyed in reverse order, so the
// server goes before the Api.
std::unique_ptr<HttpServer> server;

// A status outside 100–599 is a finding; for 4xx and 5xx the body must be a JSON object whose code
// equals the status and that has a message. A 5xx with a proper envelope is not flagged.
void check(const vireo::http::Response& res) {
  bool bad = res.status < 100 || res.status > 599;
  if (!bad && res.status >= 400) {
    // Parsing without exceptions returns a discarded value on bad JSON, which is not an object and
    // so counts as bad.
    const auto body = nlohmann::json::parse(res.content(), nullptr, false);
    bad = !body.is_object() || body.value("code", -1) != res.status || !body.contains("message");
  }
  if (bad) {
    // The content is printed with an explicit length because it is a view that need not end in a
    // NUL.
    std::fprintf(stderr, "bad reply %d: %.*s\n", res.status, static_cast<int>(res.content().size()), res.content().data());
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  initCrypto();
  setLogLevel(LogLevel::Error);
  char pattern[] = "/tmp/vireo-fuzz-http-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::filesystem::path dir = pattern;
  Settings settings;
  // The data, web and update directories sit under the one temporary directory, with a page, a
  // script and an update manifest for the file routes to serve.
  settings.dataDir = dir / "data";
  settings.webRoot = dir / "web";
  settings.updateDir = dir / "updates";
  settings.logRequests = false;
  // One worker thread.
  settings.workerThreads = 1;
  std::filesystem::create_directories(settings.dataDir);
  std::filesystem::create_directories(settings.webRoot / "assets");
  std::filesystem::create_directories(settings.updateDir);
  std::ofstream(settings.webRoot / "index.html") << "<!doctype html><title>Vireo</title>";
  std::ofstream(settings.webRoot / "assets" / "app.js") << "console.log(1)";
  std::ofstream(settings.updateDir / "latest.json") << R"({"version":"1.0.0"})";
  Secrets secrets;
  secrets.payloadPrivateKey =
      vireo::crypto::generateKeyPair([](std::span<std::uint8_t> out) { randombytes_buf(out.data(), out.size()); })
          .privateKeyBase64;
  secrets.jwtKey = randomToken(32);
  secrets.betaApiKey = "0000000--fuzzing";
  secrets.demoPassword = randomToken(12);
  api = std::make_unique<Api>(settings, secrets);
  api->prepareDatabase();
  server = std::make_unique<HttpServer>(*api);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The whole input is one raw request on a fresh exchange, from parsing through routing to the
  // reply.
  check(server->exchange(std::string_view(reinterpret_cast<const char*>(data), size)));
  return 0;
}
