// The account registration page: a server-rendered form in the pilot's
// language, its rules, and a per-address limit on submissions.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vireo::service {

// What the page needs of an HTTP request.
struct PageRequest {
  std::string body;  // application/x-www-form-urlencoded, for a submission
  std::string cookieHeader;
  std::string acceptLanguage;
  std::string clientAddress;
};

// An HTML reply: status, page and the headers besides its content type.
struct PageReply {
  int status = 200;
  std::string html;
  std::vector<std::pair<std::string, std::string>> headers;
};

enum class PageLanguage { English, Chinese, Japanese };

// The best of the three page languages for an Accept-Language header
// (English when none of them is asked for).
PageLanguage pickPageLanguage(std::string_view acceptLanguage);

// The fields of an application/x-www-form-urlencoded body; malformed escapes
// are kept as they are.
std::unordered_map<std::string, std::string> parseFormBody(std::string_view body);

// The value of one cookie in a Cookie header, if present.
std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name);

std::string escapeHtml(std::string_view text);

// Why a new account's name or password is refused, before the database is asked.
enum class AccountRefusal { UsernameInvalid, PasswordWeak, PasswordMismatch };
std::optional<AccountRefusal> checkNewAccount(std::string_view username, std::string_view password,
                                              std::string_view repeated);

// Counts attempts per key in a sliding window.
class AttemptLimiter {
 public:
  AttemptLimiter(int limit, std::int64_t windowMs) : limit_(limit), windowMs_(windowMs) {}
  // Records an attempt at `nowMs`; false when the key already used up its attempts.
  bool allow(const std::string& key, std::int64_t nowMs);

 private:
  int limit_;
  std::int64_t windowMs_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> attempts_;
};

}  // namespace vireo::service
