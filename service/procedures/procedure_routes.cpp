/*
 * Registers the procedures endpoint: each request must first pass authorize, then the service
 * builds the reply text, and anything it throws becomes a reply through Api::guard.
 */
#include "procedures/procedure_routes.hpp"

#include "api.hpp"
#include "http_server.hpp"

namespace vireo::service {

void registerProcedureRoutes(http::Router& server, ProcedureService& service,
                             std::function<bool(const http::Request&, http::Response&)> authorize) {
  server.Get(R"(/vireo-api/airport/([^/]+)/procedures)", [&service, authorize](const http::Request& req, http::Response& res) {
    if (!authorize(req, res)) return;
    const ApiReply reply = Api::guard([&] {
      const auto type = req.params.find("type");
      ApiReply served;
      served.text = service.airportProceduresReply(req.matches[1].str(),
                                                   type == req.params.end() ? std::string_view() : type->second);
      return served;
    });
    sendReply(res, reply);
  });
}

}  // namespace vireo::service
