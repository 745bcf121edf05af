#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireo::updater {

// A semantic version (MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]).
struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> preRelease;  // dot-separated identifiers
  std::string build;                    // ignored for ordering

  // Strict parse; nullopt for anything that is not a valid semantic version.
  static std::optional<SemVer> parse(std::string_view text);
  std::string toString() const;
};

// Precedence order: build metadata is ignored, a pre-release sorts before
// its release, pre-release identifiers compare numerically or lexically.
std::strong_ordering compare(const SemVer& a, const SemVer& b);

inline bool operator<(const SemVer& a, const SemVer& b) { return compare(a, b) < 0; }
inline bool operator>(const SemVer& a, const SemVer& b) { return compare(a, b) > 0; }

}  // namespace vireo::updater
