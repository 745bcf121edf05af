/*
 * Starts a real test service that builds the DispatchService and registers its routes during
 * setup, then signs in the demo user and a second user and reads both users' row ids from the
 * database. Requests go through the service's own client with bearer tokens. The records clock is
 * the API clock plus recordsOffsetMs, read on every call. This lets tests age flights and OFPs
 * while the sign-in tokens, checked against the API clock alone, stay valid.
 */
#include "dispatch_fixture.hpp"

#include <gtest/gtest.h>

#include "dispatch_routes.hpp"

namespace vireo::dispatch::testing {

DispatchHttp::DispatchHttp()
    : service({}, [this](http::Router& routes, service::Api& api, const service::Settings& settings) {
        // The clock lambda loads recordsOffsetMs each time it runs, so a test that stores a new
        // offset shifts every later record time at once. The demo pilot id passed in
        // DispatchOptions is the one the seeded plan is later imported by.
        dispatch = std::make_unique<DispatchService>(settings.databaseFile(), [this, &api] { return api.nowMs() + recordsOffsetMs.load(); },
                                                     DispatchOptions{settings.demoUser, "800100", settings.weatherSeed});
        dispatch->prepare();
        registerRoutes(routes, *dispatch, [&api](const http::Request& req) {
          return api.authenticate(req.get_header_value("Authorization"));
        });
      }) {
  // value() falls back to an empty token when the sign-in reply has no access_token, so the
  // failure shows up later as refused requests.
  demoToken = service.signIn().value("access_token", "");
  service.addUser("otherpilot", "another long password");
  otherToken = service.signIn("otherpilot", "another long password").value("access_token", "");
  demoUser = userIdOf(TestService::kDemoUser);
  otherUser = userIdOf("otherpilot");
}

Reply DispatchHttp::postIn(const std::string& language, const std::string& path, const nlohmann::json& body,
                           const std::string& token) const {
  auto client = service.client();
  return service::testing::toReply(client.Post(("/vireo-api/dispatch" + path).c_str(),
                                               {{"Authorization", "Bearer " + token}, {"Accept-Language", language}},
                                               body.dump(), "application/json"));
}

std::int64_t DispatchHttp::userIdOf(const std::string& username) const {
  service::Database db(service.settings.databaseFile());
  auto s = db.prepare("SELECT id FROM users WHERE username = ?");
  s.bind(1, username);
  EXPECT_TRUE(s.step());
  return s.getInt(0);
}

}  // namespace vireo::dispatch::testing
