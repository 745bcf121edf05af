// vireo-map-server PORT NAV_DATABASE: serves the map style and resources alone, for
// rendering checks and map work without the whole service. The style needs the bearer
// token named by the environment variable VIREO_MAP_SERVER_TOKEN.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "http/server.hpp"
#include "routes.hpp"

// Runs a loopback-only HTTP server for the map routes. It checks the arguments and the token,
// opens the navigation database, and builds a MapService whose public base URL points at the
// chosen port. It then registers the routes with a guard that accepts only the exact bearer
// header. Signals are blocked before any other thread starts, so a dedicated waiter thread
// receives SIGINT or SIGTERM through sigwait and stops the server, which makes run return. Usage
// and configuration errors exit with 2; startup and runtime failures exit with 1.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vireo-map-server PORT NAV_DATABASE\n");
    return 2;
  }
  const char* token = std::getenv("VIREO_MAP_SERVER_TOKEN");
  if (!token || std::string(token).size() < 16) {
    std::fprintf(stderr, "vireo-map-server: set VIREO_MAP_SERVER_TOKEN to a token of at least 16 characters\n");
    return 2;
  }
  const auto port = vireo::map::parseTileNumber(argv[1]);
  if (!port || *port > 65535) {
    std::fprintf(stderr, "vireo-map-server: bad port %s\n", argv[1]);
    return 2;
  }
  try {
    auto nav = std::make_shared<vireo::map::SqliteNavData>(argv[2]);
    auto mapSettings = vireo::map::defaultMapSettings();
    mapSettings.publicBaseUrl = "http://127.0.0.1:" + std::to_string(*port);
    vireo::map::MapService service(mapSettings, nav);
    // Signals are taken by one thread with sigwait, so block them everywhere first.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This must come before the server and waiter threads are created, because they inherit the
    // calling thread's mask. Otherwise the signal could reach a thread that is not in sigwait and
    // end the process by its default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    vireo::http::Router routes;
    const std::string expected = std::string("Bearer ") + token;
    // The guard compares the whole header with "Bearer " plus the token, so any difference in case
    // or spacing fails. The 401 reply carries the CORS header so a browser page can read it.
    vireo::map::registerRoutes(routes, service, [&expected](const vireo::http::Request& req, vireo::http::Response& res) {
      if (req.get_header_value("Authorization") == expected) return true;
      res.status = 401;
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_content(R"({"code":401,"message":"Sign in required","data":null})", "application/json");
      return false;
    });
    routes.Options(R"(.*)", [](const vireo::http::Request&, vireo::http::Response& res) {
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Access-Control-Allow-Headers", "Authorization");
      res.status = 204;
    });
    vireo::http::Server server(routes, vireo::http::Limits{});
    try {
      server.bind("127.0.0.1", *port);
    } catch (const std::exception&) {
      std::fprintf(stderr, "vireo-map-server: cannot listen on 127.0.0.1:%d\n", *port);
      return 1;
    }
    std::printf("vireo-map-server: listening on http://127.0.0.1:%d\n", *port);
    std::fflush(stdout);
    std::thread waiter([&server, signals] {
      int received = 0;
      sigwait(&signals, &received);
      server.stop();
    });
    server.run();
    // If run returned for another reason, the waiter is still blocked in sigwait. Sending it
    // SIGTERM, which it has blocked and is waiting for, makes sigwait return, so the join cannot
    // hang.
    if (waiter.joinable()) {
      pthread_kill(waiter.native_handle(), SIGTERM);
      waiter.join();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vireo-map-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
