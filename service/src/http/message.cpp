/*
 * Implements the HTTP request and response helpers. Headers are looked up with a comparator that
 * ignores ASCII case. A response body is held as an owned string, a shared string or a file path,
 * and each content setter clears the other two before setting Content-Type. Query strings are
 * split on '&' and '=' before each part is percent-decoded.
 */
#include "http/message.hpp"

#include <algorithm>
#include <cctype>

namespace vireo::http {

namespace {

// tolower needs a non-negative value, hence the cast through unsigned char.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string firstValue(const Headers& headers, std::string_view name) {
  const auto found = headers.find(name);
  // A missing header gives an empty string, the same as an empty value; use has_header to tell
  // them apart.
  return found == headers.end() ? std::string() : found->second;
}

}  // namespace

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

bool Request::has_header(std::string_view name) const { return headers.find(name) != headers.end(); }
std::string Request::get_header_value(std::string_view name) const { return firstValue(headers, name); }

bool Response::has_header(std::string_view name) const { return headers.find(name) != headers.end(); }
std::string Response::get_header_value(std::string_view name) const { return firstValue(headers, name); }

void Response::set_header(std::string_view name, std::string_view value) {
  // Line breaks in a value would split the header; such values are dropped.
  if (value.find_first_of("\r\n") != std::string_view::npos || name.find_first_of("\r\n:") != std::string_view::npos) return;
  // emplace leaves any existing entry in place, which is why the content setters erase
  // Content-Type first.
  headers.emplace(std::string(name), std::string(value));
}

void Response::set_content(std::string content, std::string_view contentType) {
  body = std::move(content);
  sharedBody.reset();
  file.clear();
  headers.erase("Content-Type");
  set_header("Content-Type", contentType);
}

void Response::set_shared_content(std::shared_ptr<const std::string> content, std::string_view contentType) {
  body.clear();
  file.clear();
  sharedBody = std::move(content);
  headers.erase("Content-Type");
  set_header("Content-Type", contentType);
}

void Response::set_file_content(std::filesystem::path path, std::string_view contentType) {
  body.clear();
  sharedBody.reset();
  file = std::move(path);
  headers.erase("Content-Type");
  set_header("Content-Type", contentType);
}

std::string decodeUrl(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both hex digits must be present and valid; otherwise, as with "%zz" or a trailing "%4", the
    // '%' is copied literally.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // The decoded byte is never decoded again, so "%2541" becomes "%41".
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

Params parseQuery(std::string_view query) {
  Params params;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    // Empty pairs, as in "a=1&&b=2" or a trailing '&', are skipped.
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      // Splitting before decoding keeps an encoded "%26" or "%3D" inside its part. A key without
      // '=' maps to an empty string, and emplace never replaces an earlier entry with the same
      // key.
      params.emplace(decodeUrl(pair.substr(0, eq), true),
                     eq == std::string_view::npos ? std::string() : decodeUrl(pair.substr(eq + 1), true));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return params;
}

}  // namespace vireo::http
