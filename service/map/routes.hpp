#pragma once
// HTTP routes of the map resources. The style sits behind the backend's bearer check
// (`authorize` writes the refusal and returns false); tiles, glyphs, sprite, terrain and
// imagery are public, as map clients fetch them without credentials.
#include <functional>

#include "map_service.hpp"

#include "http/router.hpp"

namespace vireo::map {

using Authorizer = std::function<bool(const http::Request&, http::Response&)>;

void registerRoutes(http::Router& server, MapService& service, Authorizer authorize);

}  // namespace vireo::map
