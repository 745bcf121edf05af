// Structured logs: one JSON object per line on standard error. Callers pass
// only fields that are safe to record; secrets never reach this module.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace vireo::service {

enum class LogLevel { Debug, Info, Warn, Error };

void setLogLevel(LogLevel minimum);
void logEvent(LogLevel level, std::string_view message, nlohmann::json fields = nlohmann::json::object());

}  // namespace vireo::service
