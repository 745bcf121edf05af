// The route table: method and path pattern to handler, first match wins.
#pragma once

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "http/message.hpp"

namespace vireo::http {

using Handler = std::function<void(const Request&, Response&)>;

// Where a handler runs: on the connection's own thread (quick work), or on the
// bounded worker pool (password hashing, rendering), refused with 503 when full.
enum class Work { Inline, Pool };
// Decides per request whether a Pool route can still answer inline (a cached tile).
using InlineWhen = std::function<bool(const Request&)>;

class Router {
 public:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
    Work work = Work::Inline;
    InlineWhen inlineWhen;
  };

  void Get(const std::string& pattern, Handler handler, Work work = Work::Inline, InlineWhen inlineWhen = {});
  void Post(const std::string& pattern, Handler handler, Work work = Work::Inline, InlineWhen inlineWhen = {});
  void Options(const std::string& pattern, Handler handler);

  // The route for the method and path (HEAD uses the GET routes), its captures in `matches`.
  const Route* find(const std::string& method, const std::string& path, std::smatch& matches) const;

 private:
  void add(std::string method, const std::string& pattern, Handler handler, Work work, InlineWhen inlineWhen);
  std::vector<Route> routes_;
};

}  // namespace vireo::http
