#include "routes.hpp"

namespace vireo::map {
namespace {

constexpr const char* kCacheForever = "public, max-age=604800, immutable";
constexpr const char* kCacheDay = "public, max-age=86400";
constexpr const char* kJson = "application/json; charset=utf-8";

void allowAnyOrigin(http::Response& res) {
  if (!res.has_header("Access-Control-Allow-Origin")) res.set_header("Access-Control-Allow-Origin", "*");
}

void sendError(http::Response& res, int status, const std::string& message) {
  res.status = status;
  allowAnyOrigin(res);
  res.set_header("Cache-Control", "no-store");
  res.set_content(nlohmann::json{{"code", status}, {"message", message}, {"data", nullptr}}.dump(), kJson);
}

void sendBlob(http::Response& res, const std::optional<TileCache::Blob>& blob, const char* type,
              const char* cache, const std::string& notFound) {
  if (!blob) return sendError(res, 404, notFound);
  allowAnyOrigin(res);
  res.set_header("Cache-Control", cache);
  res.set_shared_content(*blob, type);
}

std::optional<TileId> tileFrom(const http::Request& req, int zi, int xi, int yi) {
  const auto z = parseTileNumber(req.matches[static_cast<std::size_t>(zi)]);
  const auto x = parseTileNumber(req.matches[static_cast<std::size_t>(xi)]);
  const auto y = parseTileNumber(req.matches[static_cast<std::size_t>(yi)]);
  if (!z || !x || !y) return std::nullopt;
  return TileId{*z, *x, *y};
}

template <typename F>
void guarded(http::Response& res, F&& body) {
  try {
    body();
  } catch (const std::exception&) {
    sendError(res, 500, "Map resource could not be generated");
  }
}

}  // namespace

void registerRoutes(http::Router& server, MapService& service, Authorizer authorize) {
  server.Get("/vireo-api/map/maplibre", [&service, authorize](const http::Request& req, http::Response& res) {
    if (!authorize(req, res)) return;
    guarded(res, [&] {
      const ResourceUrls urls{service.settings().publicBaseUrl};
      res.set_header("Cache-Control", "no-cache");
      res.set_content(nlohmann::json{{"code", 0}, {"message", "success"}, {"data", service.style(urls)}}.dump(),
                      kJson);
    });
  });

  server.Get(R"(/map-data/tiles/([a-z]+)/(\d+)/(\d+)/(\d+)\.pbf)", [&service](const http::Request& req, http::Response& res) {
    guarded(res, [&] {
      const auto tile = tileFrom(req, 2, 3, 4);
      const auto blob = tile ? service.vectorTile(req.matches[1].str(), *tile) : std::nullopt;
      sendBlob(res, blob, "application/x-protobuf", kCacheDay, "Unknown layer set or tile out of range");
    });
  }, http::Work::Pool);

  server.Get(R"(/map-data/fonts/([^/]{1,200})/(\d+-\d+)\.pbf)", [&service](const http::Request& req, http::Response& res) {
    guarded(res, [&] {
      sendBlob(res, service.glyphs(req.matches[1].str(), req.matches[2].str()), "application/x-protobuf", kCacheForever,
               "Unknown font stack or glyph range");
    });
  }, http::Work::Pool);

  server.Get(R"(/map-data/sprite/([^/]+))", [&service](const http::Request& req, http::Response& res) {
    guarded(res, [&] {
      const std::string name = req.matches[1].str();
      sendBlob(res, service.sprite(name), name.ends_with(".png") ? "image/png" : kJson, kCacheDay,
               "Unknown sprite");
    });
  });

  server.Get("/map-data/terrain/dem.json", [&service](const http::Request&, http::Response& res) {
    guarded(res, [&] {
      const ResourceUrls urls{service.settings().publicBaseUrl};
      allowAnyOrigin(res);
      res.set_header("Cache-Control", kCacheDay);
      res.set_content(service.demTileJson(urls).dump(), kJson);
    });
  });

  auto rasterRoute = [&server, &service](const std::string& pattern, bool yBeforeX,
                                         std::optional<TileCache::Blob> (MapService::*fetch)(const TileId&)) {
    server.Get(pattern, [&service, yBeforeX, fetch](const http::Request& req, http::Response& res) {
      guarded(res, [&] {
        const auto tile = yBeforeX ? tileFrom(req, 1, 3, 2) : tileFrom(req, 1, 2, 3);
        const auto blob = tile ? (service.*fetch)(*tile) : std::nullopt;
        sendBlob(res, blob, "image/png", kCacheDay, "Tile out of range");
      });
    }, http::Work::Pool);
  };
  rasterRoute(R"(/map-data/terrain/dem/(\d+)/(\d+)/(\d+)\.png)", false, &MapService::demTile);
  rasterRoute(R"(/map-data/terrain/terrarium/(\d+)/(\d+)/(\d+)\.png)", false, &MapService::terrariumTile);
  rasterRoute(R"(/map-data/raster/relief/(\d+)/(\d+)/(\d+)\.png)", false, &MapService::reliefTile);
  rasterRoute(R"(/map-data/imagery/tile/(\d+)/(\d+)/(\d+))", true, &MapService::imageryTile);
}

}  // namespace vireo::map
