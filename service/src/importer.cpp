/*
 * Rebuilds the navigation tables of the database from an airport list in JSON, optional navaid,
 * runway and frequency CSV files, and a demo region JSON file, all inside one transaction.
 * importNavData drives a single Importer through a fixed order: clear the tables, load airports,
 * then navaids, runways and frequencies, then the demo region, optional procedures and finish. The
 * order matters because later steps read state that earlier ones fill: runways and frequencies
 * find their airport through identByRef, runways take magnetic variation from the grid built from
 * navaids, and the demo region deletes and replaces rows the CSV steps wrote. finish derives the
 * geo, search and meta rows from whatever the tables hold at the end.
 */
#include "importer.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "csv.hpp"
#include "geo.hpp"
#include "procedures/procedure_import.hpp"
#include "schema.hpp"

namespace vireo::service {

namespace {

using nlohmann::json;

// Uppercases byte by byte; the unsigned char cast keeps bytes above 127 out of the negative values
// std::toupper may not receive.
std::string upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The whole text must parse: "12.5" gives 12.5, while "12abc", " 12" and "" give nothing, and
// "inf" or "nan", which from_chars accepts, are refused by the isfinite check.
std::optional<double> parseNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Takes either a JSON number or a numeric string, so "elevation_ft": "83" and "elevation_ft": 83
// both give 83; a missing key, null or any other type gives nothing.
std::optional<double> jsonNumber(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) return parseNumber(it->get<std::string>());
  return std::nullopt;
}

// Missing keys and non-string values both come back as an empty string, so callers treat empty
// text as absent.
std::string jsonText(const json& object, const char* key) {
  const auto it = object.find(key);
  return (it != object.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// Rounds half away from zero (152.5 becomes 153, -2.5 becomes -3); an absent value becomes the
// empty DbValue.
DbValue optionalInt(std::optional<double> value) {
  if (!value) return std::monostate{};
  return static_cast<std::int64_t>(std::llround(*value));
}

DbValue optionalReal(std::optional<double> value) {
  if (!value) return std::monostate{};
  return *value;
}

// Parsing with exceptions turned off yields a discarded value on bad input, which is turned into a
// runtime_error naming the file.
json readJsonFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  json value = json::parse(in, nullptr, false);
  if (value.is_discarded()) throw std::runtime_error("not valid JSON: " + file.string());
  return value;
}

// Throws when the named file cannot be opened, so a CSV directory without the expected file fails
// the whole import.
std::ifstream openCsv(const std::filesystem::path& dir, const char* name) {
  std::ifstream in(dir / name);
  if (!in) throw std::runtime_error("cannot read " + (dir / name).string());
  return in;
}

// Region code as the ARINC records carry it: the first two letters of a
// four-letter ICAO location indicator.
std::string regionOf(std::string_view ident) {
  // "EGLL" gives "EG", "egll" gives "EG" too; "LAX", "EG1L" or an empty identifier give an empty
  // region.
  if (ident.size() == 4 && std::all_of(ident.begin(), ident.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return upper(ident.substr(0, 2));
  return {};
}

// Matches substrings of the uppercased text, hard markers first, so "Asphalt/Grass" gives "H",
// "Water" gives "W", "Turf" gives "S" and anything unmatched gives "U".
std::string surfaceCode(std::string_view surface) {
  const std::string s = upper(surface);
  for (const char* hard : {"ASP", "CON", "BIT", "PEM", "PAV", "TAR", "BRI", "MET", "TRE"})
    if (s.find(hard) != std::string::npos) return "H";
  if (s.find("WATER") != std::string::npos) return "W";
  for (const char* soft : {"GRASS", "TURF", "DIRT", "GRV", "GRAV", "SAND", "CLAY", "SOIL", "GRE", "COR", "EARTH", "SNOW", "ICE", "LAT"})
    if (s.find(soft) != std::string::npos) return "S";
  return "U";
}

// Magnetic variation near a point, taken from the nearest navaid that states one.
class VariationGrid {
 public:
  // Points are bucketed by the one-degree cell holding them; several points per cell are kept.
  void add(double lat, double lon, double variation) {
    cells_[key(lat, lon)].push_back({lat, lon, variation});
  }

  // Measures only the points in a 7 by 9 block of cells around the query cell and returns the
  // variation of the closest one strictly under 300 NM, or nothing when none qualifies.
  std::optional<double> near(double lat, double lon) const {
    std::optional<double> best;
    double bestDistance = 300.0;  // NM
    const int cellLat = static_cast<int>(std::floor(lat)), cellLon = static_cast<int>(std::floor(lon));
    for (int dLat = -3; dLat <= 3; ++dLat) {
      for (int dLon = -4; dLon <= 4; ++dLon) {
        // Wraps longitude across the antimeridian: cell 179 with dLon 2 gives (361 % 360 + 360) %
        // 360 - 180 = -179; latitude is not wrapped, so cells past a pole are simply absent.
        const int wrappedLon = ((cellLon + dLon + 180) % 360 + 360) % 360 - 180;
        const auto it = cells_.find(std::make_pair(cellLat + dLat, wrappedLon));
        if (it == cells_.end()) continue;
        for (const auto& p : it->second) {
          const double d = geo::distanceNm(lat, lon, p.lat, p.lon);
          if (d < bestDistance) {
            bestDistance = d;
            best = p.variation;
          }
        }
      }
    }
    return best;
  }

 private:
  struct Point {
    double lat, lon, variation;
  };
  // floor sends negative coordinates to the cell below: latitude -0.5 lands in cell -1, not 0.
  static std::pair<int, int> key(double lat, double lon) {
    return {static_cast<int>(std::floor(lat)), static_cast<int>(std::floor(lon))};
  }
  // Keyed by (latitude cell, longitude cell).
  std::map<std::pair<int, int>, std::vector<Point>> cells_;
};

// Carries the state shared across import steps; stats is returned to the caller, and the two maps
// and the grid are filled by early steps and read by later ones.
struct Importer {
  Database& db;
  ImportStats stats;
  // Filled only for airports actually inserted; runway and frequency rows whose airport_ref is not
  // here are dropped.
  std::unordered_map<std::string, std::string> identByRef;  // airport_ref -> ident
  // Fallback for runway end elevations the runway CSV leaves blank.
  std::unordered_map<std::string, double> elevationByIdent;
  VariationGrid variations;

  // Empties every imported table so a re-import starts fresh; meta is left alone and finish
  // overwrites its keys.
  void clear() {
    for (const char* table : {"runways", "frequencies", "vors", "ndbs", "waypoints", "airways",
                              "airports", "airports_geo", "vors_geo", "ndbs_geo", "waypoints_geo", "airways_geo",
                              "search_names", "procedure_legs", "procedure_runways"})
      db.exec(std::string("DELETE FROM ") + table);
  }

  // A non-array file throws, while malformed entries inside it are skipped one by one.
  void airportsFromJson(const std::filesystem::path& file) {
    const json list = readJsonFile(file);
    if (!list.is_array()) throw std::runtime_error("airport list is not an array: " + file.string());
    auto insert = db.prepare(
        "INSERT OR IGNORE INTO airports (id, airport_identifier, icao_code, airport_name, iata_ata_designator,"
        " airport_identifier_3letter, airport_ref_latitude, airport_ref_longitude, elevation, ifr_capability,"
        " iso_country, municipality) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const auto& a : list) {
      if (!a.is_object()) continue;
      const auto id = jsonNumber(a, "id");
      const auto lat = jsonNumber(a, "latitude_deg");
      const auto lon = jsonNumber(a, "longitude_deg");
      // gps_code wins only when it has exactly four characters; otherwise ident is used, so
      // gps_code "" with ident "00AA" gives "00AA".
      std::string ident = upper(jsonText(a, "gps_code"));
      if (ident.size() != 4) ident = upper(jsonText(a, "ident"));
      const std::string name = jsonText(a, "name");
      // id, position, identifier and name are all required; an entry missing any of them is
      // skipped silently.
      if (!id || !lat || !lon || ident.empty() || name.empty()) continue;
      const std::string iata = upper(jsonText(a, "iata_code"));
      const std::string type = jsonText(a, "type");
      // IFR is "Y" for large airports or any airport with scheduled service, otherwise "N".
      const bool ifr = type == "large_airport" || jsonText(a, "scheduled_service") == "yes";
      const auto elevation = jsonNumber(a, "elevation_ft");
      insert.bind(1, static_cast<std::int64_t>(*id)).bind(2, ident).bind(3, regionOf(ident)).bind(4, name)
          .bind(5, iata).bind(6, iata).bind(7, *lat).bind(8, *lon).bind(9, optionalInt(elevation))
          .bind(10, ifr ? "Y" : "N").bind(11, jsonText(a, "iso_country")).bind(12, jsonText(a, "municipality"));
      insert.run();
      // INSERT OR IGNORE adds nothing for a repeated id, so only rows actually added are counted
      // and entered in the lookup maps.
      if (db.changes() > 0) {
        ++stats.airports;
        identByRef[jsonText(a, "id")] = ident;
        if (elevation) elevationByIdent[ident] = *elevation;
      }
      // reset lets the same prepared statement take the next entry's bindings.
      insert.reset();
    }
  }

  // NDBs and VOR-family navaids share one CSV; each row goes to one table or is skipped by type.
  void navaidsFromCsv(const std::filesystem::path& dir) {
    auto in = openCsv(dir, "navaids.csv");
    CsvReader csv(in);
    auto vor = db.prepare(
        "INSERT INTO vors (id, vor_identifier, vor_name, vor_frequency, navaid_class, range, magnetic_variation,"
        " vor_latitude, vor_longitude, icao_code) VALUES (?,?,?,?,?,?,?,?,?,?)");
    auto ndb = db.prepare(
        "INSERT INTO ndbs (id, ndb_identifier, ndb_name, ndb_frequency, navaid_class, range, ndb_latitude,"
        " ndb_longitude, icao_code) VALUES (?,?,?,?,?,?,?,?,?)");
    while (csv.next()) {
      const auto id = csv.number("id");
      const auto lat = csv.number("latitude_deg");
      const auto lon = csv.number("longitude_deg");
      const std::string ident = upper(csv.field("ident"));
      if (!id || !lat || !lon || ident.empty()) continue;
      const auto variation = csv.number("magnetic_variation_deg");
      // Variation is recorded for every positioned navaid before the type check, so NDBs and
      // skipped types also feed the runway variation lookup.
      if (variation) variations.add(*lat, *lon, *variation);
      const std::string type = upper(csv.field("type"));
      const std::string usage = upper(csv.field("usageType"));
      // The region comes from the associated airport's code, so navaids without one get an empty
      // region.
      const std::string region = regionOf(csv.field("associated_airport"));
      const auto khz = csv.number("frequency_khz");
      if (type == "NDB" || type == "NDB-DME") {
        const std::string power = upper(csv.field("power"));
        // Power maps to "H", "M" or "L", with an empty class for anything else; range is 75 for
        // high, 25 for low and 50 otherwise, so unknown power still gets 50.
        std::string cls = power == "HIGH" ? "H" : power == "MEDIUM" ? "M" : power == "LOW" ? "L" : "";
        const int range = power == "HIGH" ? 75 : power == "LOW" ? 25 : 50;
        ndb.bind(1, static_cast<std::int64_t>(*id)).bind(2, ident).bind(3, std::string(csv.field("name")))
            .bind(4, optionalReal(khz)).bind(5, cls).bind(6, range).bind(7, *lat).bind(8, *lon).bind(9, region);
        ndb.run();
        ndb.reset();
        ++stats.ndbs;
        continue;
      }
      std::string cls;
      // Any type other than these five, or NDB handled above, is skipped.
      if (type == "VOR") cls = "V";
      else if (type == "VOR-DME") cls = "VD";
      else if (type == "VORTAC") cls = "VT";
      else if (type == "TACAN") cls = "T";
      else if (type == "DME") cls = "D";
      else continue;
      // Usage "HI", "LO" and "TERMINAL" give H, L and T; any other usage, including empty, counts
      // as H.
      const char power = usage == "HI" ? 'H' : usage == "LO" ? 'L' : usage == "TERMINAL" ? 'T' : 'H';
      // Pads the type code to two characters before adding power, so a VOR with usage "LO" becomes
      // "V L" and a VORTAC with usage "HI" becomes "VTH".
      cls.resize(2, ' ');
      cls.push_back(power);
      // Range follows power: 130 for H, 40 for L, 25 for T.
      const int range = power == 'H' ? 130 : power == 'L' ? 40 : 25;
      // kHz becomes MHz here: 113900 gives 113.9.
      vor.bind(1, static_cast<std::int64_t>(*id)).bind(2, ident).bind(3, std::string(csv.field("name")))
          .bind(4, optionalReal(khz ? std::optional<double>(*khz / 1000.0) : std::nullopt)).bind(5, cls)
          .bind(6, range).bind(7, optionalReal(variation)).bind(8, *lat).bind(9, *lon).bind(10, region);
      vor.run();
      vor.reset();
      ++stats.vors;
    }
  }

  // Each CSV row describes both ends of a runway and yields up to two rows, one per named end.
  void runwaysFromCsv(const std::filesystem::path& dir) {
    auto in = openCsv(dir, "runways.csv");
    CsvReader csv(in);
    auto insert = db.prepare(
        "INSERT INTO runways (id, airport_identifier, runway_identifier, runway_magnetic_bearing,"
        " runway_true_bearing, runway_length, runway_width, landing_threshold_elevation, llz_identifier,"
        " runway_latitude, runway_longitude, surface_code) VALUES (?,?,?,?,?,?,?,?,'',?,?,?)");
    auto airportPosition = db.prepare(
        "SELECT airport_ref_latitude, airport_ref_longitude FROM airports WHERE airport_identifier = ?");
    while (csv.next()) {
      const auto it = identByRef.find(std::string(csv.field("airport_ref")));
      const auto id = csv.number("id");
      // Rows for unknown airports, rows without a numeric id and rows with closed set to "1" are
      // skipped.
      if (it == identByRef.end() || !id || csv.field("closed") == "1") continue;
      const std::string& ident = it->second;
      airportPosition.bind(1, ident);
      std::optional<double> variation;
      // Variation is looked up at the airport reference point; when the airport row or a nearby
      // navaid is missing it stays empty.
      if (airportPosition.step()) variation = variations.near(airportPosition.getDouble(0), airportPosition.getDouble(1));
      airportPosition.reset();
      const std::string surface = surfaceCode(csv.field("surface"));
      const auto length = csv.number("length_ft");
      const auto width = csv.number("width_ft");
      const std::string ends[2] = {"le_", "he_"};
      std::optional<double> trueBearings[2] = {csv.number("le_heading_degT"), csv.number("he_heading_degT")};
      // Missing end headings are filled with the reciprocal: le 85 gives he 265, he 10 gives le
      // 190 after normalizing.
      if (trueBearings[0] && !trueBearings[1]) trueBearings[1] = geo::normalizeBearing(*trueBearings[0] + 180);
      if (trueBearings[1] && !trueBearings[0]) trueBearings[0] = geo::normalizeBearing(*trueBearings[1] + 180);
      for (int end = 0; end < 2; ++end) {
        const std::string endIdent = upper(csv.field(ends[end] + "ident"));
        if (endIdent.empty()) continue;
        std::optional<double> trueBearing = trueBearings[end];
        std::optional<double> magnetic;
        // Magnetic bearing is true minus variation: true 85 with variation 3 gives 82.
        if (trueBearing && variation) magnetic = geo::normalizeBearing(*trueBearing - *variation);
        if (!magnetic) {
          // The runway number is the magnetic heading in tens of degrees.
          const auto number = parseNumber(std::string_view(endIdent).substr(0, std::min<std::size_t>(2, endIdent.size())));
          if (number && *number >= 1 && *number <= 36) magnetic = *number * 10.0;
          else magnetic = trueBearing;
        }
        // With no true heading, one is rebuilt from magnetic plus variation, or plus 0 when
        // variation is unknown.
        if (!trueBearing && magnetic) trueBearing = geo::normalizeBearing(*magnetic + variation.value_or(0));
        std::optional<double> elevation = csv.number(ends[end] + "elevation_ft");
        if (!elevation) {
          // A blank end elevation falls back to the airport elevation from the airport list.
          const auto e = elevationByIdent.find(ident);
          if (e != elevationByIdent.end()) elevation = e->second;
        }
        // Runway id 1234 gives row ids 2468 and 2469, one per end, and end "09L" is stored as
        // "RW09L".
        insert.bind(1, static_cast<std::int64_t>(*id) * 2 + end).bind(2, ident).bind(3, "RW" + endIdent)
            .bind(4, optionalReal(magnetic)).bind(5, optionalReal(trueBearing)).bind(6, optionalInt(length))
            .bind(7, optionalInt(width)).bind(8, optionalInt(elevation))
            .bind(9, optionalReal(csv.number(ends[end] + "latitude_deg")))
            .bind(10, optionalReal(csv.number(ends[end] + "longitude_deg"))).bind(11, surface);
        insert.run();
        insert.reset();
        ++stats.runways;
      }
    }
  }

  // Frequencies of unknown airports or without a numeric id or MHz value are skipped; units are
  // always 'V' for these rows.
  void frequenciesFromCsv(const std::filesystem::path& dir) {
    auto in = openCsv(dir, "airport-frequencies.csv");
    CsvReader csv(in);
    auto insert = db.prepare(
        "INSERT INTO frequencies (pk_id, airport_identifier, communication_type, callsign,"
        " communication_frequency, frequency_units) VALUES (?,?,?,?,?,'V')");
    while (csv.next()) {
      const auto it = identByRef.find(std::string(csv.field("airport_ref")));
      const auto id = csv.number("id");
      const auto mhz = csv.number("frequency_mhz");
      if (it == identByRef.end() || !id || !mhz) continue;
      insert.bind(1, static_cast<std::int64_t>(*id)).bind(2, it->second).bind(3, upper(csv.field("type")))
          .bind(4, std::string(csv.field("description"))).bind(5, *mhz);
      insert.run();
      insert.reset();
      ++stats.frequencies;
    }
  }

  void demoRegion(const std::filesystem::path& file);

  // Runs after all rows are in place, so derived rows reflect both the CSV data and the demo
  // region overrides.
  void finish() {
    // Takes the surface of the airport's longest runway, or 'U' when the airport has none.
    db.exec(
        "UPDATE airports SET longest_runway_surface_code = COALESCE((SELECT surface_code FROM runways r"
        " WHERE r.airport_identifier = airports.airport_identifier ORDER BY runway_length DESC LIMIT 1), 'U')");
    // Each point gets a box whose minimum and maximum latitude are equal, as are its longitudes.
    db.exec("INSERT INTO airports_geo SELECT id, airport_ref_latitude, airport_ref_latitude,"
            " airport_ref_longitude, airport_ref_longitude FROM airports");
    db.exec("INSERT INTO vors_geo SELECT id, vor_latitude, vor_latitude, vor_longitude, vor_longitude FROM vors");
    db.exec("INSERT INTO ndbs_geo SELECT id, ndb_latitude, ndb_latitude, ndb_longitude, ndb_longitude FROM ndbs");
    db.exec("INSERT INTO waypoints_geo SELECT id, waypoint_latitude, waypoint_latitude, waypoint_longitude,"
            " waypoint_longitude FROM waypoints");
    db.exec("INSERT INTO airways_geo SELECT id, waypoint_latitude, waypoint_latitude, waypoint_longitude,"
            " waypoint_longitude FROM airways");
    // municipality is always bound as text, possibly empty, so the concatenation never loses the
    // airport name.
    db.exec("INSERT INTO search_names (kind, ref, name) SELECT 'airport', id, airport_name || ' ' || municipality FROM airports");
    db.exec("INSERT INTO search_names (kind, ref, name) SELECT 'vor', id, vor_name FROM vors");
    db.exec("INSERT INTO search_names (kind, ref, name) SELECT 'ndb', id, ndb_name FROM ndbs");
    db.exec("INSERT INTO search_names (kind, ref, name) SELECT 'waypoint', id, waypoint_name FROM waypoints");
    // Seconds since the Unix epoch, stored as decimal text.
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('navdata_imported_at', ?)")
        .bind(1, std::to_string(now)).run();
    db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('navdata_version', ?)").bind(1, kNavDataVersion).run();
  }
};

// A missing section yields a shared empty array, so absent sections are allowed; a present one of
// another type throws.
const json& requireArray(const json& root, const char* key) {
  static const json empty = json::array();
  const auto it = root.find(key);
  if (it == root.end()) return empty;
  if (!it->is_array()) throw std::runtime_error(std::string("demo region: '") + key + "' is not an array");
  return *it;
}

// Empty, missing and non-string values all throw, with where naming the kind of entry in the
// message.
std::string requireText(const json& object, const char* key, const char* where) {
  const std::string value = jsonText(object, key);
  if (value.empty()) throw std::runtime_error(std::string("demo region: ") + where + " without '" + key + "'");
  return value;
}

// Accepts a number or a numeric string, as jsonNumber does; anything else throws.
double requireNumber(const json& object, const char* key, const char* where) {
  const auto value = jsonNumber(object, key);
  if (!value) throw std::runtime_error(std::string("demo region: ") + where + " without numeric '" + key + "'");
  return *value;
}

// Sections are loaded in a fixed order: navaids and waypoints first, since airways resolve their
// points through fixes, then airports, which must already be in the table.
void Importer::demoRegion(const std::filesystem::path& file) {
  const json root = readJsonFile(file);
  if (!root.is_object()) throw std::runtime_error("demo region is not an object: " + file.string());

  // Positions of the region's fixes, for the airway points.
  std::unordered_map<std::string, std::pair<double, double>> fixes;

  // Demo navaids take ids from one counter shared by VORs and NDBs; the first one gets 900000001
  // because of the pre-increment.
  std::int64_t navaidId = 900000000;
  auto vor = db.prepare(
      "INSERT INTO vors (id, vor_identifier, vor_name, vor_frequency, navaid_class, range, magnetic_variation,"
      " vor_latitude, vor_longitude, icao_code) VALUES (?,?,?,?,?,?,?,?,?,?)");
  // Drops a CSV VOR with the same identifier within 0.2 degrees on both axes, so the demo entry
  // replaces it instead of doubling it; stats are reduced by what was removed.
  auto dropVor = db.prepare("DELETE FROM vors WHERE vor_identifier = ? AND abs(vor_latitude - ?) < 0.2 AND abs(vor_longitude - ?) < 0.2");
  for (const auto& v : requireArray(root, "vors")) {
    const std::string ident = upper(requireText(v, "vor_identifier", "VOR"));
    const double lat = requireNumber(v, "vor_latitude", "VOR"), lon = requireNumber(v, "vor_longitude", "VOR");
    dropVor.bind(1, ident).bind(2, lat).bind(3, lon);
    dropVor.run();
    stats.vors -= db.changes();
    dropVor.reset();
    vor.bind(1, ++navaidId).bind(2, ident).bind(3, jsonText(v, "vor_name"))
        .bind(4, optionalReal(jsonNumber(v, "vor_frequency"))).bind(5, jsonText(v, "navaid_class"))
        .bind(6, optionalInt(jsonNumber(v, "range"))).bind(7, optionalReal(jsonNumber(v, "magnetic_variation")))
        .bind(8, lat).bind(9, lon).bind(10, jsonText(v, "icao_code"));
    vor.run();
    vor.reset();
    // Assignment overwrites any earlier fix of the same identifier.
    fixes[ident] = {lat, lon};
    ++stats.vors;
  }
  auto ndb = db.prepare(
      "INSERT INTO ndbs (id, ndb_identifier, ndb_name, ndb_frequency, navaid_class, range, ndb_latitude,"
      " ndb_longitude, icao_code) VALUES (?,?,?,?,?,?,?,?,?)");
  auto dropNdb = db.prepare("DELETE FROM ndbs WHERE ndb_identifier = ? AND abs(ndb_latitude - ?) < 0.2 AND abs(ndb_longitude - ?) < 0.2");
  for (const auto& n : requireArray(root, "ndbs")) {
    const std::string ident = upper(requireText(n, "ndb_identifier", "NDB"));
    const double lat = requireNumber(n, "ndb_latitude", "NDB"), lon = requireNumber(n, "ndb_longitude", "NDB");
    dropNdb.bind(1, ident).bind(2, lat).bind(3, lon);
    dropNdb.run();
    stats.ndbs -= db.changes();
    dropNdb.reset();
    ndb.bind(1, ++navaidId).bind(2, ident).bind(3, jsonText(n, "ndb_name"))
        .bind(4, optionalReal(jsonNumber(n, "ndb_frequency"))).bind(5, jsonText(n, "navaid_class"))
        .bind(6, optionalInt(jsonNumber(n, "range"))).bind(7, lat).bind(8, lon).bind(9, jsonText(n, "icao_code"));
    ndb.run();
    ndb.reset();
    // emplace keeps an existing entry, so a VOR and an NDB sharing an identifier leave the VOR
    // position in fixes.
    fixes.emplace(ident, std::make_pair(lat, lon));
    ++stats.ndbs;
  }

  auto waypoint = db.prepare(
      "INSERT INTO waypoints (waypoint_identifier, waypoint_name, waypoint_type, icao_code, waypoint_latitude,"
      " waypoint_longitude) VALUES (?,?,?,?,?,?)");
  for (const auto& w : requireArray(root, "waypoints")) {
    const std::string ident = upper(requireText(w, "waypoint_identifier", "waypoint"));
    const double lat = requireNumber(w, "waypoint_latitude", "waypoint");
    const double lon = requireNumber(w, "waypoint_longitude", "waypoint");
    waypoint.bind(1, ident).bind(2, jsonText(w, "waypoint_name")).bind(3, jsonText(w, "waypoint_type"))
        .bind(4, jsonText(w, "icao_code")).bind(5, lat).bind(6, lon);
    waypoint.run();
    waypoint.reset();
    // Waypoints overwrite navaid positions of the same identifier.
    fixes[ident] = {lat, lon};
    ++stats.waypoints;
  }

  auto airway = db.prepare(
      "INSERT INTO airways (route_identifier, seqno, waypoint_identifier, route_type, flightlevel,"
      " direction_restriction, minimum_altitude1, maximum_altitude, inbound_course, outbound_course,"
      " waypoint_latitude, waypoint_longitude) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
  // Every point is resolved before any row of the airway is written, so an unknown fix throws with
  // nothing of that airway inserted.
  for (const auto& a : requireArray(root, "airways")) {
    const std::string route = upper(requireText(a, "route_identifier", "airway"));
    const json& points = requireArray(a, "points");
    std::vector<std::pair<double, double>> positions;
    for (const auto& p : points) {
      // A point may be a bare identifier string or an object carrying waypoint_identifier and its
      // own altitudes.
      const std::string ident = upper(p.is_string() ? p.get<std::string>() : requireText(p, "waypoint_identifier", "airway point"));
      const auto it = fixes.find(ident);
      if (it == fixes.end()) throw std::runtime_error("demo region: airway " + route + " names unknown fix " + ident);
      positions.push_back(it->second);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
      const json& p = points[i];
      const std::string ident = upper(p.is_string() ? p.get<std::string>() : jsonText(p, "waypoint_identifier"));
      std::optional<double> inbound, outbound;
      // The first point has no inbound course and the last has no outbound one; a two-point airway
      // gets one of each per row.
      if (i > 0) inbound = geo::bearingDeg(positions[i - 1].first, positions[i - 1].second, positions[i].first, positions[i].second);
      if (i + 1 < points.size()) outbound = geo::bearingDeg(positions[i].first, positions[i].second, positions[i + 1].first, positions[i + 1].second);
      // Point-level altitudes override the airway's; route type, flight level and direction always
      // come from the airway.
      const json& attrs = p.is_object() ? p : a;
      // Sequence numbers step by ten: 10, 20, 30 for three points.
      airway.bind(1, route).bind(2, static_cast<std::int64_t>((i + 1) * 10)).bind(3, ident)
          .bind(4, jsonText(a, "route_type")).bind(5, jsonText(a, "flightlevel"))
          .bind(6, jsonText(a, "direction_restriction"))
          .bind(7, optionalInt(jsonNumber(attrs, "minimum_altitude1") ? jsonNumber(attrs, "minimum_altitude1") : jsonNumber(a, "minimum_altitude1")))
          .bind(8, optionalInt(jsonNumber(attrs, "maximum_altitude") ? jsonNumber(attrs, "maximum_altitude") : jsonNumber(a, "maximum_altitude")))
          .bind(9, optionalReal(inbound)).bind(10, optionalReal(outbound))
          .bind(11, positions[i].first).bind(12, positions[i].second);
      airway.run();
      airway.reset();
      ++stats.airways;
    }
  }

  // Airport details the public list lacks: procedures limits, and runways and
  // frequencies that replace the CSV ones for the airports that name them.
  auto update = db.prepare(
      "UPDATE airports SET transition_altitude = ?, transition_level = ?, speed_limit = ?, speed_limit_altitude = ?,"
      " ifr_capability = COALESCE(?, ifr_capability) WHERE airport_identifier = ?");
  // Runways and frequencies of a demo airport are replaced wholesale, not merged.
  auto dropRunways = db.prepare("DELETE FROM runways WHERE airport_identifier = ?");
  auto dropFrequencies = db.prepare("DELETE FROM frequencies WHERE airport_identifier = ?");
  auto runway = db.prepare(
      "INSERT INTO runways (airport_identifier, runway_identifier, runway_magnetic_bearing, runway_true_bearing,"
      " runway_length, runway_width, landing_threshold_elevation, llz_identifier, runway_latitude,"
      " runway_longitude, surface_code) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  auto frequency = db.prepare(
      "INSERT INTO frequencies (airport_identifier, communication_type, callsign, communication_frequency,"
      " frequency_units) VALUES (?,?,?,?,?)");
  // Demo airports only amend airports already loaded from the list; they never add new ones.
  for (const auto& a : requireArray(root, "airports")) {
    const std::string ident = upper(requireText(a, "airport_identifier", "airport"));
    const std::string ifr = jsonText(a, "ifr_capability");
    update.bind(1, optionalInt(jsonNumber(a, "transition_altitude"))).bind(2, optionalInt(jsonNumber(a, "transition_level")))
        .bind(3, optionalInt(jsonNumber(a, "speed_limit"))).bind(4, optionalInt(jsonNumber(a, "speed_limit_altitude")))
        .bind(5, ifr.empty() ? DbValue{} : DbValue{ifr}).bind(6, ident);
    update.run();
    update.reset();
    // An unknown airport throws, and importNavData then never reaches commit.
    if (db.changes() == 0) throw std::runtime_error("demo region: airport " + ident + " is not in the airport list");
    // The mere presence of the key clears the airport's runways, so "runways": [] leaves it with
    // none.
    if (a.contains("runways")) {
      dropRunways.bind(1, ident);
      dropRunways.run();
      stats.runways -= db.changes();
      dropRunways.reset();
      for (const auto& r : requireArray(a, "runways")) {
        // Both bearings are required here, and surface defaults to "H" when not given.
        runway.bind(1, ident).bind(2, requireText(r, "runway_identifier", "runway"))
            .bind(3, requireNumber(r, "runway_magnetic_bearing", "runway"))
            .bind(4, requireNumber(r, "runway_true_bearing", "runway"))
            .bind(5, optionalInt(jsonNumber(r, "runway_length"))).bind(6, optionalInt(jsonNumber(r, "runway_width")))
            .bind(7, optionalInt(jsonNumber(r, "landing_threshold_elevation"))).bind(8, jsonText(r, "llz_identifier"))
            .bind(9, optionalReal(jsonNumber(r, "runway_latitude"))).bind(10, optionalReal(jsonNumber(r, "runway_longitude")))
            .bind(11, jsonText(r, "surface_code").empty() ? "H" : jsonText(r, "surface_code"));
        runway.run();
        runway.reset();
        ++stats.runways;
      }
    }
    // Same replacement rule as runways; units default to "V".
    if (a.contains("frequencies")) {
      dropFrequencies.bind(1, ident);
      dropFrequencies.run();
      stats.frequencies -= db.changes();
      dropFrequencies.reset();
      for (const auto& f : requireArray(a, "frequencies")) {
        frequency.bind(1, ident).bind(2, upper(requireText(f, "communication_type", "frequency")))
            .bind(3, jsonText(f, "callsign")).bind(4, requireNumber(f, "communication_frequency", "frequency"))
            .bind(5, jsonText(f, "frequency_units").empty() ? "V" : jsonText(f, "frequency_units"));
        frequency.run();
        frequency.reset();
        ++stats.frequencies;
      }
    }
  }
}

}  // namespace

// The schema is created before the transaction opens; every later step runs inside it, so a throw
// anywhere leaves commit unreached.
ImportStats importNavData(Database& db, const ImportSources& sources) {
  createSchema(db);
  Transaction tx(db);
  Importer importer{db, {}, {}, {}, {}};
  importer.clear();
  importer.airportsFromJson(sources.airportsJson);
  // Without the CSV directory only the JSON airport list and the demo region feed the tables.
  if (sources.ourairportsDir) {
    importer.navaidsFromCsv(*sources.ourairportsDir);
    importer.runwaysFromCsv(*sources.ourairportsDir);
    importer.frequenciesFromCsv(*sources.ourairportsDir);
  }
  importer.demoRegion(sources.demoRegion);
  // The procedures step reports its own count of legs written.
  if (sources.demoProcedures) importer.stats.procedureLegs = importProcedures(db, *sources.demoProcedures);
  // finish must follow every loading step, since it derives rows from the final table contents.
  importer.finish();
  tx.commit();
  return importer.stats;
}

}  // namespace vireo::service
