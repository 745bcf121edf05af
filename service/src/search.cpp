/*
 * Answers keyword and position searches over the five navigation tables, building each query from
 * the descriptions in kNavTables. For a keyword, each table's `matches` query picks ids by escaped
 * GLOB prefix, a second code and the trigram name index. One windowed SELECT then returns a ranked
 * page together with the number of matches. For a position, searchBox turns a centre and a radius
 * in nautical miles into a latitude band and one or two longitude ranges; the R-tree tables give
 * the candidates inside that box, and geo::distanceNm trims them to the circle. Both replies carry
 * one array per table under its reply key and a total summed over the tables.
 */
#include "search.hpp"

#include <algorithm>
#include <string_view>
#include <variant>
#include <vector>

#include "geo.hpp"

namespace vireo::service {

using nlohmann::json;

// Each rank expression agrees with its TextRanks. For airports, an exact airport_identifier ranks
// 0, an exact iata_ata_designator 1, an identifier prefix 2, a designator prefix 3 and a name
// match 4. Airways have no name kind and no ?3: an exact waypoint_identifier selects the airway
// rows at that point, which rank 1 like a designator prefix.
const std::array<NavTable, 5> kNavTables = {{
    {"airports", "airports", "airport_ref_latitude", "airport_ref_longitude", "airport_identifier",
     "iata_ata_designator", "airport", "airport_identifier", {0, 2, 1, 3, 4},
     "SELECT id FROM airports WHERE airport_identifier GLOB ?2"
     " UNION SELECT id FROM airports WHERE iata_ata_designator GLOB ?2"
     " UNION SELECT ref FROM search_names WHERE ?3 IS NOT NULL AND kind = 'airport' AND name MATCH ?3",
     "CASE WHEN airport_identifier = ?1 THEN 0 WHEN iata_ata_designator = ?1 THEN 1"
     " WHEN airport_identifier GLOB ?2 THEN 2 WHEN iata_ata_designator GLOB ?2 THEN 3 ELSE 4 END"},
    {"vors", "vors", "vor_latitude", "vor_longitude", "vor_identifier", nullptr, "vor", "vor_identifier, id",
     {0, 1, -1, -1, 2},
     "SELECT id FROM vors WHERE vor_identifier GLOB ?2"
     " UNION SELECT ref FROM search_names WHERE ?3 IS NOT NULL AND kind = 'vor' AND name MATCH ?3",
     "CASE WHEN vor_identifier = ?1 THEN 0 WHEN vor_identifier GLOB ?2 THEN 1 ELSE 2 END"},
    {"ndbs", "ndbs", "ndb_latitude", "ndb_longitude", "ndb_identifier", nullptr, "ndb", "ndb_identifier, id",
     {0, 1, -1, -1, 2},
     "SELECT id FROM ndbs WHERE ndb_identifier GLOB ?2"
     " UNION SELECT ref FROM search_names WHERE ?3 IS NOT NULL AND kind = 'ndb' AND name MATCH ?3",
     "CASE WHEN ndb_identifier = ?1 THEN 0 WHEN ndb_identifier GLOB ?2 THEN 1 ELSE 2 END"},
    // Airways are found by their designator, or in full by a point on them.
    {"airways", "airways", "waypoint_latitude", "waypoint_longitude", "route_identifier", "waypoint_identifier",
     nullptr, "route_identifier, seqno", {0, 1, 1, -1, 1},
     "SELECT id FROM airways WHERE route_identifier GLOB ?2 UNION SELECT id FROM airways WHERE waypoint_identifier = ?1",
     "CASE WHEN route_identifier = ?1 THEN 0 ELSE 1 END"},
    {"waypoints", "waypoints", "waypoint_latitude", "waypoint_longitude", "waypoint_identifier", nullptr, "waypoint",
     "waypoint_identifier, id", {0, 1, -1, -1, 2},
     "SELECT id FROM waypoints WHERE waypoint_identifier GLOB ?2"
     " UNION SELECT ref FROM search_names WHERE ?3 IS NOT NULL AND kind = 'waypoint' AND name MATCH ?3",
     "CASE WHEN waypoint_identifier = ?1 THEN 0 WHEN waypoint_identifier GLOB ?2 THEN 1 ELSE 2 END"},
}};

namespace {

// GLOB pattern matching identifiers that start with `text` literally.
std::string globPrefix(std::string_view text) {
  // Each GLOB wildcard character is wrapped in a one-character class so that it matches itself,
  // then the trailing wildcard is added: A*B becomes A[*]B*.
  std::string out;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[') {
      out.push_back('[');
      out.push_back(c);
      out.push_back(']');
    } else {
      out.push_back(c);
    }
  }
  out.push_back('*');
  return out;
}

// A full-text phrase for the trigram index (which needs three characters).
DbValue namePhrase(std::string_view text) {
  // Keywords shorter than three bytes give NULL, and the `?3 IS NOT NULL` guard in each matches
  // query then drops the name branch. Longer keywords are quoted as one FTS5 string with inner
  // quotes doubled, so AB"C becomes "AB""C" and operator words in it are taken literally.
  if (text.size() < 3) return std::monostate{};
  std::string out = "\"";
  for (char c : text) {
    out.push_back(c);
    if (c == '"') out.push_back('"');
  }
  out.push_back('"');
  return out;
}

}  // namespace

// Compact output with no indentation; invalid UTF-8 in strings is replaced instead of making dump
// throw.
std::string jsonText(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json searchTextSql(Database& db, const TextSearch& search) {
  const std::string prefix = globPrefix(search.keyword);
  const DbValue phrase = namePhrase(search.keyword);
  json data = json::object();
  std::int64_t total = 0;
  for (const auto& table : kNavTables) {
    data[table.replyKey] = json::array();
    // The array was set empty just above, so with airportsOnly the reply still has a key for every
    // table.
    if (search.airportsOnly && std::string_view(table.table) != "airports") continue;
    // One pass: the page's rows carry the number of matches as a trailing
    // column; only a page past the end needs a separate count.
    auto rows = db.cached(std::string("SELECT *, count(*) OVER () FROM ") + table.table + " WHERE id IN (" +
                          table.matches + ") ORDER BY " + table.rank + ", " + table.order + " LIMIT ?4 OFFSET ?5");
    // ?4 and ?5 page the ranked rows: page 3 with limit 20 skips 40 rows and returns rows 41 to
    // 60.
    rows->bind(1, search.keyword).bind(2, prefix).bind(3, phrase).bind(4, search.limit)
        .bind(5, (search.page - 1) * search.limit);
    // The window count is the last column, and rowObject is given only the columns before it, so
    // the count stays out of each row object.
    const int columns = rows->columnCount() - 1;
    json list = json::array();
    std::int64_t matched = 0;
    while (rows->step()) {
      // Every row carries the same count, so the value from the last row read is kept.
      matched = rows->getInt(columns);
      list.push_back(rowObject(*rows, columns));
    }
    // An empty first page already means zero matches. Only an empty later page leaves the count
    // unknown, and it is then counted from the matches query alone.
    if (list.empty() && search.page > 1) {
      auto count = db.cached(std::string("SELECT count(*) FROM (") + table.matches + ")");
      count->bind(1, search.keyword).bind(2, prefix);
      // The airways matches query has no ?3, so the phrase is bound only where the statement has a
      // third parameter.
      if (count->parameterCount() >= 3) count->bind(3, phrase);
      count->step();
      matched = count->getInt(0);
    }
    // The total counts all matches of every table, not only the rows on this page.
    total += matched;
    data[table.replyKey] = std::move(list);
  }
  data["total"] = total;
  data["page"] = search.page;
  data["limit"] = search.limit;
  return data;
}

// The latitude margin is range/60 degrees, since a nautical mile is a minute of latitude. The
// longitude margin uses the box edge nearer a pole, where a degree of longitude is shortest, so
// the box holds the whole circle. For example, range 60 at latitude 60 gives latitudes 59 to 61;
// cos 61° ≈ 0.485 then gives a longitude margin of about 2.06 degrees.
SearchBox searchBox(const LocationSearch& search) {
  SearchBox box{};
  const double dLat = search.range / 60.0;
  box.minLat = std::max(-90.0, search.lat - dLat);
  box.maxLat = std::min(90.0, search.lat + dLat);
  const double widest = std::max(std::abs(box.minLat), std::abs(box.maxLat));
  double dLon = 180.0;
  // Within 0.1 degree of a pole, or when the margin reaches 180, every longitude is searched as
  // one range.
  if (widest < 89.9) dLon = std::min(180.0, search.range / (60.0 * std::cos(geo::toRad(widest))));
  if (dLon >= 180.0) {
    box.lonRanges[0] = {-180.0, 180.0};
    box.lonRangeCount = 1;
    return box;
  }
  const double west = search.lon - dLon, east = search.lon + dLon;
  box.lonRanges[0] = {std::max(-180.0, west), std::min(180.0, east)};
  box.lonRangeCount = 1;
  // A range past the antimeridian wraps to the other side. Centre longitude 179 with a margin of 2
  // gives 177 to 180 and -180 to -179.
  if (west < -180.0) box.lonRanges[box.lonRangeCount++] = {west + 360.0, 180.0};
  if (east > 180.0) box.lonRanges[box.lonRangeCount++] = {-180.0, east - 360.0};
  return box;
}

// For each table, the R-tree query runs once per longitude range. Candidates farther from the
// centre than the range are dropped, and the rest are sorted and cut to the limit. The total
// counts every point inside the circle, not only those listed.
json searchByLocationSql(Database& db, const LocationSearch& search) {
  const SearchBox box = searchBox(search);
  json data = json::object();
  std::int64_t total = 0;
  for (const auto& table : kNavTables) {
    auto cachedStmt = db.cached(std::string("SELECT t.* FROM ") + table.table + "_geo g JOIN " + table.table +
                                " t ON t.id = g.id WHERE g.max_lat >= ?1 AND g.min_lat <= ?2 AND g.max_lon >= ?3"
                                " AND g.min_lon <= ?4");
    Statement& stmt = *cachedStmt;
    struct Found {
      double distance;
      std::int64_t id;
      json row;
    };
    std::vector<Found> found;
    for (int r = 0; r < box.lonRangeCount; ++r) {
      const auto [west, east] = box.lonRanges[static_cast<std::size_t>(r)];
      stmt.bind(1, box.minLat).bind(2, box.maxLat).bind(3, west).bind(4, east);
      // Positions are looked up by column name, because SELECT t.* returns the table's own column
      // order.
      int latIndex = -1, lonIndex = -1, idIndex = -1;
      for (int i = 0; i < stmt.columnCount(); ++i) {
        if (stmt.columnName(i) == table.latColumn) latIndex = i;
        if (stmt.columnName(i) == table.lonColumn) lonIndex = i;
        if (stmt.columnName(i) == "id") idIndex = i;
      }
      while (stmt.step()) {
        const double distance =
            geo::distanceNm(search.lat, search.lon, stmt.getDouble(latIndex), stmt.getDouble(lonIndex));
        if (distance > search.range) continue;
        json row = rowObject(stmt);
        row["distance_nm"] = replyDistance(distance);
        found.push_back({distance, stmt.getInt(idIndex), std::move(row)});
      }
      // The reset lets the same cached statement be bound again for the second longitude range and
      // leaves it ready for the next request.
      stmt.reset();
    }
    // Nearest first; points at the same distance in id order.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.distance != b.distance ? a.distance < b.distance : a.id < b.id; });
    total += static_cast<std::int64_t>(found.size());
    json list = json::array();
    for (std::size_t i = 0; i < found.size() && i < static_cast<std::size_t>(search.limit); ++i)
      list.push_back(std::move(found[i].row));
    data[table.replyKey] = std::move(list);
  }
  data["total"] = total;
  // Position results are not paged: page is always 1, and only the first `limit` rows of each
  // table are sent.
  data["page"] = 1;
  data["limit"] = search.limit;
  data["center"] = {{"lat", search.lat}, {"lon", search.lon}};
  data["range"] = search.range;
  return data;
}

}  // namespace vireo::service
