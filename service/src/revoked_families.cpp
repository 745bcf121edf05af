/*
 * Keeps the latest revocation time for each family and forgets it one access-token lifetime later.
 */
#include "revoked_families.hpp"

namespace vireo::service {

void RevokedFamilies::add(const std::string& family, std::int64_t revokedAtMs) {
  std::lock_guard lock(mutex_);
  auto [entry, added] = revokedAt_.emplace(family, revokedAtMs);
  // A repeat revocation keeps the later of the two times.
  if (!added && revokedAtMs > entry->second) entry->second = revokedAtMs;
}

bool RevokedFamilies::contains(const std::string& family, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  prune(nowMs);
  return revokedAt_.contains(family);
}

void RevokedFamilies::prune(std::int64_t nowMs) {
  // Expired entries are swept at most once a minute, on lookup.
  if (nowMs < nextPruneMs_) return;
  std::erase_if(revokedAt_, [&](const auto& entry) { return entry.second + accessTtlMs_ <= nowMs; });
  nextPruneMs_ = nowMs + 60'000;
}

}  // namespace vireo::service
