// The backend endpoints as plain functions from request parts to an envelope
// reply. The HTTP layer (http_server) only routes and checks headers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "db.hpp"
#include "registration.hpp"
#include "login_throttle.hpp"
#include "confirmed_users.hpp"
#include "revoked_families.hpp"
#include "search_index.hpp"
#include "settings.hpp"

namespace vireo::service {

struct ApiReply {
  int status = 200;
  nlohmann::json body;  // always an envelope {code, message, data}
  std::string text{};   // when set, the envelope already serialised (and `body` is unused)
  int retryAfterSeconds = 0;  // when set, sent as Retry-After
};

// Whether a reply carries its body as JSON, or as the text to send.
enum class BodyForm { Json, Text };

// A failure that becomes an HTTP error status with an envelope; the envelope
// code is the status unless the failure has a code of its own.
class ApiError : public std::runtime_error {
 public:
  ApiError(int status, const std::string& message, int code = 0, int retryAfterSeconds = 0)
      : std::runtime_error(message),
        status_(status),
        code_(code == 0 ? status : code),
        retryAfterSeconds_(retryAfterSeconds) {}
  int status() const { return status_; }
  int code() const { return code_; }
  int retryAfterSeconds() const { return retryAfterSeconds_; }

 private:
  int status_;
  int code_;
  int retryAfterSeconds_;
};

// Envelope code of a sign-in refused because its time stamp is too far from
// the service's clock (the device clock is wrong), as opposed to 401 for
// wrong credentials.
inline constexpr int kLoginClockSkewCode = 4011;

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
  // Refused too: a token of a revoked session family, one issued in the future and one
  // whose user no longer exists (seen within `userTrustSeconds` of the deletion).
  std::int64_t authenticate(std::string_view authorization);

  // `clientAddress` is the peer's address, for throttling repeated failures.
  ApiReply loginPreAuth(std::string_view body, std::string_view clientAddress = {});
  ApiReply refresh(std::string_view authorization);
  ApiReply singleSignOnUnavailable() const;

  // The registration page (GET) and its submission (POST).
  PageReply registrationForm(const PageRequest& request);
  PageReply registrationSubmit(const PageRequest& request);
  // Creates an account with an Argon2id password hash; throws UsernameTaken.
  std::int64_t createAccount(std::string_view username, std::string_view password);

  ApiReply airportByIcao(std::string_view icao);
  ApiReply airacs();
  ApiReply runways(std::string_view icao);
  ApiReply frequencies(std::string_view icao);
  // The search index of the current navigation data, or null until it is
  // built. Built, and rebuilt after an import, on a thread of its own; the
  // searches use the database while there is none.
  std::shared_ptr<const SearchIndex> searchIndex();
  ApiReply searchText(const Query& query, BodyForm form = BodyForm::Json);
  ApiReply searchByLocation(const Query& query, BodyForm form = BodyForm::Json);

  ApiReply history(std::int64_t userId);
  ApiReply historyAdd(std::int64_t userId, std::string_view body);
  ApiReply historyDelete(std::int64_t userId, std::string_view body);
  ApiReply pinboard(std::int64_t userId);
  ApiReply pinboardPost(std::int64_t userId, std::string_view body);
  // The chart record a pin's `data` carries; nullopt for a chart that does not exist now.
  using ChartRecordLookup = std::function<std::optional<nlohmann::json>(const std::string& chartId)>;
  void setChartRecordLookup(ChartRecordLookup lookup) { chartRecords_ = std::move(lookup); }

  // Runs `handler`, turning ApiError and unexpected exceptions into envelopes.
  static ApiReply guard(const std::function<ApiReply()>& handler);

 private:
  std::string issueRefreshToken(Database& db, std::int64_t userId, const std::string& family);
  nlohmann::json tokenReply(Database& db, std::int64_t userId, const std::string& username, const std::string& family);
  std::string requireAirportIdent(Database& db, std::string_view icao);
  void refreshSearchIndex(std::stop_token stop);

  Settings settings_;
  Secrets secrets_;
  Clock clock_;
  ChartRecordLookup chartRecords_;
  DatabasePool pool_;
  std::string decoyHash_;  // verified against when the user is unknown, to keep timing even
  std::counting_semaphore<64> hashSlots_{2};  // Argon2id uses 64 MiB per verification
  AttemptLimiter registerLimiter_;
  LoginThrottle throttle_;
  RevokedFamilies revokedFamilies_;
  ConfirmedUsers confirmedUsers_;
  std::mutex indexMutex_;  // guards the four below
  std::shared_ptr<const SearchIndex> index_;
  std::string indexStamp_;
  std::int64_t indexCheckedAt_ = 0;  // steady-clock milliseconds
  bool indexRefreshing_ = false;
  std::mutex indexLaunch_;  // guards indexThread_
  std::jthread indexThread_;  // last: stopped and joined before the pool goes
};

class UsernameTaken : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds a user with a freshly salted password hash; throws UsernameTaken when
// the name is taken and std::runtime_error when it is invalid.
std::int64_t addUser(Database& db, std::string_view username, std::string_view password, std::int64_t nowMs);

}  // namespace vireo::service
