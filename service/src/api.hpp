// The backend endpoints as plain functions from request parts to an envelope
// reply. The HTTP layer (http_server) only routes and checks headers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <string_view>

#include "db.hpp"
#include "settings.hpp"

namespace vireo::service {

struct ApiReply {
  int status = 200;
  nlohmann::json body;  // always an envelope {code, message, data}
};

// A failure that becomes an HTTP error status with an envelope.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

using Query = std::multimap<std::string, std::string>;

nlohmann::json envelope(int code, std::string_view message, nlohmann::json data);

class Api {
 public:
  using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch

  Api(const Settings& settings, Secrets secrets, Clock clock = {});

  const Settings& settings() const { return settings_; }
  const Secrets& secrets() const { return secrets_; }
  std::int64_t nowMs() const { return clock_(); }

  // Creates the schema and, when absent, the demo account.
  void prepareDatabase();

  // The user id carried by a valid "Bearer <access token>" header; throws 401.
  std::int64_t authenticate(std::string_view authorization) const;

  ApiReply loginPreAuth(std::string_view body);
  ApiReply refresh(std::string_view authorization);
  ApiReply singleSignOnUnavailable() const;

  ApiReply airportByIcao(std::string_view icao);
  ApiReply airacs();
  ApiReply runways(std::string_view icao);
  ApiReply frequencies(std::string_view icao);
  ApiReply searchText(const Query& query);
  ApiReply searchByLocation(const Query& query);

  ApiReply history(std::int64_t userId);
  ApiReply historyAdd(std::int64_t userId, std::string_view body);
  ApiReply historyDelete(std::int64_t userId, std::string_view body);
  ApiReply pinboard(std::int64_t userId);
  ApiReply pinboardPost(std::int64_t userId, std::string_view body);

  // Runs `handler`, turning ApiError and unexpected exceptions into envelopes.
  static ApiReply guard(const std::function<ApiReply()>& handler);

 private:
  std::string issueRefreshToken(Database& db, std::int64_t userId, const std::string& family);
  nlohmann::json tokenReply(Database& db, std::int64_t userId, const std::string& username, const std::string& family);
  std::string requireAirportIdent(Database& db, std::string_view icao);

  Settings settings_;
  Secrets secrets_;
  Clock clock_;
  DatabasePool pool_;
  std::string decoyHash_;  // verified against when the user is unknown, to keep timing even
  std::counting_semaphore<64> hashSlots_{2};  // Argon2id uses 64 MiB per verification
};

// Adds a user with a freshly salted password hash; throws std::runtime_error
// when the name is taken or invalid.
std::int64_t addUser(Database& db, std::string_view username, std::string_view password, std::int64_t nowMs);

}  // namespace vireo::service
