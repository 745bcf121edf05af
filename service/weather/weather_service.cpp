/*
 * Serves METAR and TAF data for requested stations and imports raw reports into a database table.
 * metars() and tafs() parse the ids text and resolve each code to an airport row through a station
 * memo. They then prefer the newest unexpired imported report, otherwise falling back to the
 * ReportGenerator and memoizing generated records per station and time. Both memos share one
 * mutex, and each call uses one pooled connection for its database work. importReports writes
 * decoded reports in a single transaction, collecting rejected lines instead of stopping.
 */
#include "weather_service.hpp"

#include <algorithm>
#include <sstream>

#include "api.hpp"
#include "csv.hpp"
#include "records.hpp"

namespace vireo::weather {

namespace {

using nlohmann::json;
using service::ApiError;

// Letters only, unlike parseStationIds, which also accepts digits. A code containing a digit never
// reaches the airports query and is memoized as no station.
bool isIcaoShaped(const std::string& s) {
  return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Strips spaces, tabs, CR and LF from both ends, and all-whitespace input gives an empty string.
// Example: " KLAX\r" becomes "KLAX", so CRLF import files decode cleanly.
std::string trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(first, last - first + 1));
}

}  // namespace

// IF NOT EXISTS lets this run at every service start and before every import. The (station, kind,
// issued_at) index serves importedReport's search for the newest report per station and kind.
void createWeatherSchema(service::Database& db) {
  db.exec(R"SQL(
CREATE TABLE IF NOT EXISTS weather_reports (
  id INTEGER PRIMARY KEY,
  station TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('METAR', 'TAF')),
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  raw TEXT NOT NULL,
  imported_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS weather_reports_station ON weather_reports(station, kind, issued_at);
)SQL");
}

// Walks the text comma by comma, trimming and upper-casing each piece, skipping empty pieces and
// keeping first occurrences in order. Example: "klax, KJFK,,klax" gives {KLAX, KJFK}. An empty
// string yields one empty piece and so the 400 for no codes.
std::vector<std::string> parseStationIds(std::string_view ids) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Using <= lets a trailing empty segment after the last comma be visited; the loop actually ends
  // through the break when no comma is left.
  while (start <= ids.size()) {
    const auto comma = ids.find(',', start);
    const auto end = comma == std::string_view::npos ? ids.size() : comma;
    std::string code = trimmed(ids.substr(start, end - start));
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!code.empty()) {
      const bool valid = code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
      });
      if (!valid) throw ApiError(400, "ids: '" + code.substr(0, 12) + "' is not an ICAO code");
      if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
      // Counted after deduplication, so repeats do not count toward the limit; the 21st distinct
      // code throws.
      if (out.size() > WeatherService::kMaxIds) throw ApiError(400, "ids: at most 20 stations per request");
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (out.empty()) throw ApiError(400, "ids: at least one ICAO code is required");
  return out;
}

// Members initialize in declaration order, so generator_ receives an already-built atmosphere_.
// One pooled connection is taken only to make sure the table exists.
WeatherService::WeatherService(std::filesystem::path databaseFile, std::uint64_t seed, Clock clock)
    : atmosphere_(seed), generator_(atmosphere_), clock_(std::move(clock)), pool_(std::move(databaseFile)) {
  auto db = pool_.acquire();
  createWeatherSchema(*db);
}

// Checks the memo under the lock, then queries outside it, so concurrent misses may both query;
// emplace keeps whichever entry landed first. Misses are memoized too, so an unknown code is never
// queried again. A NULL elevation becomes 0.0, and ifr_capability "Y" means true.
std::optional<Station> WeatherService::findStation(service::Database& db, const std::string& icao) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = stations_.find(icao); it != stations_.end()) return it->second;
  }
  std::optional<Station> station;
  if (isIcaoShaped(icao)) {
    auto stmt = db.cached(
        "SELECT airport_name, airport_ref_latitude, airport_ref_longitude, elevation, iso_country, ifr_capability"
        " FROM airports WHERE airport_identifier = ?");
    stmt->bind(1, icao);
    if (stmt->step()) {
      station = Station{icao, stmt->getText(0), stmt->getDouble(1), stmt->getDouble(2),
                        stmt->isNull(3) ? 0.0 : stmt->getDouble(3), stmt->getText(4), stmt->getText(5) == "Y"};
    }
  }
  std::lock_guard lock(mutex_);
  stations_.emplace(icao, station);
  return station;
}

// Keeps the order from parseStationIds. The first unknown code aborts the whole request with 404
// rather than returning a partial list.
std::vector<Station> WeatherService::requireStations(service::Database& db, std::string_view ids) {
  std::vector<Station> out;
  for (const auto& code : parseStationIds(ids)) {
    auto station = findStation(db, code);
    if (!station) throw ApiError(404, "No weather station " + code);
    out.push_back(std::move(*station));
  }
  return out;
}

// Picks the newest report issued at or before now and expiring after it; among equal issue times,
// the later inserted row wins. Returns the raw text with its issue time.
std::optional<std::pair<std::string, std::int64_t>> WeatherService::importedReport(service::Database& db,
                                                                                   const std::string& icao,
                                                                                   const char* kind, std::int64_t now) {
  auto stmt = db.cached(
      "SELECT raw, issued_at FROM weather_reports WHERE station = ? AND kind = ? AND issued_at <= ? AND expires_at > ?"
      " ORDER BY issued_at DESC, id DESC LIMIT 1");
  stmt->bind(1, icao).bind(2, kind).bind(3, now).bind(4, now);
  if (!stmt->step()) return std::nullopt;
  return std::pair{stmt->getText(0), stmt->getInt(1)};
}

// Memo keyed by product letter, station and time, returning a copy. make() runs outside the lock,
// so two threads missing the same key both build it and the later emplace is ignored. Past 50000
// entries the whole map is dropped, not single keys.
json WeatherService::cached(const std::string& key, const std::function<json()>& make) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = records_.find(key); it != records_.end()) return it->second;
  }
  json record = make();
  std::lock_guard lock(mutex_);
  if (records_.size() > 50000) records_.clear();  // a bounded memo; old time slots are never asked for again
  records_.emplace(key, record);
  return record;
}

json WeatherService::metars(std::string_view ids) {
  const std::int64_t now = clock_();
  auto db = pool_.acquire();
  json list = json::array();
  for (const Station& station : requireStations(*db, ids)) {
    json record;
    if (const auto imported = importedReport(*db, station.icao, "METAR", now)) {
      // Decoding against one minute after issue places the report's day-hour groups relative to
      // its own issue time, not to now.
      record = metarRecord(decodeMetar(imported->first, imported->second + 60));
      record["source"] = "imported";
    } else {
      // SPECI are considered every five minutes, so the report changes at most that often.
      constexpr std::int64_t step = ReportGenerator::kSpeciCheck;
      // Floors now to a multiple of step, also for negative times. With step 300, now 1000 gives
      // 900 and now -100 gives -300, so all requests within a slot share one generated record.
      const std::int64_t slot = now - ((now % step) + step) % step;
      record = cached("M" + station.icao + std::to_string(slot), [&] {
        const auto report = generator_.latestMetar(station, slot);
        json r = metarRecord(decodeMetar(report.raw, report.time + 60));
        r["source"] = "generated";
        return r;
      });
    }
    // The name is added to the returned copy, never to the memoized record.
    record["name"] = station.name;
    list.push_back(std::move(record));
  }
  return list;
}

json WeatherService::tafs(std::string_view ids) {
  const std::int64_t now = clock_();
  auto db = pool_.acquire();
  json list = json::array();
  for (const Station& station : requireStations(*db, ids)) {
    json record;
    if (const auto imported = importedReport(*db, station.icao, "TAF", now)) {
      record = tafRecord(decodeTaf(imported->first, imported->second + 60));
      record["source"] = "imported";
    } else {
      // Generated TAFs are memoized by their issue time, so the generator is still asked on every
      // request. A station it gives no TAF for is left out of the list rather than failing the
      // request.
      const auto report = generator_.latestTaf(station, now);
      if (!report) continue;
      record = cached("T" + station.icao + std::to_string(report->time), [&] {
        json r = tafRecord(decodeTaf(report->raw, report->time + 60));
        r["source"] = "generated";
        return r;
      });
    }
    record["name"] = station.name;
    list.push_back(std::move(record));
  }
  return list;
}

// Reads the whole input first, then writes inside one transaction committed only after the last
// line. A line that fails to decode or names a station absent from airports is added to rejected
// and skipped; blank lines are ignored.
ImportResult importReports(service::Database& db, std::istream& in, std::int64_t now) {
  createWeatherSchema(db);
  // A CSV export names its report column raw_text; anything else is one report per line.
  std::vector<std::pair<int, std::string>> lines;
  std::string first;
  std::getline(in, first);
  // Only the first line decides the format. If it mentions raw_text, it and the rest are re-fed to
  // CsvReader as one CSV, and rows are numbered from 2 so messages match file lines when each
  // record spans one line.
  if (first.find("raw_text") != std::string::npos) {
    std::stringstream csvText;
    csvText << first << '\n' << in.rdbuf();
    service::CsvReader csv(csvText);
    int row = 1;
    while (csv.next()) lines.emplace_back(++row, std::string(csv.field("raw_text")));
  } else {
    int number = 1;
    lines.emplace_back(number, first);
    for (std::string line; std::getline(in, line);) lines.emplace_back(++number, line);
  }

  ImportResult result;
  service::Transaction tx(db);
  auto known = db.prepare("SELECT 1 FROM airports WHERE airport_identifier = ?");
  auto insert = db.prepare(
      "INSERT INTO weather_reports (station, kind, issued_at, expires_at, raw, imported_at) VALUES (?,?,?,?,?,?)");
  for (const auto& [number, rawLine] : lines) {
    const std::string line = trimmed(rawLine);
    if (line.empty()) continue;
    const auto reject = [&](const std::string& why) {
      result.rejected.push_back("line " + std::to_string(number) + ": " + why);
    };
    try {
      std::string station, kind;
      std::int64_t issued = 0, expires = 0;
      // A TAF is issued at its issue time, or at the start of validity when it carries none, and
      // expires at the end of validity. A METAR stays current for kMetarFreshness (90 minutes)
      // after observation.
      if (classifyReport(line) == ReportKind::Taf) {
        const Taf taf = decodeTaf(line, now);
        if (taf.nil) throw DecodeError("NIL TAF");
        station = taf.station, kind = "TAF";
        issued = taf.issueTime.value_or(taf.validFrom);
        expires = taf.validTo;
      } else {
        const Metar metar = decodeMetar(line, now);
        if (metar.nil) throw DecodeError("NIL report");
        station = metar.station, kind = "METAR";
        issued = metar.obsTime;
        expires = metar.obsTime + WeatherService::kMetarFreshness;
      }
      // Both prepared statements are reused for every line, so each is reset before being bound
      // again.
      known.reset();
      known.bind(1, station);
      if (!known.step()) {
        reject("station " + station + " is not in the airport database");
        continue;
      }
      insert.reset();
      insert.bind(1, station).bind(2, kind).bind(3, issued).bind(4, expires).bind(5, line).bind(6, now);
      insert.run();
      ++result.imported;
    } catch (const DecodeError& e) {
      reject(e.what());
    }
  }
  tx.commit();
  return result;
}

}  // namespace vireo::weather
