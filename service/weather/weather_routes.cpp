#include "weather_routes.hpp"

#include "api.hpp"

namespace vireo::weather {

namespace {

void send(http::Response& res, const service::ApiReply& reply) {
  res.status = reply.status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

}  // namespace

void registerRoutes(http::Router& server, WeatherService& service, Authorizer authorize) {
  const auto route = [&server, &service, authorize](const char* path, nlohmann::json (WeatherService::*product)(std::string_view)) {
    server.Get(path, [&service, authorize, product](const http::Request& req, http::Response& res) {
      if (!authorize(req, res)) return;
      send(res, service::Api::guard([&] {
        const auto ids = req.params.find("ids");
        if (ids == req.params.end()) throw service::ApiError(400, "ids: at least one ICAO code is required");
        return service::ApiReply{200, service::envelope(0, "success", (service.*product)(ids->second))};
      }));
    });
  };
  route("/vireo-api/weather/metar", &WeatherService::metars);
  route("/vireo-api/weather/taf", &WeatherService::tafs);
}

}  // namespace vireo::weather
