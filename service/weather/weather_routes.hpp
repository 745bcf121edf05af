#pragma once
// HTTP routes of the weather endpoints, behind the backend's bearer check.
#include <functional>

#include "weather_service.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace vireo::weather {

using Authorizer = std::function<bool(const httplib::Request&, httplib::Response&)>;

void registerRoutes(httplib::Server& server, WeatherService& service, Authorizer authorize);

}  // namespace vireo::weather
