// Session families revoked for refresh-token reuse, held in memory so that their access
// tokens are refused at once. An entry is kept for one access-token lifetime: by then
// every access token of the family has expired on its own.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vireo::service {

class RevokedFamilies {
 public:
  explicit RevokedFamilies(std::int64_t accessTtlMs) : accessTtlMs_(accessTtlMs) {}

  void add(const std::string& family, std::int64_t revokedAtMs);
  bool contains(const std::string& family, std::int64_t nowMs);

 private:
  void prune(std::int64_t nowMs);  // with mutex_ held

  const std::int64_t accessTtlMs_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::int64_t> revokedAt_;
  std::int64_t nextPruneMs_ = 0;
};

}  // namespace vireo::service
