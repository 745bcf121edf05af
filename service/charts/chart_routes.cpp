/*
 * Binds the chart service to HTTP. Three JSON endpoints under one base path each call the
 * authorizer first and wrap the service's result in the success envelope. One route serves signed
 * files and checks no token. Every handler runs on the worker pool, and errors the service throws
 * come back through Api::guard as the reply.
 */
#include "chart_routes.hpp"

#include "api.hpp"
#include "http_server.hpp"

namespace vireo::charts {

namespace {

using service::ApiReply;

ApiReply ok(nlohmann::json data) { return {200, service::envelope(0, "success", std::move(data))}; }

// A missing query parameter becomes an empty string, which signedFile refuses as malformed.
std::string param(const http::Request& req, const char* name) {
  const auto it = req.params.find(name);
  return it == req.params.end() ? std::string() : it->second;
}

}  // namespace

void registerRoutes(http::Router& server, ChartService& service, Authorizer authorize) {
  const std::string base = "/vireo-api/charts/jeppesen/";
  // `service` is captured by reference, so it must outlive the router; the authorizer is copied
  // into each handler.
  server.Get(base + "image/([^/]+)", [&service, authorize](const http::Request& req, http::Response& res) {
    if (!authorize(req, res)) return;
    service::sendReply(res, service::Api::guard([&] { return ok(service.fileAddress(req.matches[1].str())); }));
  }, http::Work::Pool);
  server.Get(base + "geo/([^/]+)/coordinate/([^/]+)", [&service, authorize](const http::Request& req, http::Response& res) {
    if (!authorize(req, res)) return;
    service::sendReply(res, service::Api::guard([&] {
      return ok(service.georeference(req.matches[1].str(), req.matches[2].str()));
    }));
  }, http::Work::Pool);
  // "[^/]+" cannot span a slash, so image/… and geo/…/coordinate/… paths never match this
  // catalogue route.
  server.Get(base + "([^/]+)", [&service, authorize](const http::Request& req, http::Response& res) {
    if (!authorize(req, res)) return;
    service::sendReply(res, service::Api::guard([&] { return ok(service.catalogue(req.matches[1].str())); }));
  }, http::Work::Pool);

  // Cross-origin headers for the page's origins come from the server's hook, as for every file.
  server.Get(R"(/chart-files/([^/]+)\.(png|pdf))", [&service](const http::Request& req, http::Response& res) {
    ChartFile file;
    // The lambda stores the file and returns a placeholder 200, so any other status means the
    // service refused the address.
    const ApiReply refusal = service::Api::guard([&] {
      file = service.signedFile(req.matches[1].str(), req.matches[2].str(), param(req, "expires"), param(req, "signature"));
      return ApiReply{200, nullptr};
    });
    if (refusal.status != 200) {
      // Refusals are marked uncacheable so an expired or altered address is never served from a
      // cache.
      res.set_header("Cache-Control", "no-store");
      return service::sendReply(res, refusal);
    }
    // A served file may be kept by the client for 300 seconds.
    res.set_header("Cache-Control", "private, max-age=300");
    res.set_shared_content(file.bytes, file.mediaType);
  }, http::Work::Pool);
}

}  // namespace vireo::charts
