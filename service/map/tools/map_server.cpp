// vireo-map-server PORT NAV_DATABASE: serves the map style and resources alone, for
// rendering checks and map work without the whole service. The style needs the bearer
// token named by the environment variable VIREO_MAP_SERVER_TOKEN.
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "routes.hpp"

namespace {
httplib::Server* running = nullptr;
void stop(int) {
  if (running) running->stop();
}
}  // namespace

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
    vireo::map::MapService service(vireo::map::defaultMapSettings(), nav);
    httplib::Server server;
    // Small tiles would otherwise wait on delayed acknowledgements between header and body.
    server.set_tcp_nodelay(true);
    const std::string expected = std::string("Bearer ") + token;
    vireo::map::registerRoutes(server, service, [&expected](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("Authorization") == expected) return true;
      res.status = 401;
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_content(R"({"code":401,"message":"Sign in required","data":null})", "application/json");
      return false;
    });
    server.Options(R"(.*)", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Access-Control-Allow-Headers", "Authorization");
      res.status = 204;
    });
    running = &server;
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    if (!server.bind_to_port("127.0.0.1", *port)) {
      std::fprintf(stderr, "vireo-map-server: cannot listen on 127.0.0.1:%d\n", *port);
      return 1;
    }
    std::printf("vireo-map-server: listening on http://127.0.0.1:%d\n", *port);
    std::fflush(stdout);
    server.listen_after_bind();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vireo-map-server: %s\n", e.what());
    return 1;
  }
  return 0;
}
