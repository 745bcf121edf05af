// The simulated online network as the service serves it: the pilot and controller list of the
// current step (serialised and compressed once per step, then shared by every request), one
// pilot's track, and the published sector files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "controllers.hpp"
#include "db.hpp"
#include "simulation.hpp"
#include "world.hpp"

namespace vireo::traffic {

// "2026-12-16T06:00:00Z".
std::string isoTime(std::int64_t epochSeconds);

// The sector-file version record now published (the first is created when none is); a new
// one is published by `publishNavdataVersion`.
nlohmann::json currentNavdataVersion(service::Database& db, std::int64_t now);
nlohmann::json publishNavdataVersion(service::Database& db, std::int64_t now);

// The online list of a simulation state and the controllers online.
nlohmann::json onlineListJson(const Simulation& simulation, const std::vector<OnlineController>& controllers);
// One pilot's track reply.
nlohmann::json trackJson(const Pilot& pilot);

// The online list of one step: its JSON and the same bytes gzip- and brotli-compressed (either
// may be null when its encoder failed; the plain bytes are then sent).
struct OnlineListReply {
  std::int64_t step = 0;
  std::shared_ptr<const std::string> plain;
  std::shared_ptr<const std::string> gzip;
  std::shared_ptr<const std::string> brotli;
};

OnlineListReply packOnlineList(std::int64_t step, std::string json);

class TrafficService {
 public:
  using Clock = std::function<std::int64_t()>;  // epoch seconds
  static constexpr std::int64_t kStepSeconds = 5;

  struct Options {
    std::uint64_t seed = 21;
    int pilots = 1500;
    std::optional<std::int64_t> demoCid;
    Clock clock;
    std::stop_token stop;  // ends a start-up in progress with StartCancelled
  };

  TrafficService(World world, const Options& options, std::filesystem::path databaseFile);

  // The list of the current step. One caller builds a new step's list while the others keep
  // getting the previous one, so a step never holds up the readers.
  std::shared_ptr<const OnlineListReply> onlineList();
  // The track reply of a pilot (or the empty track of a controller); none when not online.
  std::optional<nlohmann::json> client(const std::string& callsign);
  nlohmann::json navdataVersion();
  std::shared_ptr<const std::string> sectorFile() const { return sectors_; }

 private:
  void catchUp();  // under simulationMutex_
  std::int64_t currentStep() const;

  World world_;
  Options options_;
  std::vector<CentreStation> centres_;
  std::vector<Position> positions_;
  std::unique_ptr<Simulation> simulation_;
  std::shared_ptr<const std::string> sectors_;
  service::DatabasePool pool_;
  std::mutex simulationMutex_;  // the simulation and controllers_
  std::vector<OnlineController> controllers_;
  std::mutex listMutex_;  // list_ and building_
  std::shared_ptr<const OnlineListReply> list_;
  bool building_ = false;
};

}  // namespace vireo::traffic
