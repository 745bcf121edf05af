// Reading request bodies and query strings: each reader throws ApiError 400
// naming the field and what is wrong with it.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api.hpp"

namespace vireo::service {

[[noreturn]] void badField(std::string_view field, std::string_view problem);
// The body as a JSON object.
nlohmann::json parseObject(std::string_view body);
const nlohmann::json& requireMember(const nlohmann::json& object, const char* field);
// A non-empty string of at most `maxLength` bytes.
std::string requireString(const nlohmann::json& object, const char* field, std::size_t maxLength);

std::string upper(std::string_view text);
std::string trim(std::string_view text);
// Milliseconds since the epoch as 2026-12-16T06:00:00Z.
std::string isoTime(std::int64_t ms);

const std::string* queryValue(const Query& query, const char* name);
double queryNumber(const Query& query, const char* name, double min, double max, std::optional<double> fallback = {});
std::int64_t queryInteger(const Query& query, const char* name, std::int64_t min, std::int64_t max, std::int64_t fallback);

}  // namespace vireo::service
