// The dispatch endpoints under /vireo-api/dispatch/.
#pragma once

#include <cstdint>
#include <functional>

#include "dispatch_service.hpp"
#include "http/router.hpp"

namespace vireo::dispatch {

// The signed-in user of a request; throws ApiError 401.
using UserOf = std::function<std::int64_t(const http::Request&)>;

void registerRoutes(http::Router& router, DispatchService& service, UserOf userOf);

}  // namespace vireo::dispatch
