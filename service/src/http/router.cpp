/*
 * Keeps routes in the order they were added and returns the first one whose method and regular
 * expression both match the decoded path, so broad patterns must be added after narrower ones.
 * HEAD looks up the GET routes, and OPTIONS routes always run inline with no quick handler.
 */
#include "http/router.hpp"

namespace vireo::http {

void Router::add(std::string method, const std::string& pattern, Handler handler, Work work, QuickHandler quick) {
  routes_.push_back({std::move(method), std::regex(pattern), std::move(handler), work, std::move(quick)});
}

void Router::Get(const std::string& pattern, Handler handler, Work work, QuickHandler quick) {
  add("GET", pattern, std::move(handler), work, std::move(quick));
}

void Router::Post(const std::string& pattern, Handler handler, Work work, QuickHandler quick) {
  add("POST", pattern, std::move(handler), work, std::move(quick));
}

void Router::Options(const std::string& pattern, Handler handler) {
  add("OPTIONS", pattern, std::move(handler), Work::Inline, {});
}

const Router::Route* Router::find(const std::string& method, const std::string& path, std::smatch& matches) const {
  const std::string& wanted = method == "HEAD" ? std::string("GET") : method;
  for (const auto& route : routes_) {
    // regex_match must cover the whole path, so a pattern "/a" does not match "/a/b".
    if (route.method == wanted && std::regex_match(path, matches, route.pattern)) return &route;
  }
  return nullptr;
}

}  // namespace vireo::http
