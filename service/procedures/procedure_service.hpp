// GET /airport/{icao}/procedures: an airport's terminal procedures per runway, each with the
// legs composed in flight order, and the runway's threshold, bearing and magnetic declination.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "db.hpp"

namespace vireo::service {

// One procedure's legs as stored (flight order within each transition), composed for one
// runway: the procedure's own `compiled_legs` are its transition for that runway and its
// common route; each named transition adds its own legs before (arrivals, approaches) or after
// (departures) them. An approach also lists the straight-in form as a transition with a blank
// identifier. Legs of other runways' transitions are left out.
nlohmann::json composeProcedure(std::string_view kind, const std::string& procedureIdentifier,
                                const std::vector<nlohmann::json>& legs, const std::string& runwayKey,
                                const std::set<std::string>& airportRunwayKeys);

class ProcedureService {
 public:
  explicit ProcedureService(std::filesystem::path databaseFile);

  // The whole reply envelope as sent, kept until the navigation data are imported again.
  // `type` is ALL (also when empty), SID, STAR or APP in any case. Throws ApiError 400 for a
  // bad code or type and 404 for an unknown airport.
  std::string airportProceduresReply(std::string_view icao, std::string_view type);

  static constexpr std::size_t kCachedReplies = 256;

 private:
  struct Request {
    std::string icao, kind;
  };
  static Request parseRequest(std::string_view icao, std::string_view type);
  nlohmann::json compose(Database& db, const Request& request);

  DatabasePool pool_;
  std::mutex mutex_;  // guards the two below
  std::string cacheStamp_;
  std::unordered_map<std::string, std::string> cache_;
};

}  // namespace vireo::service
