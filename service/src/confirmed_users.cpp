#include "confirmed_users.hpp"

#include <mutex>

namespace vireo::service {

bool ConfirmedUsers::fresh(std::int64_t userId, std::int64_t nowMs) const {
  std::shared_lock lock(mutex_);
  const auto entry = confirmedAt_.find(userId);
  // A clock moved backwards does not extend the trust: the entry must lie within [now - trust, now].
  return entry != confirmedAt_.end() && entry->second <= nowMs && nowMs - entry->second < trustMs_;
}

void ConfirmedUsers::confirm(std::int64_t userId, std::int64_t nowMs) {
  std::unique_lock lock(mutex_);
  confirmedAt_[userId] = nowMs;
  if (nowMs >= nextPruneMs_) {
    std::erase_if(confirmedAt_, [&](const auto& entry) { return nowMs - entry.second >= trustMs_; });
    nextPruneMs_ = nowMs + 60'000;
  }
}

void ConfirmedUsers::forget(std::int64_t userId) {
  std::unique_lock lock(mutex_);
  confirmedAt_.erase(userId);
}

}  // namespace vireo::service
