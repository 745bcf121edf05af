#pragma once
// HTTP routes of the weather endpoints, behind the backend's bearer check.
#include <functional>
#include <string>

#include "http/router.hpp"
#include "weather_service.hpp"

namespace vireo::weather {

using Authorizer = std::function<bool(const http::Request&, http::Response&)>;

// `publicBase` answers the scheme://host[:port] clients reach this service at (the radar index
// names its tile host with it); it is read per request, as the port may be bound after this.
void registerRoutes(http::Router& server, WeatherService& service, Authorizer authorize,
                    std::function<std::string()> publicBase);

}  // namespace vireo::weather
