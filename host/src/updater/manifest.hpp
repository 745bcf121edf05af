#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "semver.hpp"

namespace vireo::updater {

// The release manifest, reduced to the entry for this build's target.
struct ReleaseManifest {
  SemVer version;
  std::string versionText;             // as published
  std::optional<std::string> notes;    // `notes`
  std::optional<std::string> pubDate;  // `pub_date`, validated RFC 3339
  std::string url;                     // installer address for the chosen target
  std::string signature;               // Base64 of the minisign signature file
  nlohmann::json raw;                  // the document as received
};

// Parses a manifest and picks the first of `targetKeys` present under
// `platforms`; a manifest without `platforms` carries `url` and `signature`
// at the top level. Throws UpdaterError with the user-facing reason.
ReleaseManifest parseManifest(std::string_view body, std::span<const std::string> targetKeys);

// Whether `text` is an RFC 3339 date-time (e.g. "2026-12-15T12:30:00Z").
bool isRfc3339DateTime(std::string_view text);

// Target keys this build looks for, most specific first.
std::vector<std::string> defaultTargetKeys();

}  // namespace vireo::updater
