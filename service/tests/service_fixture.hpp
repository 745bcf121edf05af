// A real service instance for tests: its own data folder and keys, an
// ephemeral loopback port, and a clock the test can move forward.
#pragma once

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "api.hpp"
#include "chart_service.hpp"
#include "http_server.hpp"
#include "procedures/procedure_service.hpp"
#include "settings.hpp"
#include "weather_service.hpp"

namespace vireo::service::testing {

struct Reply {
  int status = 0;
  nlohmann::json body;
  httplib::Headers headers;
};

// A database with the airport list and the demo region, imported once per run.
const std::filesystem::path& importedTemplateDatabase();

class TestService {
 public:
  static constexpr const char* kDemoUser = "demo";
  static constexpr const char* kDemoPassword = "correct horse battery";
  static constexpr const char* kClientKey = "2026061--testing";

  // Routes a test adds beside the service's own, installed at each start.
  using MoreRoutes = std::function<void(http::Router&, Api&, const Settings&)>;

  // `configure` may change the settings before the service first starts.
  explicit TestService(const std::function<void(Settings&)>& configure = {}, MoreRoutes moreRoutes = {});
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  void start();
  void stop();

  Settings settings;
  Secrets secrets;
  std::string publicKey;
  std::atomic<std::int64_t> clockOffsetMs{0};
  // The weather runs on `settings.weatherClock` (or the clock above) plus this many seconds.
  std::atomic<std::int64_t> weatherOffsetSeconds{0};
  // Chart file addresses stay valid this long.
  std::int64_t chartUrlTtlSeconds = 60;
  int port = 0;

  std::int64_t nowMs() const;
  httplib::Client client() const;
  Reply get(const std::string& path, const std::string& token = {}) const;
  Reply post(const std::string& path, const std::string& body, const std::string& token = {}) const;

  // The sign-in request the page sends, built with the real payload cipher.
  nlohmann::json preAuthBody(const std::string& username, const std::string& password,
                             std::int64_t timeMs, const std::string& keyPairId = {}) const;
  // Signs in and returns the reply `data` (fails the test on error).
  nlohmann::json signIn(const std::string& username = kDemoUser, const std::string& password = kDemoPassword) const;
  void addUser(const std::string& name, const std::string& password) const;

 private:
  std::filesystem::path dir_;
  MoreRoutes moreRoutes_;
  std::unique_ptr<Api> api_;
  std::unique_ptr<weather::WeatherService> weather_;
  std::unique_ptr<ProcedureService> procedures_;
  std::unique_ptr<charts::ChartService> charts_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
};

Reply toReply(const httplib::Result& result);

// The service binary run with `arguments` and `input` on standard input: exit status and the
// output of both streams.
struct CliRun {
  int status;
  std::string output;
};
CliRun runCli(const std::string& arguments, const std::string& input = "");

}  // namespace vireo::service::testing
