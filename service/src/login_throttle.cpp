/*
 * Counts failed sign-ins in two separate tables, one keyed by account and one by client address,
 * all under a single mutex. recordFailure updates both tables and may set a block deadline. waitMs
 * reports the longer of the two remaining blocks. recordSuccess clears only the account entry, so
 * an address keeps its count.
 */
#include "login_throttle.hpp"

#include <algorithm>

namespace vireo::service {

namespace {
// Past this many remembered names or addresses, quiet entries are forgotten.
constexpr std::size_t kPruneAbove = 10'000;
}  // namespace

std::int64_t LoginThrottle::remaining(const Table& table, std::string_view key, std::int64_t nowMs) const {
  const auto found = table.find(std::string(key));
  if (found == table.end()) return 0;
  // A deadline already passed gives 0, and so does an unknown key, so callers treat both as free
  // to proceed.
  return std::max<std::int64_t>(0, found->second.blockedUntilMs - nowMs);
}

std::int64_t LoginThrottle::waitMs(std::string_view account, std::string_view address, std::int64_t nowMs) {
  const std::lock_guard lock(mutex_);
  return std::max(remaining(accounts_, account, nowMs), remaining(addresses_, address, nowMs));
}

void LoginThrottle::fail(Table& table, std::string_view key, int allowance, std::int64_t nowMs) {
  // Pruning runs only once a table has grown past the threshold, and it runs before the new key is
  // inserted.
  if (table.size() > kPruneAbove) prune(table, nowMs);
  Entry& entry = table[std::string(key)];
  ++entry.failures;
  entry.lastFailureMs = nowMs;
  if (entry.failures < allowance) return;
  // With the default limits (allowance 5, 2000 ms), the 5th failure blocks for 2000 ms, the 6th
  // for 4000 and the 7th for 8000. At the 14th failure the doubled wait passes 900000 ms and is
  // capped there.
  const int doublings = std::min(entry.failures - allowance, 40);
  const std::int64_t wait = std::min(limits_.backoffMaxMs, limits_.backoffMs << std::min(doublings, 20));
  entry.blockedUntilMs = nowMs + wait;
}

void LoginThrottle::prune(Table& table, std::int64_t nowMs) const {
  std::erase_if(table, [&](const auto& item) {
    // An entry is dropped only when it is unblocked and its last failure is older than the longest
    // possible wait.
    return item.second.blockedUntilMs <= nowMs && nowMs - item.second.lastFailureMs > limits_.backoffMaxMs;
  });
}

void LoginThrottle::recordFailure(std::string_view account, std::string_view address, std::int64_t nowMs) {
  const std::lock_guard lock(mutex_);
  fail(accounts_, account, limits_.accountFailures, nowMs);
  // An empty address is not counted, so requests with no known address share no entry.
  if (!address.empty()) fail(addresses_, address, limits_.addressFailures, nowMs);
}

void LoginThrottle::recordSuccess(std::string_view account) {
  const std::lock_guard lock(mutex_);
  accounts_.erase(std::string(account));
}

}  // namespace vireo::service
