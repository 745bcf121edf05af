/*
 * Parses, prints and orders semantic versions. parse strips build metadata after '+', then
 * pre-release identifiers after '-', and requires exactly three numeric core parts without leading
 * zeros. compare orders by the core numbers, then by the pre-release identifiers, and ignores
 * build metadata.
 */
#include "semver.hpp"

#include <algorithm>
#include <charconv>

namespace vireo::updater {
namespace {

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isIdentifierChars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// "0" passes and "01" does not; from_chars fails on values above 2^64-1, so such a version is
// rejected rather than wrapped.
std::optional<std::uint64_t> parseNumber(std::string_view s) {
  if (!isDigits(s) || (s.size() > 1 && s.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Empty parts are kept: "1..2" gives "1", "", "2", so doubled or trailing dots are rejected by the
// callers' checks.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t pos = s.find(sep, start);
    parts.push_back(s.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
    if (pos == std::string_view::npos) return parts;
    start = pos + 1;
  }
}

}  // namespace

std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer v;
  // '+' is handled first, so a hyphen inside build metadata, as in "1.0.0+build-5", does not start
  // a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    std::string_view build = text.substr(plus + 1);
    for (auto id : split(build, '.'))
      if (!isIdentifierChars(id)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  // Only the first '-' starts the pre-release; later hyphens belong to identifiers, so
  // "1.0.0-rc-1.2" gives "rc-1" and "2".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!isIdentifierChars(id)) return std::nullopt;
      // Numeric identifiers may not have leading zeros, which compare relies on when ordering them
      // by length.
      if (isDigits(id) && id.size() > 1 && id.front() == '0') return std::nullopt;
      v.preRelease.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = parseNumber(core[0]);
  auto minor = parseNumber(core[1]);
  auto patch = parseNumber(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

// Build metadata is printed verbatim: 1.2.3 with pre-release ["rc", "1"] and build "x" prints
// "1.2.3-rc.1+x".
std::string SemVer::toString() const {
  std::string s = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  for (std::size_t i = 0; i < preRelease.size(); ++i) s += (i == 0 ? "-" : ".") + preRelease[i];
  if (!build.empty()) s += "+" + build;
  return s;
}

// Build metadata never affects the order, so 1.0.0+a and 1.0.0+b compare equal.
std::strong_ordering compare(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  if (a.preRelease.empty() && b.preRelease.empty()) return std::strong_ordering::equal;
  // A release ranks above its pre-releases: 1.0.0 > 1.0.0-rc.1.
  if (a.preRelease.empty()) return std::strong_ordering::greater;
  if (b.preRelease.empty()) return std::strong_ordering::less;
  const std::size_t n = std::min(a.preRelease.size(), b.preRelease.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& x = a.preRelease[i];
    const std::string& y = b.preRelease[i];
    const bool xNum = isDigits(x), yNum = isDigits(y);
    if (xNum && yNum) {
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros, so longer is larger
      if (auto c = x <=> y; c != 0) return c;
    } else if (xNum != yNum) {
      // A numeric identifier ranks below an alphanumeric one: "1" < "alpha".
      return xNum ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // When all shared identifiers match, the longer list is greater: 1.0.0-alpha < 1.0.0-alpha.1.
  return a.preRelease.size() <=> b.preRelease.size();
}

}  // namespace vireo::updater
