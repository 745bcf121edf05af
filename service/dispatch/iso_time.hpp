// ISO 8601 times as the dispatch requests carry them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vireo::dispatch {

// "2026-12-16T06:30Z", "2026-12-16T06:30:00.000Z", "2026-12-16T14:30:00+08:00" (seconds and
// fraction optional; a time without zone counts as UTC) to milliseconds since the epoch.
std::optional<std::int64_t> parseIsoTime(std::string_view text);

}  // namespace vireo::dispatch
