#pragma once
// HTTP routes of the chart endpoints (behind the backend's bearer check) and of the signed
// chart files (no token: the address itself is the permission).
#include <functional>

#include "chart_service.hpp"
#include "http/router.hpp"

namespace vireo::charts {

using Authorizer = std::function<bool(const http::Request&, http::Response&)>;

void registerRoutes(http::Router& server, ChartService& service, Authorizer authorize);

}  // namespace vireo::charts
