#include "http_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "auth.hpp"
#include "log.hpp"

namespace vireo::service {

namespace {

constexpr std::string_view kApiPrefix = "/vireo-api";

void send(httplib::Response& res, const ApiReply& reply) {
  res.status = reply.status;
  if (!reply.text.empty()) return res.set_content(reply.text, "application/json; charset=utf-8");
  res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

void sendError(httplib::Response& res, int status, const std::string& message) {
  send(res, {status, envelope(status, message, nullptr)});
}

std::string defaultMessage(int status) {
  switch (status) {
    case 400: return "Bad request";
    case 401: return "Authentication required";
    case 403: return "Forbidden";
    case 404: return "Not found";
    case 405: return "Method not allowed";
    case 413: return "Request body too large";
    case 414: return "Request address too long";
    case 501: return "Not implemented";
    default: return status >= 500 ? "Internal service error" : "Request failed";
  }
}

bool isApiPath(const std::string& path) {
  return path.compare(0, kApiPrefix.size(), kApiPrefix) == 0 &&
         (path.size() == kApiPrefix.size() || path[kApiPrefix.size()] == '/');
}

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

HttpServer::HttpServer(Api& api, ExtraRoutes extraRoutes)
    : api_(api), extraRoutes_(std::move(extraRoutes)), server_(std::make_unique<httplib::Server>()),
      webFiles_(std::make_unique<WebFiles>(api.settings().webRoot)) {
  const int threads = api_.settings().threads;
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  server_->set_payload_max_length(api_.settings().maxBodyBytes);
  server_->set_keep_alive_max_count(100000);
  // Replies go out as header and body writes; without this, delayed ACKs stall each one.
  server_->set_tcp_nodelay(true);
  installRoutes();
}

HttpServer::~HttpServer() = default;

int HttpServer::bind() {
  const auto& s = api_.settings();
  int port = s.port;
  if (port == 0) {
    port = server_->bind_to_any_port(s.host);
  } else if (!server_->bind_to_port(s.host, port)) {
    port = -1;
  }
  if (port < 0) throw std::runtime_error("cannot listen on " + s.host + ":" + std::to_string(s.port));
  return port;
}

bool HttpServer::run() { return server_->listen_after_bind(); }

void HttpServer::stop() { server_->stop(); }

void HttpServer::installRoutes() {
  auto& svr = *server_;
  const auto& settings = api_.settings();

  svr.set_pre_routing_handler([this, &settings](const httplib::Request& req, httplib::Response& res) {
    const std::string origin = req.get_header_value("Origin");
    const bool allowed = !origin.empty() &&
                         std::find(settings.corsOrigins.begin(), settings.corsOrigins.end(), origin) != settings.corsOrigins.end();
    if (allowed) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
    if (!isApiPath(req.path)) return httplib::Server::HandlerResponse::Unhandled;
    if (req.method == "OPTIONS") {
      if (!allowed) {
        sendError(res, 403, "Origin not allowed");
      } else {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "x-beta-api-key, Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
      }
      return httplib::Server::HandlerResponse::Handled;
    }
    if (!constantTimeEquals(req.get_header_value("x-beta-api-key"), api_.secrets().betaApiKey)) {
      sendError(res, 403, "Missing or unknown client key");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) sendError(res, res.status, defaultMessage(res.status));
  });

  svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    sendError(res, 500, defaultMessage(500));
  });

  if (settings.logRequests) {
    svr.set_logger([](const httplib::Request& req, const httplib::Response& res) {
      logEvent(LogLevel::Info, "request", {{"method", req.method}, {"path", req.path}, {"status", res.status}});
    });
  }

  const std::string p(kApiPrefix);
  // Public endpoints.
  svr.Post(p + "/auth/login/pre-auth", [this](const httplib::Request& req, httplib::Response& res) {
    send(res, Api::guard([&] { return api_.loginPreAuth(req.body); }));
  });
  svr.Post(p + "/auth/refresh", [this](const httplib::Request& req, httplib::Response& res) {
    send(res, Api::guard([&] { return api_.refresh(req.get_header_value("Authorization")); }));
  });
  for (const char* path : {"/auth/oidc/start", "/auth/oidc/callback"}) {
    svr.Post(p + path, [this](const httplib::Request&, httplib::Response& res) {
      send(res, Api::guard([&] { return api_.singleSignOnUnavailable(); }));
    });
  }

  // Endpoints that need a valid access token.
  using Handler = std::function<ApiReply(std::int64_t userId, const httplib::Request&)>;
  const auto authorized = [this](Handler handler) {
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
      send(res, Api::guard([&] { return handler(api_.authenticate(req.get_header_value("Authorization")), req); }));
    };
  };
  svr.Get(p + R"(/info/airport/icao/([^/]+))", authorized([this](std::int64_t, const httplib::Request& req) {
    return api_.airportByIcao(req.matches[1].str());
  }));
  svr.Get(p + "/info/airac", authorized([this](std::int64_t, const httplib::Request&) { return api_.airacs(); }));
  svr.Get(p + R"(/airport/([^/]+)/runways)", authorized([this](std::int64_t, const httplib::Request& req) {
    return api_.runways(req.matches[1].str());
  }));
  svr.Get(p + R"(/airport/([^/]+)/frequencies)", authorized([this](std::int64_t, const httplib::Request& req) {
    return api_.frequencies(req.matches[1].str());
  }));
  svr.Get(p + "/search/text", authorized([this](std::int64_t, const httplib::Request& req) {
    return api_.searchText(Query(req.params.begin(), req.params.end()), BodyForm::Text);
  }));
  svr.Get(p + "/map/search/by-location", authorized([this](std::int64_t, const httplib::Request& req) {
    return api_.searchByLocation(Query(req.params.begin(), req.params.end()), BodyForm::Text);
  }));
  svr.Get(p + "/user/history", authorized([this](std::int64_t user, const httplib::Request&) { return api_.history(user); }));
  svr.Post(p + "/user/history/add", authorized([this](std::int64_t user, const httplib::Request& req) {
    return api_.historyAdd(user, req.body);
  }));
  svr.Post(p + "/user/history/delete", authorized([this](std::int64_t user, const httplib::Request& req) {
    return api_.historyDelete(user, req.body);
  }));
  svr.Get(p + "/user/pinboard", authorized([this](std::int64_t user, const httplib::Request&) { return api_.pinboard(user); }));
  svr.Post(p + "/user/pinboard", authorized([this](std::int64_t user, const httplib::Request& req) {
    return api_.pinboardPost(user, req.body);
  }));

  if (extraRoutes_) {
    extraRoutes_(svr, [this](const httplib::Request& req, httplib::Response& res) {
      const ApiReply refusal = Api::guard([&] {
        api_.authenticate(req.get_header_value("Authorization"));
        return ApiReply{200, nullptr};
      });
      if (refusal.status == 200) return true;
      send(res, refusal);
      return false;
    });
  }

  // The account registration page: server-rendered HTML outside the backend prefix.
  const auto pageRequestOf = [](const httplib::Request& req) {
    return PageRequest{req.body, req.get_header_value("Cookie"), req.get_header_value("Accept-Language"), req.remote_addr};
  };
  const auto sendPage = [](httplib::Response& res, const PageReply& page) {
    res.status = page.status;
    for (const auto& [name, value] : page.headers) res.set_header(name, value);
    res.set_content(page.html, "text/html; charset=utf-8");
  };
  svr.Get("/register", [this, pageRequestOf, sendPage](const httplib::Request& req, httplib::Response& res) {
    sendPage(res, api_.registrationForm(pageRequestOf(req)));
  });
  svr.Post("/register", [this, pageRequestOf, sendPage](const httplib::Request& req, httplib::Response& res) {
    sendPage(res, api_.registrationSubmit(pageRequestOf(req)));
  });

  // The update folder: one file name per request, nothing below it.
  svr.Get(R"(/efb/vireo-update/([A-Za-z0-9._-]+))", [this](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    std::error_code ec;
    const auto file = api_.settings().updateDir / name;
    if (name.find_first_not_of('.') == std::string::npos || !std::filesystem::is_regular_file(file, ec))
      return sendError(res, 404, "Not found");
    res.set_header("Cache-Control", "no-cache");
    res.set_content(readFile(file), contentTypeFor(name));
  });

  // Unknown backend paths, then the built interface.
  svr.Post(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    sendError(res, isApiPath(req.path) ? 404 : 405, isApiPath(req.path) ? "Unknown endpoint" : "Method not allowed");
  });
  svr.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
    if (isApiPath(req.path)) return sendError(res, 404, "Unknown endpoint");
    const auto file = webFiles_->resolve(req.path);
    if (const auto* refusal = std::get_if<WebFileRefusal>(&file)) return sendError(res, refusal->status, refusal->message);
    webFiles_->send(std::get<std::filesystem::path>(file), req.path, req, res);
  });
}

}  // namespace vireo::service
