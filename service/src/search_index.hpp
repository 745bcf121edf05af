// The navigation tables held in memory for search: records already serialised
// as reply JSON, identifiers in sorted order for prefix lookups, names folded
// as the trigram full-text index folds them with a trigram index of their own,
// and positions sorted by latitude. The tables are read-only between imports,
// so an index is built once per import and shared by all request threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>
#include <vector>

#include "db.hpp"
#include "search.hpp"

namespace vireo::service {

class SearchIndex {
 public:
  // Reads the navigation tables and their names from `db`; null when `stop`
  // is requested on the way.
  static std::shared_ptr<const SearchIndex> build(Database& db, std::stop_token stop = {});

  // The reply `data` object as text, byte for byte what the SQL form
  // serialises to; nullopt when the keyword needs the SQL form (text outside
  // ASCII, or names that could not be folded here).
  std::optional<std::string> searchText(const TextSearch& search) const;
  std::string searchByLocation(const LocationSearch& search) const;

  std::size_t recordCount() const;

 private:
  struct Record {
    std::int64_t id;
    double lat, lon;
    std::string json;            // the row as reply JSON
    std::size_t distanceAt = 0;  // where "distance_nm" goes in `json` when it is inserted
  };
  struct Key {
    std::string text;
    std::uint32_t record;
  };
  struct Table {
    const NavTable* spec = nullptr;
    std::vector<Record> records;     // in the table's text order
    std::vector<Key> idents, alts;   // sorted by text, then record
    std::vector<std::string> names;  // folded, one per entry of `nameRecord`
    std::vector<std::uint32_t> nameRecord;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> trigrams;  // (trigram, name), sorted
    std::vector<std::uint32_t> byLatitude;  // records sorted by latitude
  };

  void matchText(const Table& table, std::string_view keyword, std::string_view folded,
                 std::vector<std::pair<int, std::uint32_t>>& hits) const;

  std::vector<Table> tables_;
  bool namesFolded_ = true;
};

}  // namespace vireo::service
