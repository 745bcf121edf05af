// The dispatch endpoints as functions from a request's parts to the reply's `data`: flights,
// OFPs and templates per user, the route parser and planner, the OFP computation and the import
// of plans exported by pilots. Failures throw ApiError (HTTP error with envelope) or PilotError
// (422 with a message in the request's language).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api.hpp"
#include "navdata.hpp"
#include "ofp.hpp"
#include "records.hpp"

namespace vireo::dispatch {

struct DispatchOptions {
  std::string demoUser = "demo";
  std::string demoPilotId;  // the demo account's exported-plan id; empty: none
  // Winds and temperatures aloft: the synthetic atmosphere with this seed, else ISA in still air.
  std::optional<std::uint64_t> weatherSeed;
};

class DispatchService {
 public:
  DispatchService(const std::filesystem::path& databaseFile, Clock clock, DispatchOptions options);
  ~DispatchService();

  // Creates the tables.
  void prepare();
  // The first time, the demo account's flights, templates and exported plan.
  void seedDemo();
  // Stores a pilot's exported plan (the file's text); throws std::invalid_argument with a reason.
  void importPlan(const std::string& pilotId, const std::string& aircraftType, const std::string& text);

  nlohmann::json flightList(std::int64_t userId, const service::Query& query);
  nlohmann::json flightDetail(std::int64_t userId, const service::Query& query);
  nlohmann::json flightSave(std::int64_t userId, std::string_view body);
  nlohmann::json flightUpdate(std::int64_t userId, std::string_view body);
  nlohmann::json flightDelete(std::int64_t userId, std::string_view body);
  nlohmann::json flightStatus(std::int64_t userId, std::string_view body);
  nlohmann::json flightProcedures(std::int64_t userId, std::string_view body);
  nlohmann::json templateCreate(std::int64_t userId, std::string_view body);
  nlohmann::json templateList(std::int64_t userId);
  nlohmann::json templateDetail(std::int64_t userId, const service::Query& query);
  nlohmann::json templateUpdate(std::int64_t userId, std::string_view body);
  nlohmann::json templateDelete(std::int64_t userId, std::string_view body);
  nlohmann::json routeParse(std::int64_t userId, std::string_view body);
  nlohmann::json routePlan(std::int64_t userId, std::string_view body);
  nlohmann::json ofpCalculate(std::int64_t userId, std::string_view body);
  nlohmann::json simbriefImport(std::int64_t userId, std::string_view body);

  FlightStore& store() { return store_; }
  const Atmosphere& atmosphere() const { return *atmosphere_; }
  std::shared_ptr<const NavData> navData() { return navData_.current(); }

 private:
  // Computes the OFP (with the nearest alternate) and stores it for the user.
  nlohmann::json computeAndStore(std::int64_t userId, OfpInput& input, const NavData& nav);

  service::DatabasePool pool_;
  FlightStore store_;
  NavDataSource navData_;
  DispatchOptions options_;
  std::unique_ptr<Atmosphere> atmosphere_;
};

}  // namespace vireo::dispatch
