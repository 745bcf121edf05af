#pragma once
// HTTP routes of the simulated online network (no token: public like the network's own
// service) and of the public sector files.
#include "http/router.hpp"
#include "traffic_service.hpp"

namespace vireo::traffic {

void registerRoutes(http::Router& server, TrafficService& service);

}  // namespace vireo::traffic
