/*
 * Puts the service on the generic HTTP server: builds the hooks, fills the route table, takes the
 * limits from the settings, then constructs the server over them. Every request first passes the
 * beforeRouting hook, which adds CORS headers, answers API preflights and rejects API calls that
 * lack the client key. Routing then reaches the public auth routes, the token-checked API routes,
 * any extra routes, the registration page and update downloads. Catch-alls for unknown API paths
 * and for the web interface come last. Error replies get a JSON envelope from the errorBody hook.
 */
#include "http_server.hpp"

#include <algorithm>
#include <filesystem>

#include "auth.hpp"
#include "log.hpp"

namespace vireo::service {

namespace {

constexpr std::string_view kApiPrefix = "/vireo-api";

void send(http::Response& res, const ApiReply& reply) { sendReply(res, reply); }

void sendError(http::Response& res, int status, const std::string& message) {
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
    case 416: return "Requested range not satisfiable";
    case 429: return "Too many requests";
    case 431: return "Request header too large";
    case 501: return "Not implemented";
    case 503: return "The service is busy; try again shortly";
    default: return status >= 500 ? "Internal service error" : "Request failed";
  }
}

// The prefix counts only as a whole path segment: "/vireo-api" and "/vireo-api/x" match,
// "/vireo-apix" does not.
bool isApiPath(const std::string& path) {
  return path.compare(0, kApiPrefix.size(), kApiPrefix) == 0 &&
         (path.size() == kApiPrefix.size() || path[kApiPrefix.size()] == '/');
}


}  // namespace

void sendReply(http::Response& res, const ApiReply& reply) {
  res.status = reply.status;
  if (reply.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
  // A ready-made text body is sent as it is. Otherwise the JSON is dumped compactly, without
  // escaping non-ASCII, and invalid UTF-8 is replaced rather than throwing.
  if (!reply.text.empty()) return res.set_content(reply.text, "application/json; charset=utf-8");
  res.set_content(reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json; charset=utf-8");
}

// Only these settings are carried over: maxHeaderLineBytes, writeTimeout and retryAfterSeconds
// keep the Limits defaults, and a thread count of 0 still means one per processor.
http::Limits limitsFrom(const Settings& s) {
  http::Limits limits;
  limits.maxBodyBytes = s.maxBodyBytes;
  limits.maxHeaderBytes = s.maxHeaderBytes;
  limits.maxHeaderCount = s.maxHeaderCount;
  limits.headerTimeout = std::chrono::milliseconds(s.headerTimeoutMs);
  limits.bodyTimeout = std::chrono::milliseconds(s.bodyTimeoutMs);
  limits.keepAliveTimeout = std::chrono::milliseconds(s.keepAliveTimeoutMs);
  limits.maxConnections = s.maxConnections;
  limits.maxRequestsPerConnection = s.maxRequestsPerConnection;
  limits.ioThreads = static_cast<std::size_t>(s.threads);
  limits.workerThreads = static_cast<std::size_t>(s.workerThreads);
  limits.workerQueue = s.workerQueue;
  return limits;
}

HttpServer::HttpServer(Api& api, ExtraRoutes extraRoutes)
    : api_(api), extraRoutes_(std::move(extraRoutes)), webFiles_(std::make_unique<WebFiles>(api.settings().webRoot)) {
  if (webFiles_->securityPolicy().empty())
    logEvent(LogLevel::Warn, "the web root has no content-security-policy.txt; pages go out without a policy",
             {{"webRoot", api_.settings().webRoot.string()}});
  installRoutes();
  // router_ is filled before the server is built. The server keeps a reference to it, so router_
  // must live as long as server_.
  server_ = std::make_unique<http::Server>(router_, limitsFrom(api_.settings()), hooks());
}

HttpServer::~HttpServer() = default;

int HttpServer::bind() { return server_->bind(api_.settings().host, api_.settings().port); }

bool HttpServer::run() { return server_->run(); }

void HttpServer::stop() { server_->stop(); }

http::ServerHooks HttpServer::hooks() {
  http::ServerHooks hooks;
  const auto& settings = api_.settings();
  hooks.beforeRouting = [this, &settings](const http::Request& req, http::Response& res) {
    // CORS headers are added for any listed Origin before the API check, so they also go on page
    // and file replies. An empty Origin never matches.
    const std::string origin = req.get_header_value("Origin");
    const bool allowed = !origin.empty() &&
                         std::find(settings.corsOrigins.begin(), settings.corsOrigins.end(), origin) != settings.corsOrigins.end();
    if (allowed) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Vary", "Origin");
    }
    // Paths outside the API prefix skip the preflight and key checks and go straight to routing.
    if (!isApiPath(req.path)) return false;
    // A preflight is answered here in full and never reaches a route: 204 with the allowed methods
    // and headers for a listed origin, 403 otherwise.
    if (req.method == "OPTIONS") {
      if (!allowed) {
        sendError(res, 403, "Origin not allowed");
      } else {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "x-beta-api-key, Authorization, Content-Type");
        res.set_header("Access-Control-Max-Age", "600");
      }
      return true;
    }
    // The key check follows the preflight branch, so OPTIONS needs no key. Any other API request
    // without the configured key gets 403 before routing.
    if (!constantTimeEquals(req.get_header_value("x-beta-api-key"), api_.secrets().betaApiKey)) {
      sendError(res, 403, "Missing or unknown client key");
      return true;
    }
    return false;
  };
  hooks.errorBody = [](http::Response& res, const std::string& message) {
    // An empty message, as from the server's own 404 or 500, becomes the usual wording for that
    // status.
    sendError(res, res.status, message.empty() ? defaultMessage(res.status) : message);
  };
  // With logging off, the hook stays empty and the server skips it.
  if (settings.logRequests) {
    hooks.log = [](const http::Request& req, const http::Response& res) {
      logEvent(LogLevel::Info, "request", {{"method", req.method}, {"path", req.path}, {"status", res.status}});
    };
  }
  return hooks;
}

void HttpServer::installRoutes() {
  auto& svr = router_;

  const std::string p(kApiPrefix);
  // Public endpoints.
  // Verifying a password is the costliest request: it runs on the worker pool.
  svr.Post(p + "/auth/login/pre-auth", [this](const http::Request& req, http::Response& res) {
    send(res, Api::guard([&] { return api_.loginPreAuth(req.body, req.remoteAddress); }));
  }, http::Work::Pool);
  svr.Post(p + "/auth/refresh", [this](const http::Request& req, http::Response& res) {
    send(res, Api::guard([&] { return api_.refresh(req.get_header_value("Authorization")); }));
  });
  for (const char* path : {"/auth/oidc/start", "/auth/oidc/callback"}) {
    svr.Post(p + path, [this](const http::Request&, http::Response& res) {
      send(res, Api::guard([&] { return api_.singleSignOnUnavailable(); }));
    });
  }

  // Endpoints that need a valid access token.
  using Handler = std::function<ApiReply(std::int64_t userId, const http::Request&)>;
  // Wraps a handler that needs a user. authenticate runs as the handler's argument inside the same
  // guard call, so the handler runs only after it has returned a user id.
  const auto authorized = [this](Handler handler) {
    return [this, handler = std::move(handler)](const http::Request& req, http::Response& res) {
      send(res, Api::guard([&] { return handler(api_.authenticate(req.get_header_value("Authorization")), req); }));
    };
  };
  // The capture excludes '/', so matches[1] is always a single path segment.
  svr.Get(p + R"(/info/airport/icao/([^/]+))", authorized([this](std::int64_t, const http::Request& req) {
    return api_.airportByIcao(req.matches[1].str());
  }));
  svr.Get(p + "/info/airac", authorized([this](std::int64_t, const http::Request&) { return api_.airacs(); }));
  svr.Get(p + R"(/airport/([^/]+)/runways)", authorized([this](std::int64_t, const http::Request& req) {
    return api_.runways(req.matches[1].str());
  }));
  svr.Get(p + R"(/airport/([^/]+)/frequencies)", authorized([this](std::int64_t, const http::Request& req) {
    return api_.frequencies(req.matches[1].str());
  }));
  svr.Get(p + "/search/text", authorized([this](std::int64_t, const http::Request& req) {
    return api_.searchText(Query(req.params.begin(), req.params.end()), BodyForm::Text);
  }));
  svr.Get(p + "/map/search/by-location", authorized([this](std::int64_t, const http::Request& req) {
    return api_.searchByLocation(Query(req.params.begin(), req.params.end()), BodyForm::Text);
  }));
  svr.Get(p + "/user/history", authorized([this](std::int64_t user, const http::Request&) { return api_.history(user); }));
  svr.Post(p + "/user/history/add", authorized([this](std::int64_t user, const http::Request& req) {
    return api_.historyAdd(user, req.body);
  }));
  svr.Post(p + "/user/history/delete", authorized([this](std::int64_t user, const http::Request& req) {
    return api_.historyDelete(user, req.body);
  }));
  svr.Get(p + "/user/pinboard", authorized([this](std::int64_t user, const http::Request&) { return api_.pinboard(user); }));
  svr.Post(p + "/user/pinboard", authorized([this](std::int64_t user, const http::Request& req) {
    return api_.pinboardPost(user, req.body);
  }));

  if (extraRoutes_) {
    // Extra routes receive a check they can call. It returns true when the Authorization header
    // authenticates. Otherwise it writes the refusal into the response and returns false, treating
    // a 200 from the guard as success.
    extraRoutes_(svr, [this](const http::Request& req, http::Response& res) {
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
  const auto pageRequestOf = [](const http::Request& req) {
    // Builds the page input from the body, cookie, language header and client address, the same
    // way for the form and for its submission.
    return PageRequest{req.body, req.get_header_value("Cookie"), req.get_header_value("Accept-Language"), req.remoteAddress};
  };
  const auto sendPage = [](http::Response& res, const PageReply& page) {
    res.status = page.status;
    for (const auto& [name, value] : page.headers) res.set_header(name, value);
    res.set_content(page.html, "text/html; charset=utf-8");
  };
  svr.Get("/register", [this, pageRequestOf, sendPage](const http::Request& req, http::Response& res) {
    sendPage(res, api_.registrationForm(pageRequestOf(req)));
  });
  // Submitting the form runs on the worker pool, like the login pre-auth route.
  svr.Post("/register", [this, pageRequestOf, sendPage](const http::Request& req, http::Response& res) {
    sendPage(res, api_.registrationSubmit(pageRequestOf(req)));
  }, http::Work::Pool);

  // The update folder: one file name per request, nothing below it.
  svr.Get(R"(/efb/vireo-update/([A-Za-z0-9._-]+))", [this](const http::Request& req, http::Response& res) {
    const std::string name = req.matches[1].str();
    std::error_code ec;
    const auto file = api_.settings().updateDir / name;
    // The pattern allows no '/', and names made only of dots, such as "..", are rejected here, so
    // only regular files directly in updateDir are served. A failed file check also gives 404.
    if (name.find_first_not_of('.') == std::string::npos || !std::filesystem::is_regular_file(file, ec))
      return sendError(res, 404, "Not found");
    res.set_header("Cache-Control", "no-cache");
    // The server streams the file from disk, and no-cache makes clients revalidate it on each
    // request.
    res.set_file_content(file, contentTypeFor(name));
  });

  // Unknown backend paths, then the built interface.
  svr.Post(R"(/.*)", [](const http::Request& req, http::Response& res) {
    // Catches any POST that no earlier route took: 404 under the API prefix, 405 elsewhere. These
    // catch-alls come last because the first matching route wins.
    sendError(res, isApiPath(req.path) ? 404 : 405, isApiPath(req.path) ? "Unknown endpoint" : "Method not allowed");
  });
  svr.Get(R"(/.*)", [this](const http::Request& req, http::Response& res) {
    if (isApiPath(req.path)) return sendError(res, 404, "Unknown endpoint");
    // resolve yields either a path to serve or a refusal carrying its status and message.
    const auto file = webFiles_->resolve(req.path);
    if (const auto* refusal = std::get_if<WebFileRefusal>(&file)) return sendError(res, refusal->status, refusal->message);
    webFiles_->send(std::get<std::filesystem::path>(file), req.path, req, res);
  });
}

}  // namespace vireo::service
