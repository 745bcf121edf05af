// Text and position search over the navigation tables. The SQL form reads the
// database on every request; SearchIndex (search_index.hpp) answers the same
// questions from memory and falls back to the SQL form where it cannot.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "db.hpp"

namespace vireo::service {

struct TextSearch {
  std::string keyword;  // trimmed, upper case, free of control characters
  bool airportsOnly = false;
  std::int64_t page = 1;
  std::int64_t limit = 20;
};

struct LocationSearch {
  double lat = 0;
  double lon = 0;
  double range = 0;  // nautical miles
  std::int64_t limit = 50;
};

// How a text keyword selects and ranks the rows of one table: an identifier
// matched by prefix, optionally a second code, and the table's names in the
// trigram name index. Lower ranks come first; ties follow `order`.
struct TextRanks {
  int identEqual;
  int identPrefix;
  int altEqual;   // -1: no second code
  int altPrefix;  // -1: the second code matches only in full
  int other;      // name matches
};

struct NavTable {
  const char* replyKey;
  const char* table;
  const char* latColumn;
  const char* lonColumn;
  const char* identColumn;
  const char* altColumn;  // nullptr when the table has no second code
  const char* nameKind;   // kind in search_names, nullptr when names are not searched
  const char* order;      // order within a rank
  TextRanks ranks;
  // The SQL form: `matches` selects the ids that answer a keyword (?1 the
  // keyword, ?2 an identifier prefix GLOB pattern, ?3 a trigram name phrase or
  // NULL for keywords shorter than three bytes); `rank` is the rank as SQL.
  const char* matches;
  const char* rank;
};

extern const std::array<NavTable, 5> kNavTables;

// The reply `data` objects, read from the database.
nlohmann::json searchTextSql(Database& db, const TextSearch& search);
nlohmann::json searchByLocationSql(Database& db, const LocationSearch& search);

// The longitude ranges (west, east) of the search box around a circle, split
// at the antimeridian, and its latitude range.
struct SearchBox {
  double minLat, maxLat;
  std::array<std::pair<double, double>, 2> lonRanges;
  int lonRangeCount;
};
SearchBox searchBox(const LocationSearch& search);

// Distances in replies are rounded to hundredths of a mile.
inline double replyDistance(double nm) { return std::round(nm * 100.0) / 100.0; }

// Serialised as the HTTP layer sends it.
std::string jsonText(const nlohmann::json& value);

}  // namespace vireo::service
