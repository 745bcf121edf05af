/*
 * Writes each log event as one JSON object per line on standard error, dropping events below a
 * process-wide minimum level. The level is an atomic, so setLogLevel and logEvent need no lock to
 * share it. A mutex guards only the final write, so lines from different threads never interleave.
 */
#include "log.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace vireo::service {

namespace {
std::atomic<int> minimumLevel{static_cast<int>(LogLevel::Info)};
std::mutex outputMutex;

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
  }
  return "info";
}
}  // namespace

void setLogLevel(LogLevel minimum) { minimumLevel = static_cast<int>(minimum); }

void logEvent(LogLevel level, std::string_view message, nlohmann::json fields) {
  // Compares enum ordinals (Debug < Info < Warn < Error). With the default Info, Debug events
  // return here before any time is read or JSON is built.
  if (static_cast<int>(level) < minimumLevel) return;
  if (!fields.is_object()) fields = nlohmann::json::object();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  fields["ts"] = now;
  fields["level"] = levelName(level);
  fields["msg"] = message;
  // The replace handler swaps invalid UTF-8 for replacement characters instead of throwing, so any
  // message or field value can be logged.
  const std::string line = fields.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(outputMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace vireo::service
