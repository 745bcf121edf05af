/*
 * Turns JSON bodies and query-string values into checked strings and numbers, plus small text and
 * time helpers. Every check that fails goes through badField, so each rejection is an ApiError
 * with status 400 whose message names the field and the problem.
 */
#include "request_fields.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace vireo::service {

using nlohmann::json;

// The message reads, for example, "Invalid field 'limit': must be an integer".
[[noreturn]] void badField(std::string_view field, std::string_view problem) {
  throw ApiError(400, "Invalid field '" + std::string(field) + "': " + std::string(problem));
}

json parseObject(std::string_view body) {
  // With exceptions turned off, malformed input comes back as a discarded value instead of
  // throwing, which lets it be reported as a 400.
  json value = json::parse(body, nullptr, false);
  if (value.is_discarded()) throw ApiError(400, "Malformed JSON body");
  if (!value.is_object()) throw ApiError(400, "The request body must be a JSON object");
  return value;
}

const json& requireMember(const json& object, const char* field) {
  const auto it = object.find(field);
  // A member that is present but null counts as missing.
  if (it == object.end() || it->is_null()) badField(field, "is required");
  return *it;
}

std::string requireString(const json& object, const char* field, std::size_t maxLength) {
  const json& value = requireMember(object, field);
  if (!value.is_string()) badField(field, "must be a string");
  std::string text = value.get<std::string>();
  if (text.empty()) badField(field, "must not be empty");
  // The limit is in bytes of UTF-8, not characters.
  if (text.size() > maxLength) badField(field, "is too long");
  return text;
}

std::string upper(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string isoTime(std::int64_t ms) {
  // Milliseconds are dropped, and gmtime_r gives the fields in UTC.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

const std::string* queryValue(const Query& query, const char* name) {
  const auto it = query.find(name);
  return it == query.end() ? nullptr : &it->second;
}

double queryNumber(const Query& query, const char* name, double min, double max, std::optional<double> fallback) {
  const std::string* text = queryValue(query, name);
  // An absent or empty value gives the fallback when there is one; otherwise it is refused as
  // required.
  if (!text || text->empty()) {
    if (fallback) return *fallback;
    badField(name, "is required");
  }
  double value = 0;
  // from_chars must consume the whole text, so "12abc" is refused; a parsed NaN or infinity is
  // refused as well.
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || !std::isfinite(value))
    badField(name, "must be a number");
  if (value < min || value > max) {
    char range[96];
    std::snprintf(range, sizeof range, "must be from %g to %g", min, max);
    badField(name, range);
  }
  return value;
}

std::int64_t queryInteger(const Query& query, const char* name, std::int64_t min, std::int64_t max, std::int64_t fallback) {
  const std::string* text = queryValue(query, name);
  // Without a value the fallback comes back without the range check.
  if (!text || text->empty()) return fallback;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size()) badField(name, "must be an integer");
  if (value < min || value > max)
    badField(name, "must be from " + std::to_string(min) + " to " + std::to_string(max));
  return value;
}

}  // namespace vireo::service
