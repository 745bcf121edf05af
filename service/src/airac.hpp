// The AIRAC calendar: 28-day cycles counted from cycle 2001, effective 2020-01-02.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vireo::service {

struct AiracCycle {
  std::int64_t index = 0;       // cycles since 2001 (negative before it)
  std::int64_t effectiveDay = 0;  // days since 1970-01-01, UTC
  int year = 0;                 // year of the effective date
  int number = 0;               // 1-based ordinal of the cycle within that year (1 to 14)
  std::string name;             // "2601"

  std::int64_t expiryDay() const { return effectiveDay + 28; }
};

AiracCycle airacCycle(std::int64_t index);
// The cycle in force on the UTC day of `epochSeconds` (effective day inclusive, expiry exclusive).
AiracCycle airacCycleAt(std::int64_t epochSeconds);

// "YYYY-MM-DD" of a day count.
std::string isoDate(std::int64_t day);

// The `airacs` list of /info/airac: cycles from a year back to two years ahead of `epochSeconds`,
// in date order; the cycle in force carries `is_current_db_effective`, or the one before it when
// `databaseBehind`.
nlohmann::json airacList(std::int64_t epochSeconds, bool databaseBehind);

}  // namespace vireo::service
