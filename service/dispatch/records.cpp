/*
 * Keeps computed OFPs, the flights that use them, templates made from flights, and each pilot's
 * latest exported plan in SQL tables. Every FlightStore method takes a connection from pool_ and
 * limits its queries to the given user, except the pilot-plan methods, which are keyed by pilot
 * id. addOfp stores an OFP with no flight. saveFlight or updateFlight then lets one flight take
 * it, and deleteFlight or updateFlight gives it back with a fresh created_at. The next addOfp
 * deletes unreferenced OFPs older than kUnreferencedOfpLifetimeMs. Times are stored as integer
 * milliseconds from clock_ and returned as ISO text.
 */
#include "records.hpp"

#include <cmath>

#include "api.hpp"
#include "auth.hpp"
#include "iso_time.hpp"
#include "request_fields.hpp"

namespace vireo::dispatch {

using nlohmann::json;
using service::ApiError;
using service::Database;
using service::Statement;
using service::Transaction;

namespace {

// The partial unique indexes allow at most one flight per OFP and one active flight per user, so
// writers must demote the old active flight before another one becomes active. The unreferenced
// index serves the expiry delete in addOfp.
constexpr const char* kSchema = R"SQL(
-- Computed OFPs; `flight_id` is the flight that took it, NULL while none has.
CREATE TABLE IF NOT EXISTS dispatch_ofps (
  ofp_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  flight_id TEXT,
  created_at INTEGER NOT NULL,
  body TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS dispatch_ofps_unreferenced ON dispatch_ofps(created_at) WHERE flight_id IS NULL;
CREATE UNIQUE INDEX IF NOT EXISTS dispatch_ofps_flight ON dispatch_ofps(flight_id) WHERE flight_id IS NOT NULL;

CREATE TABLE IF NOT EXISTS dispatch_flights (
  flight_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  ofp_id TEXT NOT NULL,
  flight_number TEXT NOT NULL,
  callsign TEXT NOT NULL DEFAULT '',
  flight_type TEXT NOT NULL,
  status TEXT NOT NULL,
  departure_icao TEXT NOT NULL,
  destination_icao TEXT NOT NULL,
  aircraft_type TEXT NOT NULL,
  departure_time TEXT NOT NULL,
  actual_departure_time TEXT,
  arrival_time TEXT,
  notes TEXT NOT NULL DEFAULT '',
  active_procedures TEXT,
  total_distance REAL,
  total_time REAL,
  total_fuel REAL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS dispatch_flights_user ON dispatch_flights(user_id, created_at);
CREATE UNIQUE INDEX IF NOT EXISTS dispatch_flights_one_active ON dispatch_flights(user_id) WHERE status = 'active';

CREATE TABLE IF NOT EXISTS dispatch_templates (
  template_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  departure_icao TEXT NOT NULL,
  destination_icao TEXT NOT NULL,
  aircraft_type TEXT NOT NULL,
  flight_number TEXT NOT NULL,
  ofp_snapshot TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS dispatch_templates_user ON dispatch_templates(user_id, created_at);

-- The latest plan each pilot id exported, in the exported JSON form.
CREATE TABLE IF NOT EXISTS dispatch_pilot_plans (
  pilot_id TEXT PRIMARY KEY,
  aircraft_type TEXT NOT NULL,
  plan TEXT NOT NULL,
  imported_at INTEGER NOT NULL
);
)SQL";

// listEntry reads columns 0–13 and flight reads 14–19 by position, so the order of this list must
// stay in step with both.
constexpr const char* kFlightColumns =
    "flight_id, flight_number, callsign, flight_type, status, departure_icao, destination_icao, aircraft_type,"
    " departure_time, actual_departure_time, arrival_time, total_distance, total_time, total_fuel,"
    " notes, created_at, updated_at, user_id, active_procedures, ofp_id";

json textOrNull(const Statement& s, int column) { return s.isNull(column) ? json(nullptr) : json(s.getText(column)); }
json numberOrNull(const Statement& s, int column) { return s.isNull(column) ? json(nullptr) : json(s.getDouble(column)); }

json listEntry(const Statement& s) {
  return {{"flight_id", s.getText(0)},
          {"flight_number", s.getText(1)},
          {"callsign", s.getText(2)},
          {"flight_type", s.getText(3)},
          {"status", s.getText(4)},
          {"departure_icao", s.getText(5)},
          {"destination_icao", s.getText(6)},
          {"aircraft_type", s.getText(7)},
          {"departure_time", s.getText(8)},
          {"actual_departure_time", textOrNull(s, 9)},
          {"arrival_time", textOrNull(s, 10)},
          {"ofp_summary", {{"total_distance", numberOrNull(s, 11)}, {"total_time", numberOrNull(s, 12)},
                           {"total_fuel", numberOrNull(s, 13)}}}};
}

// Parsing does not throw: stored text that is not valid JSON yields a discarded value instead of
// an exception.
json parseStored(const std::string& text) { return json::parse(text, nullptr, false); }

std::string newId(const char* prefix) { return prefix + service::randomToken(9); }

json summaryOf(const json& ofp) { return ofp.value("summary", json::object()); }

// Gives NaN when the figure is missing or not a number. bindNumber then stores NULL and arrivalOf
// gives no arrival.
double summaryNumber(const json& ofp, const char* name) {
  const json summary = summaryOf(ofp);
  const auto it = summary.find(name);
  return it != summary.end() && it->is_number() ? it->get<double>() : NAN;
}

// NaN and infinities are stored as NULL.
void bindNumber(Statement& s, int index, double value) {
  if (std::isfinite(value)) s.bind(index, value);
  else s.bindNull(index);
}

// The estimated arrival: departure plus the OFP's flight time, or none when either is unknown.
json arrivalOf(const std::string& departureTime, const json& ofp) {
  // For example, a total_time of 1.5 hours adds 5,400,000 ms to the parsed departure time.
  const auto departure = parseIsoTime(departureTime);
  const double hours = summaryNumber(ofp, "total_time");
  if (!departure || !std::isfinite(hours)) return nullptr;
  return service::isoTime(*departure + static_cast<std::int64_t>(std::llround(hours * 3600'000)));
}

// The OFP the user owns, with whether a flight holds it; throws 404.
std::pair<json, bool> ownedOfp(Database& db, std::int64_t userId, const std::string& ofpId) {
  // The second column is 1 when a flight already holds the OFP. Another user's OFP gives the same
  // 404 as a missing one.
  auto s = db.prepare("SELECT body, flight_id IS NOT NULL FROM dispatch_ofps WHERE ofp_id = ? AND user_id = ?");
  s.bind(1, ofpId).bind(2, userId);
  if (!s.step()) throw ApiError(404, "OFP " + ofpId + " not found");
  return {parseStored(s.getText(0)), s.getInt(1) != 0};
}

// changes() reports the last statement run on this connection, so this call must come straight
// after the update or delete it checks.
void requireChanged(Database& db, const std::string& what) {
  if (db.changes() == 0) throw ApiError(404, what + " not found");
}

}  // namespace

// IF NOT EXISTS makes this call idempotent, so running it again leaves existing tables and data
// untouched.
void createDispatchSchema(Database& db) { db.exec(kSchema); }

// Writes the new id into the caller's JSON before storing it. The replace handler swaps invalid
// UTF-8 in the body instead of throwing.
std::string FlightStore::addOfp(std::int64_t userId, json& ofp) {
  const std::string id = newId("OFP-");
  ofp["ofp_id"] = id;
  const std::int64_t now = clock_();
  auto db = pool_.acquire();
  Transaction tx(*db);
  // This deletes expired unreferenced OFPs of every user, not only this one, in the same
  // transaction as the insert.
  auto expire = db->prepare("DELETE FROM dispatch_ofps WHERE flight_id IS NULL AND created_at < ?");
  expire.bind(1, now - kUnreferencedOfpLifetimeMs);
  expire.run();
  auto insert = db->prepare("INSERT INTO dispatch_ofps (ofp_id, user_id, flight_id, created_at, body) VALUES (?,?,NULL,?,?)");
  insert.bind(1, id).bind(2, userId).bind(3, now).bind(4, ofp.dump(-1, ' ', false, json::error_handler_t::replace));
  insert.run();
  tx.commit();
  return id;
}

std::optional<json> FlightStore::ofp(std::int64_t userId, const std::string& ofpId) {
  auto db = pool_.acquire();
  auto s = db->prepare("SELECT body FROM dispatch_ofps WHERE ofp_id = ? AND user_id = ?");
  s.bind(1, ofpId).bind(2, userId);
  if (!s.step()) return std::nullopt;
  return parseStored(s.getText(0));
}

// The read transaction makes the page and the count see the same data. A NULL bound to ?2 or ?3
// turns that filter off, and each of those parameters is used twice in the clause.
json FlightStore::listFlights(std::int64_t userId, const FlightFilter& filter) {
  auto db = pool_.acquire();
  Transaction snapshot(*db, Transaction::Kind::Read);
  const std::string where = " WHERE user_id = ?1 AND (?2 IS NULL OR status = ?2) AND (?3 IS NULL OR flight_type = ?3)";
  const auto bindFilter = [&](Statement& s) {
    s.bind(1, userId);
    if (filter.status) s.bind(2, *filter.status); else s.bindNull(2);
    if (filter.flightType) s.bind(3, *filter.flightType); else s.bindNull(3);
  };
  auto rows = db->prepare(std::string("SELECT ") + kFlightColumns + " FROM dispatch_flights" + where +
                          " ORDER BY departure_time DESC, created_at DESC LIMIT ?4 OFFSET ?5");
  bindFilter(rows);
  rows.bind(4, filter.limit).bind(5, filter.offset);
  json flights = json::array();
  while (rows.step()) flights.push_back(listEntry(rows));
  // The count uses the same filter without LIMIT and OFFSET, so total covers every matching
  // flight, not just this page.
  auto count = db->prepare("SELECT COUNT(*) FROM dispatch_flights" + where);
  bindFilter(count);
  count.step();
  return {{"flights", std::move(flights)}, {"total", count.getInt(0)}};
}

// Adds columns 14–19 to the list entry. The OFP is loaded inside the same snapshot, and the call
// throws 404 if that OFP row is missing.
json FlightStore::flight(std::int64_t userId, const std::string& flightId) {
  auto db = pool_.acquire();
  Transaction snapshot(*db, Transaction::Kind::Read);
  auto s = db->prepare(std::string("SELECT ") + kFlightColumns + " FROM dispatch_flights WHERE flight_id = ? AND user_id = ?");
  s.bind(1, flightId).bind(2, userId);
  if (!s.step()) throw ApiError(404, "Flight " + flightId + " not found");
  json record = listEntry(s);
  record["notes"] = s.getText(14);
  record["created_at"] = service::isoTime(s.getInt(15));
  record["updated_at"] = service::isoTime(s.getInt(16));
  record["user_id"] = s.getInt(17);
  // active_procedures is stored as JSON text, as setProcedures writes it.
  record["active_procedures"] = s.isNull(18) ? json(nullptr) : parseStored(s.getText(18));
  record["ofp"] = ownedOfp(*db, userId, s.getText(19)).first;
  return record;
}

// In one transaction: check that the user owns the OFP and that it is free, demote any active
// flight, insert the new flight, then mark the OFP as taken by it.
std::string FlightStore::saveFlight(std::int64_t userId, const NewFlight& flight) {
  const std::string id = newId("FLT-");
  const std::int64_t now = clock_();
  auto db = pool_.acquire();
  Transaction tx(*db);
  const auto [ofp, held] = ownedOfp(*db, userId, flight.ofpId);
  if (held) throw ApiError(409, "OFP " + flight.ofpId + " already belongs to a flight");
  if (flight.status == "active") {
    // Demoting first keeps the one-active-per-user index from rejecting the insert below.
    auto demote = db->prepare("UPDATE dispatch_flights SET status = 'inactive', updated_at = ? WHERE user_id = ? AND status = 'active'");
    demote.bind(1, now).bind(2, userId);
    demote.run();
  }
  auto insert = db->prepare(
      "INSERT INTO dispatch_flights (flight_id, user_id, ofp_id, flight_number, callsign, flight_type, status,"
      " departure_icao, destination_icao, aircraft_type, departure_time, arrival_time, notes,"
      " total_distance, total_time, total_fuel, created_at, updated_at)"
      " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  insert.bind(1, id).bind(2, userId).bind(3, flight.ofpId).bind(4, flight.flightNumber).bind(5, flight.callsign);
  insert.bind(6, flight.flightType).bind(7, flight.status);
  // The airports and the aircraft type come from the OFP, not the request, and a missing key
  // stores an empty text.
  insert.bind(8, ofp.value("departure_icao", "")).bind(9, ofp.value("destination_icao", "")).bind(10, ofp.value("aircraft_type", ""));
  insert.bind(11, flight.departureTime);
  // The arrival is NULL when the departure time cannot be parsed or the OFP has no total_time.
  const json arrival = arrivalOf(flight.departureTime, ofp);
  if (arrival.is_string()) insert.bind(12, arrival.get<std::string>()); else insert.bindNull(12);
  insert.bind(13, flight.notes);
  bindNumber(insert, 14, summaryNumber(ofp, "total_distance"));
  bindNumber(insert, 15, summaryNumber(ofp, "total_time"));
  bindNumber(insert, 16, summaryNumber(ofp, "total_fuel"));
  insert.bind(17, now).bind(18, now);
  insert.run();
  auto take = db->prepare("UPDATE dispatch_ofps SET flight_id = ? WHERE ofp_id = ? AND user_id = ?");
  take.bind(1, id).bind(2, flight.ofpId).bind(3, userId);
  take.run();
  tx.commit();
  return id;
}

// The flight may keep its own OFP. A different OFP must be free. The old OFP is released, the
// flight row is rewritten from the new OFP, and the new OFP is taken, all in one transaction.
void FlightStore::updateFlight(std::int64_t userId, const FlightChange& change) {
  auto db = pool_.acquire();
  Transaction tx(*db);
  auto current = db->prepare("SELECT ofp_id FROM dispatch_flights WHERE flight_id = ? AND user_id = ?");
  current.bind(1, change.flightId).bind(2, userId);
  if (!current.step()) throw ApiError(404, "Flight " + change.flightId + " not found");
  const std::string oldOfp = current.getText(0);
  current.reset();
  const auto [ofp, held] = ownedOfp(*db, userId, change.ofpId);
  // A held OFP is accepted only when it is this flight's current one.
  if (held && change.ofpId != oldOfp) throw ApiError(409, "OFP " + change.ofpId + " already belongs to a flight");
  const std::int64_t now = clock_();
  // The `ofp_id <> ?` condition makes this a no-op when the OFP does not change, so a kept OFP is
  // neither released nor given a new created_at.
  auto release = db->prepare("UPDATE dispatch_ofps SET flight_id = NULL, created_at = ? WHERE ofp_id = ? AND ofp_id <> ?");
  release.bind(1, now).bind(2, oldOfp).bind(3, change.ofpId);
  release.run();
  auto update = db->prepare(
      "UPDATE dispatch_flights SET ofp_id = ?, flight_number = ?, departure_time = ?, notes = ?, arrival_time = ?,"
      " departure_icao = ?, destination_icao = ?, aircraft_type = ?, total_distance = ?, total_time = ?, total_fuel = ?,"
      " updated_at = ? WHERE flight_id = ? AND user_id = ?");
  update.bind(1, change.ofpId).bind(2, change.flightNumber).bind(3, change.departureTime).bind(4, change.notes);
  const json arrival = arrivalOf(change.departureTime, ofp);
  if (arrival.is_string()) update.bind(5, arrival.get<std::string>()); else update.bindNull(5);
  update.bind(6, ofp.value("departure_icao", "")).bind(7, ofp.value("destination_icao", "")).bind(8, ofp.value("aircraft_type", ""));
  bindNumber(update, 9, summaryNumber(ofp, "total_distance"));
  bindNumber(update, 10, summaryNumber(ofp, "total_time"));
  bindNumber(update, 11, summaryNumber(ofp, "total_fuel"));
  update.bind(12, now).bind(13, change.flightId).bind(14, userId);
  update.run();
  auto take = db->prepare("UPDATE dispatch_ofps SET flight_id = ? WHERE ofp_id = ? AND user_id = ?");
  take.bind(1, change.flightId).bind(2, change.ofpId).bind(3, userId);
  take.run();
  tx.commit();
}

// The 404 is raised before the release runs. Matching on flight_id frees whichever OFP the deleted
// flight held.
void FlightStore::deleteFlight(std::int64_t userId, const std::string& flightId) {
  auto db = pool_.acquire();
  Transaction tx(*db);
  auto remove = db->prepare("DELETE FROM dispatch_flights WHERE flight_id = ? AND user_id = ?");
  remove.bind(1, flightId).bind(2, userId);
  remove.run();
  requireChanged(*db, "Flight " + flightId);
  // Its OFP now counts as unreferenced from this moment.
  auto release = db->prepare("UPDATE dispatch_ofps SET flight_id = NULL, created_at = ? WHERE flight_id = ?");
  release.bind(1, clock_()).bind(2, flightId);
  release.run();
  tx.commit();
}

// Other active flights are demoted first. If the flight does not exist, the update changes nothing
// and the 404 is thrown before commit.
void FlightStore::setStatus(std::int64_t userId, const std::string& flightId, const std::string& status) {
  const std::int64_t now = clock_();
  auto db = pool_.acquire();
  Transaction tx(*db);
  if (status == "active") {
    auto demote = db->prepare(
        "UPDATE dispatch_flights SET status = 'inactive', updated_at = ? WHERE user_id = ? AND status = 'active' AND flight_id <> ?");
    demote.bind(1, now).bind(2, userId).bind(3, flightId);
    demote.run();
  }
  auto update = db->prepare("UPDATE dispatch_flights SET status = ?, updated_at = ? WHERE flight_id = ? AND user_id = ?");
  update.bind(1, status).bind(2, now).bind(3, flightId).bind(4, userId);
  update.run();
  requireChanged(*db, "Flight " + flightId);
  tx.commit();
}

void FlightStore::setProcedures(std::int64_t userId, const std::string& flightId, const json& procedures) {
  auto db = pool_.acquire();
  auto update = db->prepare("UPDATE dispatch_flights SET active_procedures = ?, updated_at = ? WHERE flight_id = ? AND user_id = ?");
  // A JSON null clears the column. Any other value is stored as its JSON text.
  if (procedures.is_null()) update.bindNull(1); else update.bind(1, procedures.dump());
  update.bind(2, clock_()).bind(3, flightId).bind(4, userId);
  update.run();
  requireChanged(*db, "Flight " + flightId);
}

// Reads the flight through flight(), which throws 404 for an unknown or foreign flight, then
// copies its OFP into the template. Later changes to that OFP do not reach the template.
std::string FlightStore::createTemplate(std::int64_t userId, const std::string& flightId, const std::string& name,
                                        const std::string& description) {
  const std::string id = newId("TPL-");
  const json record = flight(userId, flightId);
  const std::int64_t now = clock_();
  auto db = pool_.acquire();
  auto insert = db->prepare(
      "INSERT INTO dispatch_templates (template_id, user_id, name, description, departure_icao, destination_icao,"
      " aircraft_type, flight_number, ofp_snapshot, created_at, updated_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)");
  insert.bind(1, id).bind(2, userId).bind(3, name).bind(4, description);
  insert.bind(5, record.value("departure_icao", "")).bind(6, record.value("destination_icao", ""));
  insert.bind(7, record.value("aircraft_type", "")).bind(8, record.value("flight_number", ""));
  insert.bind(9, record["ofp"].dump(-1, ' ', false, json::error_handler_t::replace)).bind(10, now).bind(11, now);
  insert.run();
  return id;
}

json FlightStore::listTemplates(std::int64_t userId) {
  auto db = pool_.acquire();
  // Newest first, with template_id breaking ties so the order is stable.
  auto s = db->prepare(
      "SELECT template_id, name, description, departure_icao, destination_icao, aircraft_type, flight_number, created_at,"
      " updated_at FROM dispatch_templates WHERE user_id = ? ORDER BY created_at DESC, template_id");
  s.bind(1, userId);
  json templates = json::array();
  while (s.step()) {
    templates.push_back({{"template_id", s.getText(0)}, {"name", s.getText(1)}, {"description", s.getText(2)},
                         {"departure_icao", s.getText(3)}, {"destination_icao", s.getText(4)},
                         {"aircraft_type", s.getText(5)}, {"flight_number", s.getText(6)},
                         {"created_at", service::isoTime(s.getInt(7))}, {"updated_at", service::isoTime(s.getInt(8))}});
  }
  return {{"templates", std::move(templates)}};
}

json FlightStore::templateDetail(std::int64_t userId, const std::string& templateId) {
  auto db = pool_.acquire();
  auto s = db->prepare(
      "SELECT template_id, name, description, departure_icao, destination_icao, aircraft_type, flight_number,"
      " ofp_snapshot FROM dispatch_templates WHERE template_id = ? AND user_id = ?");
  s.bind(1, templateId).bind(2, userId);
  if (!s.step()) throw ApiError(404, "Template " + templateId + " not found");
  json snapshot = parseStored(s.getText(7));
  // The waypoints are the snapshot's route array, or an empty array when it has none.
  json waypoints = snapshot.value("route", json::array());
  return {{"template_id", s.getText(0)}, {"name", s.getText(1)}, {"description", s.getText(2)},
          {"departure_icao", s.getText(3)}, {"destination_icao", s.getText(4)}, {"aircraft_type", s.getText(5)},
          {"flight_number", s.getText(6)}, {"ofp_snapshot", std::move(snapshot)}, {"route_waypoints", std::move(waypoints)}};
}

// Only the name and description can change. A template that is missing or belongs to another user
// gives 404.
void FlightStore::updateTemplate(std::int64_t userId, const std::string& templateId, const std::string& name,
                                 const std::string& description) {
  auto db = pool_.acquire();
  auto update = db->prepare("UPDATE dispatch_templates SET name = ?, description = ?, updated_at = ? WHERE template_id = ? AND user_id = ?");
  update.bind(1, name).bind(2, description).bind(3, clock_()).bind(4, templateId).bind(5, userId);
  update.run();
  requireChanged(*db, "Template " + templateId);
}

void FlightStore::deleteTemplate(std::int64_t userId, const std::string& templateId) {
  auto db = pool_.acquire();
  auto remove = db->prepare("DELETE FROM dispatch_templates WHERE template_id = ? AND user_id = ?");
  remove.bind(1, templateId).bind(2, userId);
  remove.run();
  requireChanged(*db, "Template " + templateId);
}

void FlightStore::storePilotPlan(const std::string& pilotId, const std::string& aircraftType, const json& plan) {
  auto db = pool_.acquire();
  // One row per pilot id: a newer import replaces the plan, the aircraft type and the time.
  auto upsert = db->prepare(
      "INSERT INTO dispatch_pilot_plans (pilot_id, aircraft_type, plan, imported_at) VALUES (?,?,?,?)"
      " ON CONFLICT(pilot_id) DO UPDATE SET aircraft_type = excluded.aircraft_type, plan = excluded.plan,"
      " imported_at = excluded.imported_at");
  upsert.bind(1, pilotId).bind(2, aircraftType).bind(3, plan.dump(-1, ' ', false, json::error_handler_t::replace)).bind(4, clock_());
  upsert.run();
}

// Returns the stored plan together with its aircraft type, or none when this pilot id has never
// exported one.
std::optional<std::pair<json, std::string>> FlightStore::pilotPlan(const std::string& pilotId) {
  auto db = pool_.acquire();
  auto s = db->prepare("SELECT plan, aircraft_type FROM dispatch_pilot_plans WHERE pilot_id = ?");
  s.bind(1, pilotId);
  if (!s.step()) return std::nullopt;
  return std::make_pair(parseStored(s.getText(0)), s.getText(1));
}

}  // namespace vireo::dispatch
