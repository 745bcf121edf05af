// HTTP front of the service: CORS, the client-key check, bearer
// authentication, routing to the Api handlers and the built interface at /.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api.hpp"
#include "http/router.hpp"
#include "http/server.hpp"
#include "web_files.hpp"

namespace vireo::service {

// The bearer check of a request; on refusal it writes the error reply and returns false.
using Authorize = std::function<bool(const http::Request&, http::Response&)>;
// Routes served beside the backend's own (the map resources), installed before the
// catch-all routes of the built interface.
using ExtraRoutes = std::function<void(http::Router&, const Authorize&)>;

// Writes an endpoint's reply: status, envelope, Retry-After when set.
void sendReply(http::Response& res, const ApiReply& reply);

// The HTTP limits the service's settings ask for.
http::Limits limitsFrom(const Settings& settings);

class HttpServer {
 public:
  explicit HttpServer(Api& api, ExtraRoutes extraRoutes = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds the configured address; port 0 picks a free port. Returns the port
  // or throws std::runtime_error.
  int bind();
  // Serves until stop(); returns false when the listener failed.
  bool run();
  void stop();
  // One request answered in process, without a socket (for fuzzing).
  http::Response exchange(std::string_view bytes) const { return server_->exchange(bytes); }

 private:
  void installRoutes();
  http::ServerHooks hooks();

  Api& api_;
  ExtraRoutes extraRoutes_;
  std::unique_ptr<WebFiles> webFiles_;
  http::Router router_;
  std::unique_ptr<http::Server> server_;
};

}  // namespace vireo::service
