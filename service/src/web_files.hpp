#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "http/message.hpp"

namespace vireo::service {

/// Why a path of the built interface cannot be served.
struct WebFileRefusal {
  int status;
  std::string message;
};

/// The built interface, served from its folder: paths stay inside it, client-side routes fall
/// back to the page, hashed assets are cached by browsers for good. Text assets go out
/// brotli-compressed to clients that accept it, compressed once per file version and kept.
class WebFiles {
 public:
  explicit WebFiles(std::filesystem::path root);

  /// The page's Content-Security-Policy, written next to it by the interface build; empty
  /// when the build wrote none.
  const std::string& securityPolicy() const { return securityPolicy_; }

  /// The file a GET of this request path serves, or why none.
  std::variant<std::filesystem::path, WebFileRefusal> resolve(std::string_view requestPath) const;

  /// Writes the file as the reply, compressed when the type and the client allow, with the
  /// page's security headers.
  void send(const std::filesystem::path& file, std::string_view requestPath, const http::Request& req,
            http::Response& res);

 private:
  struct Version {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    std::shared_ptr<const std::string> plain;
    std::shared_ptr<const std::string> brotli;
  };

  std::shared_ptr<const std::string> brotliOf(const std::filesystem::path& file, const Version& version);

  std::filesystem::path root_;
  std::string securityPolicy_;
  std::mutex mutex_;
  std::unordered_map<std::string, Version> cache_;
};

/// The reply's content type by file name.
std::string contentTypeFor(const std::string& fileName);

/// True when the Accept-Encoding header value admits brotli.
bool acceptsBrotli(std::string_view acceptEncoding);
/// True when the Accept-Encoding header value admits the content coding ("gzip", "br").
bool acceptsEncoding(std::string_view acceptEncoding, std::string_view coding);


}  // namespace vireo::service
