/*
 * Serves the built interface's folder over HTTP. `resolve` turns a request path into a file inside
 * the root, or into a refusal with a status; `send` then writes that file with cache and security
 * headers. `send` keeps each file's bytes in a cache keyed by the path string and stamped with
 * modification time and size, so a changed file is read again. The brotli form is made on the
 * first request that accepts it and stored on the same entry only if that entry still holds the
 * same bytes. The mutex guards only the map: reading and compressing run outside it, so two
 * requests may both do the work for one file.
 */
#include "web_files.hpp"

#include <brotli/encode.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace vireo::service {
namespace fs = std::filesystem;

namespace {

// Fast enough to do on the first request (a 1.6 MB bundle in about 0.2 s), within a few
// per cent of the best ratio.
constexpr int kBrotliQuality = 5;

// Looked for only once, in the constructor, so a policy written after start-up is not picked up
// until the next start.
constexpr const char* kSecurityPolicyFile = "content-security-policy.txt";

// Reads in binary mode so that the bytes sent, and their size, match the file on disk exactly.
std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Prefix matches let charset suffixes through; for example "text/css; charset=utf-8" is
// compressible. Raster images, fonts and protobuf go out as stored.
bool compressible(std::string_view type) {
  return type.starts_with("text/") || type.starts_with("application/json") || type == "application/wasm" ||
         type == "image/svg+xml" || type == "application/manifest+json";
}

// Strips only spaces and tabs, the whitespace allowed around Accept-Encoding items and their
// parameters.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The extension match is case-sensitive and uses only the last suffix, so "A.JS" and "x.tar.gz"
// get application/octet-stream. With the nosniff header from `send`, browsers are not left to
// guess the type.
std::string contentTypeFor(const std::string& fileName) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".map", "application/json"}, {".wasm", "application/wasm"},
      {".png", "image/png"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".gif", "image/gif"},
      {".webp", "image/webp"}, {".svg", "image/svg+xml"}, {".ico", "image/x-icon"}, {".woff", "font/woff"},
      {".woff2", "font/woff2"}, {".ttf", "font/ttf"}, {".txt", "text/plain; charset=utf-8"},
      {".pbf", "application/x-protobuf"}, {".glb", "model/gltf-binary"}, {".webmanifest", "application/manifest+json"},
  };
  const std::string extension = fs::path(fileName).extension().string();
  for (const auto& [ext, type] : kTypes) {
    if (extension == ext) return type;
  }
  return "application/octet-stream";
}

bool acceptsBrotli(std::string_view acceptEncoding) { return acceptsEncoding(acceptEncoding, "br"); }

// The first comma-separated item whose coding equals `coding` decides the result. For "gzip,
// br;q=0", gzip is skipped and br is refused; "br;q=0.5" accepts. A wildcard "*" item never
// matches a named coding.
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding) {
  while (!acceptEncoding.empty()) {
    const auto comma = acceptEncoding.find(',');
    std::string_view item = acceptEncoding.substr(0, comma);
    // With no comma left, the rest is cleared, so the loop ends after this item.
    acceptEncoding = comma == std::string_view::npos ? std::string_view{} : acceptEncoding.substr(comma + 1);
    const auto semicolon = item.find(';');
    if (trim(item.substr(0, semicolon)) != coding) continue;
    if (semicolon == std::string_view::npos) return true;
    std::string_view parameter = trim(item.substr(semicolon + 1));
    if (!parameter.starts_with("q=")) return true;
    parameter.remove_prefix(2);
    // q=0, q=0.0, q=0.000 refuse; any other weight accepts.
    return parameter.find_first_not_of("0.") != std::string_view::npos;
  }
  return false;
}

// A missing or unreadable policy file, whose error goes to `ec`, leaves the policy empty. Trailing
// CR and LF are removed, so "default-src 'self'\r\n" becomes one value. A break inside the text
// throws, so a bad build fails at start-up instead of sending a broken header.
WebFiles::WebFiles(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  if (fs::is_regular_file(root_ / kSecurityPolicyFile, ec)) {
    std::string policy = readFile(root_ / kSecurityPolicyFile);
    // One header line: the file ends with a line break, and nothing else may break it.
    while (!policy.empty() && (policy.back() == '\n' || policy.back() == '\r')) policy.pop_back();
    if (policy.find_first_of("\r\n") != std::string::npos)
      throw std::runtime_error(kSecurityPolicyFile + std::string(" must hold one line"));
    securityPolicy_ = std::move(policy);
  }
}

// The root is made canonical on every call, so the interface may be built after the service
// starts. `relative_path` drops the leading slash: "/assets/a.js" becomes "assets/a.js".
std::variant<fs::path, WebFileRefusal> WebFiles::resolve(std::string_view requestPath) const {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(root_, ec);
  if (ec || !fs::is_directory(root)) return WebFileRefusal{404, "The interface has not been built"};
  const fs::path relative = fs::path(requestPath).relative_path();
  // ".." parts and NUL bytes are refused with 400 before the filesystem is touched.
  for (const auto& part : relative) {
    if (part == ".." || part.string().find('\0') != std::string::npos) return WebFileRefusal{400, "Bad path"};
  }
  // `weakly_canonical` follows symlinks, so a link that leads out of the root fails the
  // containment check below.
  fs::path file = fs::weakly_canonical(root / relative, ec);
  // Compared part by part: a sibling folder whose name merely starts with the root's is outside.
  const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  // Inside means that every part of the root was matched, or that only a trailing empty part, from
  // a root ending in a separator, was left over. With root /srv/dist, /srv/dist2/x mismatches at
  // "dist" and is refused.
  const bool inside = !ec && (rootEnd == root.end() || (std::next(rootEnd) == root.end() && rootEnd->empty()));
  if (!inside) return WebFileRefusal{404, "Not found"};
  // A folder serves its own index.html. If that is missing, the check below treats the request as
  // a client route.
  if (fs::is_directory(file, ec)) file /= "index.html";
  if (!fs::is_regular_file(file, ec)) {
    // Client-side routes fall back to the page; missing assets are 404.
    if (relative.filename().string().find('.') != std::string::npos) return WebFileRefusal{404, "Not found"};
    file = root / "index.html";
    if (!fs::is_regular_file(file, ec)) return WebFileRefusal{404, "Not found"};
  }
  return file;
}

// Returns the stored form when this version already has one. Otherwise it compresses the plain
// bytes at `kBrotliQuality` in text mode. It returns null when the encoder gives no size bound or
// fails, and `send` then falls back to the plain bytes. The result is returned even when it is not
// stored.
std::shared_ptr<const std::string> WebFiles::brotliOf(const fs::path& file, const Version& version) {
  if (version.brotli) return version.brotli;
  // The worst-case bound sizes the buffer; it is shrunk to the real output size after compressing.
  std::size_t size = BrotliEncoderMaxCompressedSize(version.plain->size());
  if (size == 0) return nullptr;
  std::string packed(size, '\0');
  const bool ok = BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, version.plain->size(),
                                        reinterpret_cast<const std::uint8_t*>(version.plain->data()), &size,
                                        reinterpret_cast<std::uint8_t*>(packed.data()));
  if (!ok) return nullptr;
  packed.resize(size);
  auto result = std::make_shared<const std::string>(std::move(packed));
  const std::lock_guard lock(mutex_);
  // The lookup is made again under the lock because another request may have replaced the entry
  // meanwhile. The plain bytes are compared by pointer identity.
  auto found = cache_.find(file.string());
  // Kept only if the file has not changed meanwhile.
  if (found != cache_.end() && found->second.plain == version.plain) found->second.brotli = result;
  return result;
}

// Top-level "assets/" paths are taken as content-hashed names and cached for a year. Everything
// else, including the page served for client routes, is revalidated on every use.
void WebFiles::send(const fs::path& file, std::string_view requestPath, const http::Request& req,
                    http::Response& res) {
  const fs::path relative = fs::path(requestPath).relative_path();
  const bool hashed = relative.begin() != relative.end() && *relative.begin() == "assets";
  res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
  if (!securityPolicy_.empty()) res.set_header("Content-Security-Policy", securityPolicy_);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Referrer-Policy", "no-referrer");
  const std::string type = contentTypeFor(file.filename().string());

  std::error_code ec;
  // Each of these calls resets `ec`, so it ends up holding the result of the size check. When that
  // check fails, the cache is neither used nor filled.
  const auto modified = fs::last_write_time(file, ec);
  const auto size = fs::file_size(file, ec);
  // A copy of the entry is taken under the lock; later steps hold only its shared pointers, so the
  // map may change freely.
  Version version;
  {
    const std::lock_guard lock(mutex_);
    auto found = cache_.find(file.string());
    // A rebuild that changes the time or the size invalidates the entry, and the file is read
    // again.
    if (found != cache_.end() && !ec && found->second.modified == modified && found->second.size == size)
      version = found->second;
  }
  if (!version.plain) {
    version = Version{modified, size, std::make_shared<const std::string>(readFile(file)), nullptr};
    if (!ec) {
      const std::lock_guard lock(mutex_);
      // The new entry has no brotli form, so compressed bytes of the old version are dropped with
      // it.
      cache_[file.string()] = version;
    }
  }

  if (compressible(type)) {
    // Set for every compressible type, even when plain bytes are sent, so caches keep one copy per
    // Accept-Encoding value.
    res.set_header("Vary", "Accept-Encoding");
    if (acceptsBrotli(req.get_header_value("Accept-Encoding"))) {
      if (auto packed = brotliOf(file, version)) {
        res.set_header("Content-Encoding", "br");
        return res.set_shared_content(std::move(packed), type);
      }
    }
  }
  res.set_shared_content(version.plain, type);
}

}  // namespace vireo::service
