#pragma once
// HTTP routes of the weather endpoints, behind the backend's bearer check.
#include <functional>

#include "http/router.hpp"
#include "weather_service.hpp"

namespace vireo::weather {

using Authorizer = std::function<bool(const http::Request&, http::Response&)>;

void registerRoutes(http::Router& server, WeatherService& service, Authorizer authorize);

}  // namespace vireo::weather
