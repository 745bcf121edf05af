// The dispatch records of each user in SQLite: computed OFPs, flights that refer to one OFP
// each, templates (a flight's OFP copied at the time), and the latest exported plan per pilot id.
// Every change is one transaction; at most one flight per user is active.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "db.hpp"

namespace vireo::dispatch {

using Clock = std::function<std::int64_t()>;  // milliseconds since the epoch

inline constexpr std::int64_t kUnreferencedOfpLifetimeMs = 24LL * 3600 * 1000;

void createDispatchSchema(service::Database& db);

struct FlightFilter {
  std::optional<std::string> status, flightType;
  int limit = 50, offset = 0;
};

struct NewFlight {
  std::string ofpId, flightNumber, callsign, flightType, departureTime, notes;
  std::string status = "inactive";
};

struct FlightChange {
  std::string flightId, ofpId, flightNumber, departureTime, notes;
};

class FlightStore {
 public:
  FlightStore(service::DatabasePool& pool, Clock clock) : pool_(pool), clock_(std::move(clock)) {}

  // Stores a computed OFP for the user under a new `ofp_id` (written into it) and drops the
  // user's OFPs that no flight has taken within their lifetime.
  std::string addOfp(std::int64_t userId, nlohmann::json& ofp);
  std::optional<nlohmann::json> ofp(std::int64_t userId, const std::string& ofpId);

  // `flights` (list entries) and `total` for the filter.
  nlohmann::json listFlights(std::int64_t userId, const FlightFilter& filter);
  // The flight record with its OFP; throws ApiError 404.
  nlohmann::json flight(std::int64_t userId, const std::string& flightId);
  // Creates a flight that takes the OFP (which no other flight may hold); returns its id.
  std::string saveFlight(std::int64_t userId, const NewFlight& flight);
  // Moves the flight to another OFP (the old one is released) and changes its fields.
  void updateFlight(std::int64_t userId, const FlightChange& change);
  void deleteFlight(std::int64_t userId, const std::string& flightId);
  // Making a flight active makes the user's previously active flight inactive.
  void setStatus(std::int64_t userId, const std::string& flightId, const std::string& status);
  void setProcedures(std::int64_t userId, const std::string& flightId, const nlohmann::json& procedures);

  std::string createTemplate(std::int64_t userId, const std::string& flightId, const std::string& name,
                             const std::string& description);
  nlohmann::json listTemplates(std::int64_t userId);
  nlohmann::json templateDetail(std::int64_t userId, const std::string& templateId);
  void updateTemplate(std::int64_t userId, const std::string& templateId, const std::string& name,
                      const std::string& description);
  void deleteTemplate(std::int64_t userId, const std::string& templateId);

  void storePilotPlan(const std::string& pilotId, const std::string& aircraftType, const nlohmann::json& plan);
  // The plan and its aircraft type.
  std::optional<std::pair<nlohmann::json, std::string>> pilotPlan(const std::string& pilotId);

  std::int64_t now() const { return clock_(); }

 private:
  service::DatabasePool& pool_;
  Clock clock_;
};

}  // namespace vireo::dispatch
