/*
 * Serves the app scheme from the asset store: serve() resolves a request path to a stored file,
 * decompresses it, and picks its MIME type by extension or by sniffing the content. isOnOrigin is
 * the origin test behind the shell's navigation and bridge checks, and securityHeaders builds the
 * headers every app reply carries, taking the policy from a file recorded in the store.
 */
#include "app_protocol.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace vireo::protocol {
namespace {

// Returns -1 for any non-hex character so that percentDecode can reject the escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lowerExtension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // Only a dot after the last slash starts an extension: "/a.b/c" has none, while "/app.JS" gives
  // "js".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(key.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

struct ExtensionType {
  std::string_view extension;
  std::string_view type;
};

// Searched by a linear scan against the lowercased extension; the first match wins.
constexpr std::array kTypes{
    ExtensionType{"html", "text/html"},          ExtensionType{"htm", "text/html"},
    ExtensionType{"js", "text/javascript"},      ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"cjs", "text/javascript"},     ExtensionType{"css", "text/css"},
    ExtensionType{"json", "application/json"},   ExtensionType{"map", "application/json"},
    ExtensionType{"webmanifest", "application/manifest+json"},
    ExtensionType{"wasm", "application/wasm"},   ExtensionType{"png", "image/png"},
    ExtensionType{"jpg", "image/jpeg"},          ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"gif", "image/gif"},           ExtensionType{"webp", "image/webp"},
    ExtensionType{"avif", "image/avif"},         ExtensionType{"svg", "image/svg+xml"},
    ExtensionType{"ico", "image/x-icon"},        ExtensionType{"woff", "font/woff"},
    ExtensionType{"woff2", "font/woff2"},        ExtensionType{"ttf", "font/ttf"},
    ExtensionType{"otf", "font/otf"},            ExtensionType{"txt", "text/plain"},
    ExtensionType{"xml", "application/xml"},     ExtensionType{"pdf", "application/pdf"},
    ExtensionType{"mp3", "audio/mpeg"},          ExtensionType{"mp4", "video/mp4"},
    ExtensionType{"pbf", "application/x-protobuf"},
};

std::string sniff(std::span<const std::byte> content) {
  gboolean uncertain = FALSE;
  // The guess uses the content alone, with no file name, and the uncertainty flag is not
  // consulted.
  gchar* guessed = g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(content.data()), content.size(), &uncertain);
  gchar* mime = guessed ? g_content_type_get_mime_type(guessed) : nullptr;
  std::string type = mime ? mime : "application/octet-stream";
  g_free(mime);
  g_free(guessed);
  return type;
}

}  // namespace

bool isOnOrigin(std::string_view url, std::string_view origin) {
  return url.size() > origin.size() && url.starts_with(origin) && url[origin.size()] == '/';
}

bool isAppUrl(std::string_view url) { return isOnOrigin(url, kOrigin); }

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two more characters: in "%4" i + 2 = 2 is not below the size 2, so the text
    // is rejected.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // E.g. "%2F" becomes '/', so encoded slashes act as path separators in resolve.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::optional<store::StoredFile> resolve(const store::AssetStore& assets, std::string_view requestPath) {
  // One trailing slash is dropped before decoding, so "/docs/" tries "/docs", "/docs.html" and
  // "/docs/index.html".
  if (requestPath.ends_with('/')) requestPath.remove_suffix(1);
  if (const auto decoded = percentDecode(requestPath)) {
    std::string_view path = *decoded;
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) path = "index.html";
    const std::string key = "/" + std::string(path);
    for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
      if (auto file = assets.find(candidate)) return file;
    }
  }
  // A path that names no stored file (or cannot be decoded) shows the main page.
  return assets.find("/index.html");
}

std::string contentTypeFor(std::string_view key, std::span<const std::byte> content) {
  const std::string ext = lowerExtension(key);
  for (const ExtensionType& t : kTypes) {
    if (t.extension == ext) return std::string(t.type);
  }
  return sniff(content);
}

std::vector<Header> securityHeaders(const store::AssetStore& assets) {
  std::vector<Header> headers;
  if (const auto file = assets.find(kSecurityPolicyKey)) {
    const auto bytes = store::decompress(*file);
    if (!bytes) throw std::runtime_error("the stored page security policy is corrupt");
    std::string policy(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    while (!policy.empty() && (policy.back() == '\n' || policy.back() == '\r')) policy.pop_back();
    // Trailing line ends are trimmed first; a CR or LF left inside would split the header value,
    // so the file is rejected.
    if (policy.empty() || policy.find_first_of("\r\n") != std::string::npos)
      throw std::runtime_error("the stored page security policy must be one line");
    headers.push_back({"Content-Security-Policy", std::move(policy)});
  }
  headers.push_back({"X-Content-Type-Options", "nosniff"});
  headers.push_back({"Referrer-Policy", "no-referrer"});
  return headers;
}

ServeResult serve(const store::AssetStore& assets, std::string_view requestPath) {
  const auto file = resolve(assets, requestPath);
  // 404 arises only when index.html itself is missing, since resolve always ends by looking it up.
  if (!file) return {std::nullopt, ServeError{404, "the asset store has no index.html"}};
  auto bytes = store::decompress(*file);
  if (!bytes) return {std::nullopt, ServeError{500, "stored asset " + std::string(file->key) + " is corrupt"}};
  std::string type = contentTypeFor(file->key, *bytes);
  return {Response{std::string(file->key), std::move(type), std::move(*bytes)}, std::nullopt};
}

}  // namespace vireo::protocol
