#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/asset_store.hpp"

namespace vireo::protocol {

// Origin the app's pages load from.
inline constexpr std::string_view kScheme = "vireo";
inline constexpr std::string_view kOrigin = "vireo://app";
inline constexpr std::string_view kStartPage = "vireo://app/index.html";

// Development builds can load the pages from the interface's development
// server instead; release builds never do.
inline constexpr std::string_view kDevServerOrigin = "http://127.0.0.1:3515";

// Whether a URL is a page address of the given origin ("scheme://host[:port]").
bool isOnOrigin(std::string_view url, std::string_view origin);
// Whether a URL belongs to the app's own origin.
bool isAppUrl(std::string_view url);

// Decodes %XX escapes; nullopt when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

// Finds the stored file that answers a request path: the path itself, then
// path + ".html", path + "/index.html", and finally "index.html". Only the
// store is ever consulted; nullopt when not even "index.html" is stored.
std::optional<store::StoredFile> resolve(const store::AssetStore& assets, std::string_view requestPath);

// MIME type of a stored file: by extension, or sniffed from the content when
// the extension is unknown.
std::string contentTypeFor(std::string_view key, std::span<const std::byte> content);

// The store file in which the interface build records the page's Content-Security-Policy
// (scripts from the app's origin and the hashes of the page's inline scripts).
inline constexpr std::string_view kSecurityPolicyKey = "/content-security-policy.txt";

struct Header {
  std::string name;
  std::string value;
};

// Headers every reply of the app's pages carries: the recorded Content-Security-Policy, and
// neither content sniffing nor referrers. Throws when the recorded policy is corrupt or not
// one header line; a store without one gets the other two headers only.
std::vector<Header> securityHeaders(const store::AssetStore& assets);

struct Response {
  std::string key;  // the stored file served
  std::string contentType;
  std::vector<std::byte> body;
};

struct ServeError {
  int status;  // 404: nothing to serve; 500: the stored bytes are corrupt
  std::string message;
};

// Answers one request of the app protocol. Returns either a response or an error.
struct ServeResult {
  std::optional<Response> response;
  std::optional<ServeError> error;
};
ServeResult serve(const store::AssetStore& assets, std::string_view requestPath);

}  // namespace vireo::protocol
