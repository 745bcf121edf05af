/*
 * Registers the weather HTTP endpoints on a router. There are two METAR/TAF lookups and an
 * AIRMET/SIGMET list that pass the caller's authorize check and answer in the JSON envelope, plus
 * public radar and weather-field endpoints that need no credentials. Authorized routes build their
 * reply through service::Api::guard and send(). Public ones run inside guardedPublic, which turns
 * any std::exception into a 500 error body. Every handler captures the WeatherService by
 * reference, so the service must outlive the router.
 */
#include "weather_routes.hpp"

#include "api.hpp"
#include "routes.hpp"
#include "tile_math.hpp"

namespace vireo::weather {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Writes an authorized API reply with no caching. The body is serialized compactly, with invalid
// UTF-8 replaced by U+FFFD instead of making dump() throw. These replies carry no CORS header,
// unlike the public ones.
void send(http::Response& res, const service::ApiReply& reply) {
  res.status = reply.status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Radar and weather data are public resources, fetched by map clients without credentials.
void sendPublicError(http::Response& res, int status, const std::string& message) {
  res.status = status;
  res.set_header("Access-Control-Allow-Origin", "*");
  res.set_header("Cache-Control", "no-store");
  res.set_content(service::envelope(status, message, nullptr).dump(), kJson);
}

// Runs a public handler body. A std::exception escaping it becomes a generic 500 with CORS and
// no-store headers, so no internal message text reaches the client.
template <typename F>
void guardedPublic(http::Response& res, F&& body) {
  try {
    body();
  } catch (const std::exception&) {
    sendPublicError(res, 500, "Weather resource could not be generated");
  }
}

// A plain substring test: any header value containing gzip counts as accepting it.
bool acceptsGzip(const std::string& acceptEncoding) {
  return acceptEncoding.find("gzip") != std::string::npos;
}

}  // namespace

void registerRoutes(http::Router& server, WeatherService& service, Authorizer authorize,
                    std::function<std::string()> publicBase) {
  // Registers one authorized GET route per product member function, and authorize is copied into
  // each handler. When authorize returns false, the handler writes nothing further.
  const auto route = [&server, &service, authorize](const char* path, nlohmann::json (WeatherService::*product)(std::string_view)) {
    server.Get(path, [&service, authorize, product](const http::Request& req, http::Response& res) {
      if (!authorize(req, res)) return;
      send(res, service::Api::guard([&] {
        // The product receives the raw ids text, and splitting and validation happen in
        // WeatherService, so only the parameter's absence is checked here.
        const auto ids = req.params.find("ids");
        if (ids == req.params.end()) throw service::ApiError(400, "ids: at least one ICAO code is required");
        return service::ApiReply{200, service::envelope(0, "success", (service.*product)(ids->second))};
      }));
    });
  };
  route("/vireo-api/weather/metar", &WeatherService::metars);
  route("/vireo-api/weather/taf", &WeatherService::tafs);

  server.Get("/vireo-api/weather/airsegmet", [&service, authorize](const http::Request& req, http::Response& res) {
    if (!authorize(req, res)) return;
    send(res, service::Api::guard([&] { return service::ApiReply{200, service::envelope(0, "success", service.airSigmets())}; }));
  }, http::Work::Pool);

  // The index names its tile host with publicBase(), called on each request, and no-cache makes
  // clients revalidate it.
  server.Get("/radar/public/weather-maps.json", [&service, publicBase](const http::Request&, http::Response& res) {
    guardedPublic(res, [&] {
      const std::string host = publicBase();
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Cache-Control", "no-cache");
      res.set_content(RadarImagery::index(host, service.now()).dump(), kJson);
    });
  });

  // The frame is at most 12 digits, so std::stoll cannot overflow. The tile path carries no
  // version of its own, but a given frame number stays the same, hence the day-long cache lifetime
  // below.
  server.Get(R"(/radar-data/frames/(\d{1,12})/512/(\d+)/(\d+)/(\d+)/2/1_1\.png)", [&service](const http::Request& req, http::Response& res) {
    guardedPublic(res, [&] {
      const auto frame = std::stoll(req.matches[1].str());
      const auto z = map::parseTileNumber(req.matches[2].str());
      const auto x = map::parseTileNumber(req.matches[3].str());
      const auto y = map::parseTileNumber(req.matches[4].str());
      // If any tile number fails map::parseTileNumber, the lookup is skipped and the route answers
      // the same 404 as for a frame or tile that tile() does not return.
      const auto blob = z && x && y ? service.radar().tile(frame, *z, *x, *y, service.now()) : std::nullopt;
      if (!blob) return sendPublicError(res, 404, "No such radar frame or tile");
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Cache-Control", "public, max-age=86400");
      res.set_shared_content(*blob, "image/png");
    });
  }, http::Work::Pool);

  constexpr const char* kWeatherData = "/efb/mapbox-enroute-beta/weather/";
  server.Get(std::string(kWeatherData) + "latest.json", [&service](const http::Request&, http::Response& res) {
    guardedPublic(res, [&] {
      res.set_header("Access-Control-Allow-Origin", "*");
      res.set_header("Cache-Control", "no-cache");
      res.set_content(WeatherFields::manifest(service.now()).dump(), kJson);
    });
  });

  // File names are 1 to 40 letters, digits or underscores ending in .json or .geojson. The
  // optional updated_at_utc query value is passed on, or nullopt when absent, together with the
  // current time.
  server.Get(std::string(kWeatherData) + R"(([A-Za-z0-9_]{1,40}\.(?:geojson|json)))", [&service](const http::Request& req, http::Response& res) {
    guardedPublic(res, [&] {
      const auto asked = req.params.find("updated_at_utc");
      const auto file = service.fields().file(req.matches[1].str(),
                                              asked == req.params.end() ? std::nullopt : std::optional(asked->second), service.now());
      if (!file) return sendPublicError(res, 404, "No such weather file for this version");
      res.set_header("Access-Control-Allow-Origin", "*");
      // Each version has its own address (the query), so a cached copy never goes stale.
      res.set_header("Cache-Control", "public, max-age=3600");
      // The same URL returns gzip or plain bytes depending on Accept-Encoding, so shared caches
      // must keep the two apart.
      res.set_header("Vary", "Accept-Encoding");
      // The content type follows the requested extension, not the stored file.
      const char* type = req.matches[1].str().ends_with(".geojson") ? "application/geo+json" : kJson;
      if (acceptsGzip(req.get_header_value("Accept-Encoding"))) {
        res.set_header("Content-Encoding", "gzip");
        res.set_shared_content(file->gzip, type);
      } else {
        res.set_shared_content(file->plain, type);
      }
    });
  }, http::Work::Pool);
}

}  // namespace vireo::weather
