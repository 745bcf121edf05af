// A real service with the dispatch routes, signed in as the demo user and as a second user.
#pragma once

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "dispatch_service.hpp"
#include "service_fixture.hpp"

namespace vireo::dispatch::testing {

using service::testing::Reply;
using service::testing::TestService;

class DispatchHttp {
 public:
  DispatchHttp();

  Reply get(const std::string& path, const std::string& token) const { return service.get("/dispatch" + path, token); }
  Reply post(const std::string& path, const nlohmann::json& body, const std::string& token) const {
    return service.post("/dispatch" + path, body.dump(), token);
  }
  // POST with an Accept-Language header.
  Reply postIn(const std::string& language, const std::string& path, const nlohmann::json& body, const std::string& token) const;
  std::int64_t userIdOf(const std::string& username) const;

  // Moves the dispatch records' clock alone (the sign-in tokens stay valid).
  std::atomic<std::int64_t> recordsOffsetMs{0};
  std::unique_ptr<DispatchService> dispatch;
  TestService service;
  std::string demoToken, otherToken;
  std::int64_t demoUser = 0, otherUser = 0;
};

}  // namespace vireo::dispatch::testing
