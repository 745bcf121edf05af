/*
 * Converts an ISO 8601 date-time to milliseconds since the Unix epoch by scanning the fixed date
 * and minute fields, then optional seconds, then an optional zone, and checking the calendar date
 * through std::chrono.
 */
#include "iso_time.hpp"

#include <chrono>
#include <cstdio>
#include <string>

namespace vireo::dispatch {

std::optional<std::int64_t> parseIsoTime(std::string_view text) {
  // Sixteen characters is the shortest accepted form, "YYYY-MM-DDTHH:MM"; anything over 40
  // characters is refused before it is copied.
  if (text.size() < 16 || text.size() > 40) return std::nullopt;
  const std::string s(text);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, consumed = 0;
  // The %n count must be exactly 16, so a field with too few digits, such as a one-digit month,
  // fails even though sscanf matched all five numbers.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &y, &mo, &d, &h, &mi, &consumed) != 5 || consumed != 16)
    return std::nullopt;
  std::size_t at = 16;
  double seconds = 0;
  if (at < s.size() && s[at] == ':') {
    int n = 0;
    // At least two characters of seconds are required, and the bound of 61 lets a leap second
    // through.
    if (std::sscanf(s.c_str() + at + 1, "%lf%n", &seconds, &n) != 1 || n < 2 || seconds < 0 || seconds >= 61)
      return std::nullopt;
    at += 1 + static_cast<std::size_t>(n);
  }
  int offsetMinutes = 0;
  if (at < s.size()) {
    if (s[at] == 'Z' && at + 1 == s.size()) {
      ++at;
    } else if ((s[at] == '+' || s[at] == '-') && s.size() - at == 6 && s[at + 3] == ':') {
      // An offset is accepted only as exactly six characters, "+HH:MM" or "-HH:MM".
      int oh = 0, om = 0;
      if (std::sscanf(s.c_str() + at + 1, "%2d:%2d", &oh, &om) != 2 || oh > 14 || om > 59) return std::nullopt;
      offsetMinutes = (s[at] == '+' ? 1 : -1) * (oh * 60 + om);
      at = s.size();
    } else {
      return std::nullopt;
    }
  }
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  // ok() rejects dates such as 30 February.
  if (!ymd.ok() || h > 23 || mi > 59) return std::nullopt;
  const std::int64_t days = std::chrono::sys_days{ymd}.time_since_epoch().count();
  const double ms = (static_cast<double>(days) * 86400 + h * 3600 + mi * 60 + seconds - offsetMinutes * 60) * 1000;
  // Rounds half away from zero, so fractional seconds to the nearest millisecond.
  return static_cast<std::int64_t>(ms + (ms >= 0 ? 0.5 : -0.5));
}

}  // namespace vireo::dispatch
