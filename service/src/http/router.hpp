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
// Tried on the connection's own thread before a Pool route's handler: answers from what is
// at hand (a cached tile) and returns true, or returns false leaving the response untouched.
using QuickHandler = std::function<bool(const Request&, Response&)>;

class Router {
 public:
  struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
    Work work = Work::Inline;
    QuickHandler quick;
  };

  void Get(const std::string& pattern, Handler handler, Work work = Work::Inline, QuickHandler quick = {});
  void Post(const std::string& pattern, Handler handler, Work work = Work::Inline, QuickHandler quick = {});
  void Options(const std::string& pattern, Handler handler);

  // The route for the method and path (HEAD uses the GET routes), its captures in `matches`.
  const Route* find(const std::string& method, const std::string& path, std::smatch& matches) const;

 private:
  void add(std::string method, const std::string& pattern, Handler handler, Work work, QuickHandler quick);
  std::vector<Route> routes_;
};

}  // namespace vireo::http
