// Failed sign-ins counted per account and per client address. Past an
// allowance of failures each further attempt must wait, the wait doubling with
// every failure up to a maximum; a success clears the account's count.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vireo::service {

class LoginThrottle {
 public:
  struct Limits {
    int accountFailures = 5;
    int addressFailures = 20;
    std::int64_t backoffMs = 2'000;
    std::int64_t backoffMaxMs = 15 * 60'000;
  };

  explicit LoginThrottle(Limits limits) : limits_(limits) {}

  // How long an attempt for this account from this address must still wait (0: it may go ahead).
  std::int64_t waitMs(std::string_view account, std::string_view address, std::int64_t nowMs);
  void recordFailure(std::string_view account, std::string_view address, std::int64_t nowMs);
  void recordSuccess(std::string_view account);

 private:
  struct Entry {
    int failures = 0;
    std::int64_t blockedUntilMs = 0;
    std::int64_t lastFailureMs = 0;
  };
  using Table = std::unordered_map<std::string, Entry>;

  void fail(Table& table, std::string_view key, int allowance, std::int64_t nowMs);
  std::int64_t remaining(const Table& table, std::string_view key, std::int64_t nowMs) const;
  void prune(Table& table, std::int64_t nowMs) const;

  const Limits limits_;
  std::mutex mutex_;
  Table accounts_;
  Table addresses_;
};

}  // namespace vireo::service
