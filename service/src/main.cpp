// vireo-service: the local stand-in for the club's backend.
//   vireo-service serve [options]
//   vireo-service import [--ourairports DIR] [options]
//   vireo-service user add NAME [options]     (password on standard input)
//   vireo-service weather import FILE... [options]
//   vireo-service weather decode [options]    (reports on standard input)
//   vireo-service traffic publish [options]   (a new sector-file version)
//   vireo-service plan import --pilot-id N --aircraft TYPE FILE [options]   (a pilot's exported plan)
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <stop_token>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "api.hpp"
#include "chart_routes.hpp"
#include "dispatch_routes.hpp"
#include "auth.hpp"
#include "http_server.hpp"
#include "importer.hpp"
#include "log.hpp"
#include "map_service.hpp"
#include "records.hpp"
#include "procedures/procedure_routes.hpp"
#include "routes.hpp"
#include "traffic_routes.hpp"
#include "weather_routes.hpp"
#include "weather_service.hpp"
#include "schema.hpp"
#include "settings.hpp"

using namespace vireo::service;

namespace {

// Returns 2, the exit code for bad usage. The help command in main overrides it with 0.
int usage(const char* reason) {
  if (reason) std::fprintf(stderr, "vireo-service: %s\n", reason);
  std::fprintf(stderr,
               "usage: vireo-service serve [options]\n"
               "       vireo-service import [--ourairports DIR] [options]\n"
               "       vireo-service user add NAME [options]   (reads the password from standard input)\n"
               "       vireo-service weather import FILE... [options]   (raw reports one per line, or CSV with raw_text)\n"
               "       vireo-service weather decode [options]   (reports on standard input, JSON records out)\n"
               "       vireo-service traffic publish [options]  (publishes a new version of the sector files)\n"
               "       vireo-service plan import --pilot-id N --aircraft TYPE FILE [options]   (stores a pilot's exported plan)\n%s",
               optionsHelp());
  return 2;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ImportStats runImport(Database& db, const Settings& settings) {
  const auto started = std::chrono::steady_clock::now();
  ImportSources sources{settings.airportsJson, settings.ourairportsDir, settings.demoRegion, settings.demoProcedures};
  // A folder that is named but missing fails here, with its path, before any table is touched.
  if (sources.ourairportsDir && !std::filesystem::is_directory(*sources.ourairportsDir))
    throw std::runtime_error("OurAirports folder not found: " + sources.ourairportsDir->string());
  const ImportStats stats = importNavData(db, sources);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  logEvent(LogLevel::Info, "navigation data imported",
           {{"airports", stats.airports}, {"runways", stats.runways}, {"frequencies", stats.frequencies},
            {"vors", stats.vors}, {"ndbs", stats.ndbs}, {"waypoints", stats.waypoints},
            {"airway_points", stats.airways}, {"procedure_legs", stats.procedureLegs},
            {"seconds", seconds},
            {"ourairports", sources.ourairportsDir ? sources.ourairportsDir->string() : std::string("none")}});
  return stats;
}

// Every command opens the database this way, so the data folder and schema exist before any query.
// Each call makes a separate connection.
std::unique_ptr<Database> openDatabase(const Settings& settings) {
  std::filesystem::create_directories(settings.dataDir);
  auto db = std::make_unique<Database>(settings.databaseFile());
  createSchema(*db);
  return db;
}

// The weather's clock: fixed by the setting, else real time.
vireo::weather::WeatherService::Clock weatherClock(const Settings& settings) {
  // Both clocks return whole seconds. A fixed setting makes every call return the same instant.
  if (settings.weatherClock) return [t = *settings.weatherClock] { return t; };
  return [] { return nowMs() / 1000; };
}

// The simulated network's clock: fixed by the setting, else real time.
vireo::traffic::TrafficService::Clock trafficClock(const Settings& settings) {
  if (settings.trafficClock) return [t = *settings.trafficClock] { return t; };
  return [] { return nowMs() / 1000; };
}

vireo::dispatch::DispatchOptions dispatchOptions(const Settings& settings) {
  return {settings.demoUser, settings.demoPilotId, settings.weatherSeed};
}

std::optional<std::int64_t> userId(Database& db, const std::string& username) {
  auto stmt = db.prepare("SELECT id FROM users WHERE username = ?");
  stmt.bind(1, username);
  // No matching row gives nullopt, so an unknown demo user leaves the traffic options without a
  // user id.
  if (!stmt.step()) return std::nullopt;
  return stmt.getInt(0);
}

int trafficCommand(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[2] != "publish") return usage("traffic needs publish");
  Settings settings;
  applyEnvironment(settings);
  applyOptions(settings, args, 3);
  auto db = openDatabase(settings);
  // The clock is read once, so the published version carries a single timestamp.
  const auto version = vireo::traffic::publishNavdataVersion(*db, trafficClock(settings)());
  std::printf("%s\n", version.dump().c_str());
  return 0;
}

int weatherCommand(const std::vector<std::string>& args) {
  if (args.size() < 3) return usage("weather needs import or decode");
  Settings settings;
  applyEnvironment(settings);
  if (args[2] == "decode") {
    applyOptions(settings, args, 3);
    const std::int64_t now = weatherClock(settings)();
    for (std::string line; std::getline(std::cin, line);) {
      // Strips a trailing carriage return so files with Windows line endings decode the same way.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Lines that are empty or hold only spaces and tabs are skipped and produce no output
      // record.
      if (line.find_first_not_of(" \t") == std::string::npos) continue;
      std::printf("%s\n", vireo::weather::decodeLine(line, now).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    }
    return 0;
  }
  if (args[2] != "import") return usage(("unknown weather command " + args[2]).c_str());
  std::vector<std::string> files;
  std::size_t i = 3;
  // File names are taken up to the first argument starting with "--", and the rest are options.
  // For example, "weather import a.txt b.csv --x 1" gives the files a.txt and b.csv, and options
  // are read from index 5.
  for (; i < args.size() && args[i].rfind("--", 0) != 0; ++i) files.push_back(args[i]);
  applyOptions(settings, args, i);
  if (files.empty()) return usage("weather import needs at least one file");
  auto db = openDatabase(settings);
  const std::int64_t now = weatherClock(settings)();
  int imported = 0, rejected = 0;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file);
    const auto result = vireo::weather::importReports(*db, in, now);
    imported += result.imported;
    for (const auto& reason : result.rejected) {
      std::fprintf(stderr, "vireo-service: %s %s\n", file.c_str(), reason.c_str());
      ++rejected;
    }
  }
  std::printf("imported %d reports, rejected %d\n", imported, rejected);
  // Any rejected report makes the exit code 1, even when other reports were imported.
  return rejected == 0 ? 0 : 1;
}

// vireo-service plan import --pilot-id N --aircraft TYPE FILE [options]
int planCommand(const std::vector<std::string>& args) {
  if (args.size() < 3 || args[2] != "import") return usage("plan needs import");
  std::string pilotId, aircraft, file;
  // The first three arguments are kept so that applyOptions can start at index 3, as the other
  // commands do.
  std::vector<std::string> rest(args.begin(), args.begin() + 3);
  for (std::size_t i = 3; i < args.size(); ++i) {
    // The flag and its value are consumed together. A flag given as the last argument has no value
    // and falls through to rest.
    if ((args[i] == "--pilot-id" || args[i] == "--aircraft") && i + 1 < args.size()) {
      (args[i] == "--pilot-id" ? pilotId : aircraft) = args[i + 1];
      ++i;
    } else if (args[i].rfind("--", 0) != 0 && file.empty()) {
      file = args[i];
    } else {
      rest.push_back(args[i]);
    }
  }
  if (pilotId.empty() || aircraft.empty() || file.empty()) return usage("plan import needs --pilot-id N --aircraft TYPE FILE");
  Settings settings;
  applyEnvironment(settings);
  applyOptions(settings, rest, 3);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto db = openDatabase(settings);
  // A fresh database gets navigation data first, since the dispatch service works against those
  // tables.
  if (!hasNavData(*db)) runImport(*db, settings);
  vireo::dispatch::DispatchService dispatch(settings.databaseFile(), nowMs, dispatchOptions(settings));
  dispatch.prepare();
  try {
    dispatch.importPlan(pilotId, aircraft, text);
  } catch (const std::invalid_argument& e) {
    // Rethrown as runtime_error so that main prints the file name with exit code 1, not the usage
    // text with exit code 2.
    throw std::runtime_error(file + ": " + e.what());
  }
  std::printf("stored the plan of pilot %s (%s)\n", pilotId.c_str(), aircraft.c_str());
  return 0;
}

// Runs the HTTP server until SIGINT or SIGTERM. A signal during start-up makes serve return 0 at
// the next check, without ever serving. A signal while serving stops the server.
int serve(const Settings& settings) {
  // Signals are taken by one thread with sigwait, so block them everywhere first.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // The mask is set before any thread is created, so every later thread inherits it and only
  // sigwait receives these signals.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  // A signal while starting cancels the start-up; once serving, it stops the server.
  std::stop_source stopping;
  std::mutex serverMutex;
  HttpServer* running = nullptr;
  std::thread waiter([&stopping, &serverMutex, &running, signals] {
    int received = 0;
    sigwait(&signals, &received);
    // The stop flag is already set when WaiterExit woke this thread, so there is nothing to log or
    // stop.
    if (stopping.stop_requested()) return;  // woken by serve's own exit
    logEvent(LogLevel::Info, "stopping", {{"signal", received}});
    std::lock_guard lock(serverMutex);
    stopping.request_stop();
    if (running) running->stop();
  });
  struct WaiterExit {
    std::thread& waiter;
    std::stop_source& stopping;
    // Sets the flag first so the woken waiter returns at once. The waiter is then sent SIGTERM to
    // release it from sigwait, and joined on every exit path of serve.
    ~WaiterExit() {
      stopping.request_stop();
      pthread_kill(waiter.native_handle(), SIGTERM);
      waiter.join();
    }
  } waiterExit{waiter, stopping};
  const auto stoppedWhileStarting = [&stopping] {
    if (!stopping.stop_requested()) return false;
    logEvent(LogLevel::Info, "stopped while starting", {});
    return true;
  };

  // Secrets are loaded before the database is touched, so a problem with the secrets stops
  // start-up early.
  Secrets secrets = loadSecrets(settings);
  {
    // This connection is scoped to close once the import check is done.
    auto db = openDatabase(settings);
    if (!hasNavData(*db)) runImport(*db, settings);
  }
  if (stoppedWhileStarting()) return 0;
  Api api(settings, std::move(secrets));
  api.prepareDatabase();
  vireo::weather::WeatherService weather(settings.databaseFile(), settings.weatherSeed, weatherClock(settings));
  vireo::map::MapService mapService(vireo::map::defaultMapSettings(), std::make_shared<vireo::map::SqliteNavData>(settings.databaseFile()));
  std::unique_ptr<vireo::traffic::TrafficService> traffic;
  try {
    logEvent(LogLevel::Info, "starting the simulated network", {{"pilots", settings.trafficPilots}});
    auto db = openDatabase(settings);
    // The stop token lets world loading and traffic start-up end early with StartCancelled when a
    // signal arrives.
    vireo::traffic::TrafficService::Options options{settings.trafficSeed, settings.trafficPilots, userId(*db, settings.demoUser),
                                                    trafficClock(settings), stopping.get_token()};
    traffic = std::make_unique<vireo::traffic::TrafficService>(
        vireo::traffic::loadWorld(*db, vireo::traffic::demoRegionAirports(settings.demoRegion.string())), options,
        settings.databaseFile());
  } catch (const vireo::traffic::StartCancelled&) {
    stoppedWhileStarting();
    return 0;
  }
  if (stoppedWhileStarting()) return 0;
  ProcedureService procedures(settings.databaseFile());
  vireo::charts::ChartService charts(
      settings.databaseFile(), procedures,
      {api.secrets().chartUrlKey, settings.chartUrlTtlSeconds, settings.chartCacheBytes, 2}, [] { return nowMs(); },
      [&mapService] { return mapService.publicBaseUrl(); });
  api.setChartRecordLookup([&charts](const std::string& id) { return charts.record(id); });
  // Dispatch reads time through the Api's clock, so both share one notion of now.
  vireo::dispatch::DispatchService dispatch(settings.databaseFile(), [&api] { return api.nowMs(); }, dispatchOptions(settings));
  dispatch.prepare();
  try {
    dispatch.seedDemo();
  } catch (const std::exception& e) {
    // The service runs without the demo records rather than not at all.
    logEvent(LogLevel::Warn, "demo dispatch records not created", {{"error", e.what()}});
  }
  // The route callback captures the services by reference. They are locals of serve declared
  // before the server, so they outlive it.
  HttpServer server(api, [&mapService, &weather, &procedures, &traffic, &charts, &dispatch, &api](vireo::http::Router& routes,
                                                                                                    const Authorize& authorize) {
    vireo::charts::registerRoutes(routes, charts, authorize);
    vireo::map::registerRoutes(routes, mapService, authorize);
    vireo::weather::registerRoutes(routes, weather, authorize, [&mapService] { return mapService.publicBaseUrl(); });
    registerProcedureRoutes(routes, procedures, authorize);
    vireo::traffic::registerRoutes(routes, *traffic);
    vireo::dispatch::registerRoutes(routes, dispatch, [&api](const vireo::http::Request& req) {
      return api.authenticate(req.get_header_value("Authorization"));
    });
  });
  // The returned port is used for the public base URL and the listening message, so a port picked
  // at bind time is reported correctly.
  const int port = server.bind();
  {
    // Checking for stop and publishing the server pointer happen under the mutex the waiter takes.
    // A signal therefore either comes first and makes serve return here, or finds running set and
    // stops the server.
    std::lock_guard lock(serverMutex);
    if (stoppedWhileStarting()) return 0;
    running = &server;
  }
  mapService.setPublicBaseUrl(publicBaseOf(settings, port));
  logEvent(LogLevel::Info, "listening", {{"address", "http://" + settings.host + ":" + std::to_string(port) + "/"}});
  std::printf("listening on http://%s:%d/\n", settings.host.c_str(), port);
  std::fflush(stdout);

  // Blocks until the server stops, whether from a signal or on its own.
  const bool ok = server.run();
  {
    std::lock_guard lock(serverMutex);
    // The pointer is cleared before the server is destroyed, so a late signal cannot call stop on
    // a dead object.
    running = nullptr;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  if (args.size() < 2) return usage(nullptr);
  try {
    // Runs before any command, since adding users and serving both depend on it.
    initCrypto();
    Settings settings;
    applyEnvironment(settings);
    const std::string& command = args[1];
    if (command == "serve") {
      applyOptions(settings, args, 2);
      return serve(settings);
    }
    if (command == "import") {
      applyOptions(settings, args, 2);
      auto db = openDatabase(settings);
      runImport(*db, settings);
      return 0;
    }
    if (command == "user" && args.size() >= 4 && args[2] == "add") {
      applyOptions(settings, args, 4);
      std::string password;
      // Only the first line of standard input is read as the password.
      std::getline(std::cin, password);
      if (!password.empty() && password.back() == '\r') password.pop_back();
      auto db = openDatabase(settings);
      const auto id = addUser(*db, args[3], password, nowMs());
      std::printf("added user %s (id %lld)\n", args[3].c_str(), static_cast<long long>(id));
      return 0;
    }
    if (command == "weather") return weatherCommand(args);
    if (command == "traffic") return trafficCommand(args);
    if (command == "plan") return planCommand(args);
    // The comma expression prints help but returns 0, because asking for help is not an error.
    if (command == "--help" || command == "help") return usage(nullptr), 0;
    return usage(("unknown command " + command).c_str());
  } catch (const std::invalid_argument& e) {
    // Bad arguments reported as invalid_argument show the usage text and exit with 2. Every other
    // failure exits with 1.
    return usage(e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vireo-service: %s\n", e.what());
    return 1;
  }
}
