// The request and reply a route handler sees. Member names are the ones the
// handlers have always been written against, so routes move between servers
// without edits.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <string_view>

namespace vireo::http {

// Header names compare without regard to case.
struct CaseInsensitiveLess {
  bool operator()(std::string_view a, std::string_view b) const;
  using is_transparent = void;
};
using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using Params = std::multimap<std::string, std::string>;

struct Request {
  std::string method;
  std::string target;  // as sent: path and query
  std::string path;    // percent-decoded path
  Params params;       // decoded query parameters
  Headers headers;
  std::string body;
  std::smatch matches;  // of the route pattern against `path`
  std::string remoteAddress;

  bool has_header(std::string_view name) const;
  // The first value of the header, or "" when absent.
  std::string get_header_value(std::string_view name) const;
};

struct Response {
  int status = -1;  // unset: 200 once a handler ran
  Headers headers;
  std::string body;
  // A body shared with a cache, sent as it is; takes the place of `body`.
  std::shared_ptr<const std::string> sharedBody;
  // A file sent from disk as it is read (whole, ranges aside); takes the place of `body`.
  std::filesystem::path file;

  bool has_header(std::string_view name) const;
  std::string get_header_value(std::string_view name) const;
  void set_header(std::string_view name, std::string_view value);
  void set_content(std::string content, std::string_view contentType);
  void set_shared_content(std::shared_ptr<const std::string> content, std::string_view contentType);
  void set_file_content(std::filesystem::path path, std::string_view contentType);
  std::string_view content() const { return sharedBody ? std::string_view(*sharedBody) : std::string_view(body); }
};

// Percent-decoding of a path ('+' kept) or of a query component ('+' is a space).
std::string decodeUrl(std::string_view text, bool plusIsSpace);
// Splits "a=1&b=2" into decoded pairs.
Params parseQuery(std::string_view query);

}  // namespace vireo::http
