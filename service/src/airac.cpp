/*
 * Computes AIRAC cycles as fixed 28-day steps from an epoch day: airacCycle turns a cycle index
 * into its effective day, year, ordinal and name, airacCycleAt finds the index in force at a time,
 * and airacList builds the dated list served by the AIRAC endpoint.
 */
#include "airac.hpp"

#include <chrono>
#include <cstdio>

namespace vireo::service {

namespace {

using namespace std::chrono;

constexpr std::int64_t kCycleDays = 28;

std::int64_t epochDay() { return sys_days{year{2020} / January / 2}.time_since_epoch().count(); }

// Rounds toward negative infinity, e.g. floorDiv(-7, 28) is -1 where plain division gives 0, so
// days before the epoch fall into negative cycles.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

year_month_day toDate(std::int64_t day) { return year_month_day{sys_days{days{day}}}; }

}  // namespace

std::string isoDate(std::int64_t day) {
  const auto ymd = toDate(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return text;
}

AiracCycle airacCycle(std::int64_t index) {
  AiracCycle c;
  c.index = index;
  c.effectiveDay = epochDay() + index * kCycleDays;
  c.year = static_cast<int>(toDate(c.effectiveDay).year());
  const std::int64_t newYear = sys_days{year{c.year} / January / 1}.time_since_epoch().count();
  // The first cycle taking effect on or after 1 January.
  const std::int64_t firstIndex = -floorDiv(epochDay() - newYear, kCycleDays);
  c.number = static_cast<int>(index - firstIndex + 1);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", c.year % 100, c.number);
  c.name = text;
  return c;
}

AiracCycle airacCycleAt(std::int64_t epochSeconds) {
  return airacCycle(floorDiv(floorDiv(epochSeconds, 86400) - epochDay(), kCycleDays));
}

nlohmann::json airacList(std::int64_t epochSeconds, bool databaseBehind) {
  const AiracCycle now = airacCycleAt(epochSeconds);
  const std::int64_t today = floorDiv(epochSeconds, 86400);
  const std::int64_t current = now.index - (databaseBehind ? 1 : 0);
  nlohmann::json list = nlohmann::json::array();
  // Starts at the cycle in force 365 days back and stops after the last cycle effective within 730
  // days ahead.
  for (std::int64_t i = airacCycleAt((today - 365) * 86400).index; airacCycle(i).effectiveDay <= today + 2 * 365; ++i) {
    const AiracCycle c = airacCycle(i);
    list.push_back({{"pk_id", i + 1},
                    {"airac_name", c.name},
                    {"cycle_number", c.number},
                    {"year", c.year},
                    {"effective_date", isoDate(c.effectiveDay)},
                    {"expiry_date", isoDate(c.expiryDay())},
                    {"is_current_db_effective", i == current},
                    {"created_at", isoDate(c.effectiveDay - 7) + "T00:00:00Z"}});
  }
  return list;
}

}  // namespace vireo::service
