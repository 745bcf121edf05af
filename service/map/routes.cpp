/*
 * Registers the map's HTTP endpoints: the style behind the authorize callback, and public routes
 * for vector tiles, glyphs, the sprite, the terrain TileJSON and raster tiles. Generated resources
 * go through blobRoute. It registers a pool handler that may build the resource and a fast handler
 * that answers only from the cache. Handlers run their work inside guarded, so an exception
 * becomes a JSON 500. Errors use the same code/message/data envelope as the style response.
 */
#include "routes.hpp"

namespace vireo::map {
namespace {

// 604800 s is seven days, marked immutable; glyphs use it.
constexpr const char* kCacheForever = "public, max-age=604800, immutable";
constexpr const char* kCacheDay = "public, max-age=86400";
constexpr const char* kJson = "application/json; charset=utf-8";

void allowAnyOrigin(http::Response& res) {
  // An origin header that is already set is kept.
  if (!res.has_header("Access-Control-Allow-Origin")) res.set_header("Access-Control-Allow-Origin", "*");
}

void sendError(http::Response& res, int status, const std::string& message) {
  res.status = status;
  allowAnyOrigin(res);
  // Errors are never cached, so a later request tries again.
  res.set_header("Cache-Control", "no-store");
  res.set_content(nlohmann::json{{"code", status}, {"message", message}, {"data", nullptr}}.dump(), kJson);
}

void sendBlob(http::Response& res, const std::optional<TileCache::Blob>& blob, const char* type,
              const char* cache, const std::string& notFound) {
  // A missing blob becomes a 404 carrying the route's own message.
  if (!blob) return sendError(res, 404, notFound);
  allowAnyOrigin(res);
  res.set_header("Cache-Control", cache);
  res.set_shared_content(*blob, type);
}

std::optional<TileId> tileFrom(const http::Request& req, int zi, int xi, int yi) {
  // The indices select regex capture groups; if any of the three fails to parse, there is no tile.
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

// A generated resource: a cached one is sent from the connection's thread, one still to be
// made (or refused) is left to the worker pool.
using BlobFetch = std::function<std::optional<TileCache::Blob>(MapService&, const http::Request&, Fetch)>;

void blobRoute(http::Router& server, MapService& service, const std::string& pattern, BlobFetch fetch,
               const char* type, const char* cache, const char* notFound) {
  // service is captured by reference, so it must outlive the router; fetch and the type, cache and
  // message pointers are copied into each handler.
  server.Get(pattern, [&service, fetch, type, cache, notFound](const http::Request& req, http::Response& res) {
    // The pool handler uses CacheOrMake, so it may build the resource.
    guarded(res, [&] { sendBlob(res, fetch(service, req, Fetch::CacheOrMake), type, cache, notFound); });
  }, http::Work::Pool, [&service, fetch, type, cache, notFound](const http::Request& req, http::Response& res) {
    // The second handler looks only in the cache; returning false leaves the request to the pool
    // handler.
    const auto blob = fetch(service, req, Fetch::CacheOnly);
    if (!blob) return false;
    sendBlob(res, blob, type, cache, notFound);
    return true;
  });
}

}  // namespace

void registerRoutes(http::Router& server, MapService& service, Authorizer authorize) {
  server.Get("/vireo-api/map/maplibre", [&service, authorize](const http::Request& req, http::Response& res) {
    // authorize writes the refusal itself, so the handler only returns.
    if (!authorize(req, res)) return;
    guarded(res, [&] {
      const ResourceUrls urls{service.settings().publicBaseUrl};
      // no-cache makes clients revalidate the style on each use.
      res.set_header("Cache-Control", "no-cache");
      res.set_content(nlohmann::json{{"code", 0}, {"message", "success"}, {"data", service.style(urls)}}.dump(),
                      kJson);
    });
  });

  blobRoute(server, service, R"(/map-data/tiles/([a-z]+)/(\d+)/(\d+)/(\d+)\.pbf)",
            [](MapService& map, const http::Request& req, Fetch how) {
              const auto tile = tileFrom(req, 2, 3, 4);
              // Capture 1 names the layer set; captures 2–4 are z, x and y.
              return tile ? map.vectorTile(req.matches[1].str(), *tile, how) : std::nullopt;
            },
            "application/x-protobuf", kCacheDay, "Unknown layer set or tile out of range");

  blobRoute(server, service, R"(/map-data/fonts/([^/]{1,200})/(\d+-\d+)\.pbf)",
            [](MapService& map, const http::Request& req, Fetch how) {
              // The font stack name is one path segment of at most 200 characters; the range has
              // the form digits-digits, such as 0-255.
              return map.glyphs(req.matches[1].str(), req.matches[2].str(), how);
            },
            "application/x-protobuf", kCacheForever, "Unknown font stack or glyph range");

  server.Get(R"(/map-data/sprite/([^/]+))", [&service](const http::Request& req, http::Response& res) {
    guarded(res, [&] {
      const std::string name = req.matches[1].str();
      // A name ending in .png is served as image/png; any other name is served as JSON.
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
                                         std::optional<TileCache::Blob> (MapService::*fetch)(const TileId&, Fetch)) {
    blobRoute(server, service, pattern,
              [yBeforeX, fetch](MapService& map, const http::Request& req, Fetch how) {
                // yBeforeX reads y from capture 2 and x from capture 3, for URLs in z/y/x order.
                const auto tile = yBeforeX ? tileFrom(req, 1, 3, 2) : tileFrom(req, 1, 2, 3);
                return tile ? (map.*fetch)(*tile, how) : std::nullopt;
              },
              "image/png", kCacheDay, "Tile out of range");
  };
  rasterRoute(R"(/map-data/terrain/dem/(\d+)/(\d+)/(\d+)\.png)", false, &MapService::demTile);
  rasterRoute(R"(/map-data/terrain/terrarium/(\d+)/(\d+)/(\d+)\.png)", false, &MapService::terrariumTile);
  rasterRoute(R"(/map-data/raster/relief/(\d+)/(\d+)/(\d+)\.png)", false, &MapService::reliefTile);
  // Only the imagery URLs put y before x, and they carry no .png suffix.
  rasterRoute(R"(/map-data/imagery/tile/(\d+)/(\d+)/(\d+))", true, &MapService::imageryTile);
}

}  // namespace vireo::map
