#include "weather_routes.hpp"

#include <httplib.h>

#include "api.hpp"

namespace vireo::weather {

namespace {

void send(httplib::Response& res, const service::ApiReply& reply) {
  res.status = reply.status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

}  // namespace

void registerRoutes(httplib::Server& server, WeatherService& service, Authorizer authorize) {
  const auto route = [&server, &service, authorize](const char* path, nlohmann::json (WeatherService::*product)(std::string_view)) {
    server.Get(path, [&service, authorize, product](const httplib::Request& req, httplib::Response& res) {
      if (!authorize(req, res)) return;
      send(res, service::Api::guard([&] {
        if (!req.has_param("ids")) throw service::ApiError(400, "ids: at least one ICAO code is required");
        return service::ApiReply{200, service::envelope(0, "success", (service.*product)(req.get_param_value("ids")))};
      }));
    });
  };
  route("/vireo-api/weather/metar", &WeatherService::metars);
  route("/vireo-api/weather/taf", &WeatherService::tafs);
}

}  // namespace vireo::weather
