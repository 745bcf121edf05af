/*
 * Runs the map routes on a real http::Server bound to a loopback port and calls them with an
 * httplib client. The suite fixture registers the routes with an auth callback that accepts only
 * "Bearer good", points the service's public base URL at the bound port, and runs the server on a
 * background thread. The tests check style authorisation, resource statuses and headers, imagery
 * axis order, and that addresses do not depend on the Host header. A separate test uses a single
 * pool worker with no queue to show which requests can still be answered while that worker is
 * busy.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <future>
#include <latch>
#include <thread>

#include "http/server.hpp"
#include "nav_fixture.hpp"
#include "png.hpp"
#include "routes.hpp"

namespace vireo::map {
namespace {

class MapRoutes : public ::testing::Test {
 protected:
  // Runs once for the whole suite; the router, server and thread live on the heap until
  // TearDownTestSuite deletes them.
  static void SetUpTestSuite() {
    routes_ = new http::Router;
    // Returning false after writing the 401 envelope stops the request before the handler runs.
    registerRoutes(*routes_, testing::sharedService(), [](const http::Request& req, http::Response& res) {
      if (req.get_header_value("Authorization") == "Bearer good") return true;
      res.status = 401;
      res.set_content(R"({"code":401,"message":"Sign in required","data":null})", "application/json");
      return false;
    });
    server_ = new http::Server(*routes_, http::Limits{});
    // Port 0 lets the system choose a free port, and bind returns it.
    port_ = server_->bind("127.0.0.1", 0);
    // This must come after bind because the port is unknown until then; the style and DEM
    // addresses are built from this base.
    testing::sharedService().setPublicBaseUrl("http://127.0.0.1:" + std::to_string(port_));
    thread_ = new std::thread([] { server_->run(); });
  }
  static void TearDownTestSuite() {
    // stop makes run return, and the thread can only be joined after that.
    server_->stop();
    thread_->join();
    delete thread_;
    delete server_;
    delete routes_;
  }
  static httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
    httplib::Client client("127.0.0.1", port_);
    // Rasters are generated on first request, which takes a while in sanitizer builds.
    client.set_read_timeout(300, 0);
    return client.Get(path.c_str(), headers);
  }
  static inline http::Router* routes_ = nullptr;
  static inline http::Server* server_ = nullptr;
  static inline std::thread* thread_ = nullptr;
  static inline int port_ = 0;
};

TEST_F(MapRoutes, StyleNeedsABearerTokenAndPointsAtThisService) {
  // A request without an Authorization header must be turned away with 401.
  auto refused = get("/vireo-api/map/maplibre");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 401);

  auto res = get("/vireo-api/map/maplibre", {{"Authorization", "Bearer good"}});
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const auto body = nlohmann::json::parse(res->body);
  // The style comes wrapped in an envelope whose code 0 means success and whose data holds the
  // style.
  EXPECT_EQ(body["code"], 0);
  const auto& style = body["data"];
  EXPECT_EQ(style["version"], 8);
  const std::string base = "http://127.0.0.1:" + std::to_string(port_) + "/";
  // rfind(base, 0) == 0 is a prefix test: the address must start with this server's base.
  EXPECT_EQ(style["glyphs"].get<std::string>().rfind(base, 0), 0u);
  EXPECT_EQ(style["sources"]["enroute"]["tiles"][0].get<std::string>().rfind(base, 0), 0u);
  EXPECT_EQ(style["sources"]["dem"]["url"].get<std::string>().rfind(base, 0), 0u);
}

TEST_F(MapRoutes, ServeResourcesWithoutCredentialsAndRefuseBadAddresses) {
  const struct {
    const char* path;
    int status;
    const char* type;
  } cases[] = {
      {"/map-data/tiles/basemap/0/0/0.pbf", 200, "application/x-protobuf"},
      {"/map-data/tiles/enroute/7/107/52.pbf", 200, "application/x-protobuf"},
      {"/map-data/tiles/basemap/13/0/0.pbf", 404, nullptr},
      {"/map-data/tiles/enroute/5/40/0.pbf", 404, nullptr},
      {"/map-data/tiles/roads/5/0/0.pbf", 404, nullptr},
      {"/map-data/tiles/basemap/99999999/0/0.pbf", 404, nullptr},
      {"/map-data/fonts/Open%20Sans%20Regular,Arial%20Unicode%20MS%20Regular/0-255.pbf", 200, "application/x-protobuf"},
      {"/map-data/fonts/Comic%20Sans/0-255.pbf", 404, nullptr},
      {"/map-data/fonts/Open%20Sans%20Regular/0-256.pbf", 404, nullptr},
      {"/map-data/fonts/%2E%2E/0-255.pbf", 404, nullptr},
      {"/map-data/sprite/sprite.json", 200, "application/json; charset=utf-8"},
      {"/map-data/sprite/sprite@2x.png", 200, "image/png"},
      {"/map-data/sprite/sprite@3x.png", 404, nullptr},
      {"/map-data/terrain/dem.json", 200, "application/json; charset=utf-8"},
      {"/map-data/terrain/dem/0/0/0.png", 200, "image/png"},
      {"/map-data/terrain/terrarium/9/426/209.png", 200, "image/png"},
      {"/map-data/terrain/terrarium/9/512/0.png", 404, nullptr},
      {"/map-data/raster/relief/2/3/1.png", 200, "image/png"},
      {"/map-data/imagery/tile/3/2/6", 200, "image/png"},
      {"/map-data/imagery/tile/3/9/1", 404, nullptr},
  };
  // Refused cases include a zoom beyond the limit, an unknown tile set, a misaligned or unknown
  // glyph range, a percent-encoded "..", sprite@3x, x 512 at zoom 9 (where x runs 0 to 511), and
  // imagery y 9 at zoom 3 (where y runs 0 to 7).
  for (const auto& c : cases) {
    auto res = get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    // Every response, including errors, allows any origin.
    EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*") << c.path;
    if (c.status == 200) {
      EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
      EXPECT_NE(res->get_header_value("Cache-Control").find("max-age="), std::string::npos) << c.path;
      EXPECT_FALSE(res->body.empty()) << c.path;
    } else {
      // Errors come as a JSON envelope whose code repeats the HTTP status and whose data is null.
      const auto body = nlohmann::json::parse(res->body);
      EXPECT_EQ(body["code"], c.status) << c.path;
      EXPECT_TRUE(body["data"].is_null()) << c.path;
    }
  }
}

TEST_F(MapRoutes, ImageryAddressesPutYBeforeX) {
  // z/y/x = 3/2/6 is the tile at x 6, y 2 (eastern Asia), not x 2, y 6.
  auto res = get("/map-data/imagery/tile/3/2/6");
  ASSERT_TRUE(res);
  // imageryTile takes z, x, y, so matching bodies prove the route swapped the last two path
  // segments.
  EXPECT_EQ(res->body, **testing::sharedService().imageryTile({3, 6, 2}));
}

TEST_F(MapRoutes, AddressesComeFromThePublicBaseWhateverTheHostHeader) {
  const std::string base = "http://127.0.0.1:" + std::to_string(port_) + "/";
  // Whatever the Host header holds, including a foreign host, a different port, or a quote
  // character, the addresses must still start with the public base.
  for (const char* host : {"evil.example", "evil.example:6590", "127.0.0.1:1", "a\"b"}) {
    auto style = get("/vireo-api/map/maplibre", {{"Authorization", "Bearer good"}, {"Host", host}});
    auto dem = get("/map-data/terrain/dem.json", {{"Host", host}});
    ASSERT_TRUE(style && dem) << host;
    ASSERT_EQ(style->status, 200) << host;
    const auto data = nlohmann::json::parse(style->body)["data"];
    EXPECT_EQ(data["glyphs"].get<std::string>().rfind(base, 0), 0u) << host;
    EXPECT_EQ(data["sprite"].get<std::string>().rfind(base, 0), 0u) << host;
    EXPECT_EQ(data["sources"]["enroute"]["tiles"][0].get<std::string>().rfind(base, 0), 0u) << host;
    EXPECT_EQ(nlohmann::json::parse(dem->body)["tiles"][0].get<std::string>().rfind(base, 0), 0u) << host;
  }
}

TEST(MapRoutesBusyPool, CachedResourcesAnswerWhileEveryWorkerIsBusy) {
  http::Router router;
  registerRoutes(router, testing::sharedService(), [](const http::Request&, http::Response&) { return true; });
  // started reports that the busy handler holds the only worker; release lets it finish.
  std::latch started(1), release(1);
  router.Get("/busy", [&](const http::Request&, http::Response& res) {
    started.count_down();
    release.wait();
    res.set_content("done", "text/plain");
  }, http::Work::Pool);
  http::Limits limits;
  limits.workerThreads = 1;
  // With one worker and no queue, any further pool work cannot wait and is refused while the
  // worker is busy.
  limits.workerQueue = 0;
  http::Server server(router, limits);
  const int port = server.bind("127.0.0.1", 0);
  std::thread thread([&] { server.run(); });
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(300, 0);

  const char* cachedTile = "/map-data/tiles/basemap/1/1/0.pbf";
  const char* cachedGlyphs = "/map-data/fonts/Open%20Sans%20Regular/256-511.pbf";
  // These requests are made while the worker is still free, so the tile and glyph range are
  // generated and cached.
  const auto tile = client.Get(cachedTile);
  const auto glyphs = client.Get(cachedGlyphs);
  ASSERT_TRUE(tile && glyphs);
  ASSERT_EQ(tile->status, 200);
  ASSERT_EQ(glyphs->status, 200);

  // The blocking request runs on its own client and thread; otherwise this test could not go on
  // while it waits.
  auto busy = std::async(std::launch::async, [port] { return httplib::Client("127.0.0.1", port).Get("/busy"); });
  // Waiting here makes sure the worker is taken before the cases run.
  started.wait();
  const struct {
    const char* path;
    int status;
    std::string body;  // when answered
  } cases[] = {
      {cachedTile, 200, tile->body},
      {cachedGlyphs, 200, glyphs->body},
      {"/map-data/tiles/basemap/1/0/1.pbf", 503, {}},     // still to be rendered
      {"/map-data/raster/relief/1/0/1.png", 503, {}},
  };
  // Cached resources are answered without the worker. Ungenerated ones need the worker, so they
  // get 503 with Retry-After.
  for (const auto& c : cases) {
    const auto res = client.Get(c.path);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, c.status) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(res->body, c.body) << c.path;
    } else {
      EXPECT_TRUE(res->has_header("Retry-After")) << c.path;
    }
  }
  // Release must come before busy.get(), since the busy request only finishes once the latch
  // opens.
  release.count_down();
  const auto done = busy.get();
  ASSERT_TRUE(done);
  EXPECT_EQ(done->body, "done");
  server.stop();
  thread.join();
}

}  // namespace
}  // namespace vireo::map
