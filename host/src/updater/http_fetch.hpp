#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vireo::updater {

struct FetchOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  std::size_t maxBytes = 0;  // 0: no limit
  // Called once when the response headers arrive (content length if known),
  // then for every received chunk with its size.
  std::function<void(std::optional<std::uint64_t> contentLength)> onStart;
  std::function<void(std::size_t chunkLength)> onChunk;
};

struct FetchResult {
  long status = 0;
  std::vector<std::uint8_t> body;
};

// Whether `url` may be fetched: https anywhere, plain http only to a loopback
// host. Returns the reason when it may not.
std::optional<std::string> rejectInsecureUrl(const std::string& url);

// GET with verified TLS. Throws UpdaterError on a transport failure or a
// refused address; any HTTP status is returned to the caller.
FetchResult httpGet(const std::string& url, const FetchOptions& options = {});

}  // namespace vireo::updater
