#pragma once
// HTTP route of the procedures endpoint, behind the backend's bearer check.
#include <functional>

#include "http/router.hpp"
#include "procedures/procedure_service.hpp"

namespace vireo::service {

void registerProcedureRoutes(http::Router& server, ProcedureService& service,
                             std::function<bool(const http::Request&, http::Response&)> authorize);

}  // namespace vireo::service
