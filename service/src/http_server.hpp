// HTTP front of the service: CORS, the client-key check, bearer
// authentication, routing to the Api handlers and the built interface at /.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api.hpp"
#include "web_files.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace vireo::service {

// The bearer check of a request; on refusal it writes the error reply and returns false.
using Authorize = std::function<bool(const httplib::Request&, httplib::Response&)>;
// Routes served beside the backend's own (the map resources), installed before the
// catch-all routes of the built interface.
using ExtraRoutes = std::function<void(httplib::Server&, const Authorize&)>;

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

 private:
  void installRoutes();

  Api& api_;
  ExtraRoutes extraRoutes_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<WebFiles> webFiles_;
};

}  // namespace vireo::service
