// Users whose existence the service has looked up recently. Accounts leave only through an
// operator's edit of the database (no endpoint deletes one), so a lookup is trusted for a
// short while: a deleted user's access tokens are refused within that time, and the
// requests in between are answered without touching the database.
#pragma once

#include <cstdint>
#include <shared_mutex>
#include <unordered_map>

namespace vireo::service {

class ConfirmedUsers {
 public:
  explicit ConfirmedUsers(std::int64_t trustMs) : trustMs_(trustMs) {}

  // Whether `userId` was confirmed less than the trust time before `nowMs`.
  bool fresh(std::int64_t userId, std::int64_t nowMs) const;
  void confirm(std::int64_t userId, std::int64_t nowMs);
  void forget(std::int64_t userId);

 private:
  const std::int64_t trustMs_;
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::int64_t, std::int64_t> confirmedAt_;
  std::int64_t nextPruneMs_ = 0;
};

}  // namespace vireo::service
