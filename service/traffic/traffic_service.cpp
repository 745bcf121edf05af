/*
 * Runs the simulated network behind the routes. It owns the world, the derived centres, controller
 * positions and sector file, the simulation, and a database pool for the navdata version table.
 * The simulation moves forward only on demand, up to the clock, through catchUp under
 * simulationMutex_ from onlineList and client. onlineList caches one reply per step with plain,
 * gzip and brotli bytes and lets one caller rebuild it while others keep the previous reply. When
 * both locks are held, simulationMutex_ is taken before listMutex_.
 */
#include "traffic_service.hpp"

#include <brotli/encode.h>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "airac.hpp"
#include "sectors.hpp"

namespace vireo::traffic {

namespace {

double round1(double v) { return std::round(v * 10) / 10; }
// 1e-5 degrees is about a metre of latitude.
double round5(double v) { return std::round(v * 1e5) / 1e5; }

std::string squawkText(int code) {
  char text[8];
  // Zero-padded to four digits: 77 is sent as "0077".
  std::snprintf(text, sizeof text, "%04d", code);
  return text;
}

// IF NOT EXISTS makes this idempotent, so it runs before every read or write of the table.
void createVersionTable(service::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS navdata_versions (bundle_id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " version_id TEXT NOT NULL, update_date TEXT NOT NULL)");
}

// Newest row by bundle_id, or JSON null when the table is empty. bundle_id is sent as a string.
nlohmann::json latestVersion(service::Database& db) {
  auto stmt = db.prepare("SELECT bundle_id, version_id, update_date FROM navdata_versions ORDER BY bundle_id DESC LIMIT 1");
  if (!stmt.step()) return nullptr;
  return {{"bundle_id", std::to_string(stmt.getInt(0))}, {"version_id", stmt.getText(1)}, {"update_date", stmt.getText(2)},
          {"simulated", true}};
}

// Levels that keep a 10,000-pilot list's compression to a few tens of milliseconds per step.
constexpr int kGzipLevel = 4;
constexpr int kBrotliQuality = 4;

std::shared_ptr<const std::string> gzipOf(const std::string& text) {
  z_stream z{};
  // Window bits 15+16 make zlib write a gzip wrapper. deflateBound sizes the buffer so one
  // Z_FINISH call can finish, and any failure yields nullptr, which the list route treats as
  // having no gzip form.
  if (deflateInit2(&z, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  std::string packed(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) return nullptr;
  return std::make_shared<const std::string>(std::move(packed));
}

std::shared_ptr<const std::string> brotliOf(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  // A zero bound means the input is too large, so there is no brotli form.
  if (size == 0) return nullptr;
  std::string packed(size, '\0');
  if (!BrotliEncoderCompress(kBrotliQuality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                             reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                             reinterpret_cast<std::uint8_t*>(packed.data())))
    return nullptr;
  packed.resize(size);
  return std::make_shared<const std::string>(std::move(packed));
}

}  // namespace

OnlineListReply packOnlineList(std::int64_t step, std::string json) {
  OnlineListReply reply;
  reply.step = step;
  // Both compressed forms are made before json is moved into plain. In the other order they would
  // compress a moved-from string.
  reply.gzip = gzipOf(json);
  reply.brotli = brotliOf(json);
  reply.plain = std::make_shared<const std::string>(std::move(json));
  return reply;
}

std::string isoTime(std::int64_t epochSeconds) {
  // Floor division for negative times: −1 gives day (−1 − 86399) / 86400 = −1 and rest 86399, that
  // is 23:59:59 of the day before.
  const auto day = epochSeconds >= 0 ? epochSeconds / 86400 : (epochSeconds - 86399) / 86400;
  const std::int64_t rest = epochSeconds - day * 86400;
  char text[32];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02dZ", service::isoDate(day).c_str(), static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

nlohmann::json currentNavdataVersion(service::Database& db, std::int64_t now) {
  createVersionTable(db);
  nlohmann::json version = latestVersion(db);
  return version.is_null() ? publishNavdataVersion(db, now) : version;
}

nlohmann::json publishNavdataVersion(service::Database& db, std::int64_t now) {
  createVersionTable(db);
  auto count = db.prepare("SELECT count(*) FROM navdata_versions");
  count.step();
  // The suffix counts all rows, not only this cycle's: with two rows stored, the new version ends
  // in ".3".
  const std::string version = service::airacCycleAt(now).name + "." + std::to_string(count.getInt(0) + 1);
  auto insert = db.prepare("INSERT INTO navdata_versions (version_id, update_date) VALUES (?, ?)");
  insert.bind(1, version).bind(2, isoTime(now));
  insert.run();
  return latestVersion(db);
}

nlohmann::json onlineListJson(const Simulation& simulation, const std::vector<OnlineController>& controllers) {
  const World& world = simulation.world();
  nlohmann::json flights = nlohmann::json::array();
  for (const Pilot& p : simulation.pilots()) {
    // Heading is rounded and then reduced modulo 360, so 359.6° is sent as 0, not 360.
    flights.push_back({{"cid", p.cid},
                       {"name", p.name},
                       {"callsign", p.callsign},
                       {"server", p.server},
                       {"latitude", round5(p.lat)},
                       {"longitude", round5(p.lon)},
                       {"altitude", std::lround(p.altitudeFt)},
                       {"groundspeed", std::lround(p.groundspeedKt)},
                       {"transponder", squawkText(p.squawk)},
                       {"heading", std::lround(p.headingDeg) % 360},
                       {"bank", round1(p.bankDeg)},
                       {"pitch", round1(p.pitchDeg)},
                       {"vertical_rate", std::lround(p.verticalRateFpm)},
                       {"session_id", p.sessionId},
                       {"logon_time", isoTime(p.logonTime)},
                       {"flight_plan",
                        {{"departure", world.airports[p.departure].icao},
                         {"arrival", world.airports[p.arrival].icao},
                         {"alternate", world.airports[p.alternate].icao},
                         {"aircraft", p.aircraft},
                         {"route", p.routeText},
                         {"altitude", std::to_string(p.cruiseFt)}}}});
  }
  nlohmann::json atc = nlohmann::json::array();
  for (const OnlineController& c : controllers) {
    const Position& pos = *c.position;
    // Server name goes by longitude: below −30 is Americas, below 60 Europe, otherwise Asia, so a
    // position at 121.8 gets SIM-ASIA.
    atc.push_back({{"cid", c.cid},
                   {"name", c.name},
                   {"callsign", pos.callsign},
                   {"frequency", pos.frequency},
                   {"facility", pos.facility},
                   {"rating", c.rating},
                   {"latitude", round5(pos.lat)},
                   {"longitude", round5(pos.lon)},
                   {"visual_range", c.visualRange},
                   {"text_atis", nlohmann::json::array({pos.name + " " + pos.frequency, "Simulated controller: not for real-world use"})},
                   {"server", pos.lon < -30 ? "SIM-AMERICAS" : pos.lon < 60 ? "SIM-EUROPE" : "SIM-ASIA"},
                   {"session_id", c.sessionId},
                   {"logon_time", isoTime(c.logonTime)}});
  }
  // updated is the simulation's time, which may trail the clock by up to a step.
  return {{"simulated", true}, {"updated", isoTime(simulation.time())}, {"flights", std::move(flights)}, {"controllers", std::move(atc)}};
}

nlohmann::json trackJson(const Pilot& p) {
  nlohmann::json tracks = nlohmann::json::array(), statics = nlohmann::json::array();
  const auto add = [&](double lat, double lon, double altitude) {
    tracks.push_back({{"Lon", round5(lon)}, {"Lat", round5(lat)}});
    statics.push_back({{"Altitude", std::lround(altitude)}});
  };
  for (const TrackPoint& t : p.track) add(t.lat, t.lon, t.altitudeFt);
  // The current position is appended only after a recorded track, so a pilot without one gets
  // empty arrays.
  if (!p.track.empty()) add(p.lat, p.lon, p.altitudeFt);
  return {{"callsign", p.callsign}, {"altitude", std::lround(p.altitudeFt)}, {"tracks", std::move(tracks)}, {"statics", std::move(statics)}};
}

TrafficService::TrafficService(World world, const Options& options, std::filesystem::path databaseFile)
    : world_(std::move(world)), options_(options), pool_(std::move(databaseFile)) {
  if (!options_.clock) options_.clock = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  // A requested stop aborts construction with StartCancelled between the costly stages.
  const auto checkStop = [this] {
    if (options_.stop.stop_requested()) throw StartCancelled();
  };
  centres_ = centreStations(world_);
  positions_ = controllerPositions(world_, centres_);
  checkStop();
  sectors_ = std::make_shared<const std::string>(sectorRows(centres_, positions_).dump());
  checkStop();
  const std::int64_t now = options_.clock();
  // For a non-negative now, the simulation starts on the step boundary at or below it: now =
  // kStart + 2 starts it at kStart.
  SimulationOptions sim{options_.seed, options_.pilots, options_.demoCid, now - now % kStepSeconds};
  simulation_ = std::make_unique<Simulation>(world_, sim, options_.stop);
  auto db = pool_.acquire();
  currentNavdataVersion(*db, now);
}

// Callers hold simulationMutex_. It moves in kStepSeconds steps, or kFastForwardSeconds while more
// than an hour behind, until less than one step remains.
void TrafficService::catchUp() {
  const std::int64_t target = options_.clock();
  std::int64_t behind = target - simulation_->time();
  // After a long pause, move in coarser steps: the path stays smooth enough and it stays quick.
  while (behind >= kStepSeconds) {
    const std::int64_t dt = behind > 3600 ? static_cast<std::int64_t>(Simulation::kFastForwardSeconds) : kStepSeconds;
    simulation_->step(static_cast<double>(dt));
    behind -= dt;
  }
}

std::int64_t TrafficService::currentStep() const {
  const std::int64_t now = options_.clock();
  // Floor division so negative times round down. With a five-second step, −1 maps to (−1 − 4) / 5
  // = −1, not 0.
  return (now >= 0 ? now : now - (kStepSeconds - 1)) / kStepSeconds;
}

std::shared_ptr<const OnlineListReply> TrafficService::onlineList() {
  const std::int64_t wanted = currentStep();
  bool owner = false;
  {
    std::lock_guard lock(listMutex_);
    // A reply at or past the wanted step is current. While another caller builds, readers get the
    // older reply instead of waiting.
    if (list_ && (list_->step >= wanted || building_)) return list_;
    // Until there is a first list, every caller waits for one; later only one builds.
    owner = list_ != nullptr;
    if (owner) building_ = true;
  }
  // Release clears building_ on every way out, returns and exceptions alike, but only for the
  // caller that set it.
  struct Release {
    TrafficService& self;
    bool owner;
    ~Release() {
      if (!owner) return;
      std::lock_guard lock(self.listMutex_);
      self.building_ = false;
    }
  } release{*this, owner};

  std::int64_t step = 0;
  std::string json;
  {
    std::lock_guard lock(simulationMutex_);
    catchUp();
    step = simulation_->time() / kStepSeconds;
    {
      std::lock_guard lock2(listMutex_);
      // A caller that held simulationMutex_ before us may already have published this step.
      if (list_ && list_->step >= step) return list_;  // built by another caller meanwhile
    }
    controllers_ = onlineControllers(positions_, options_.seed, simulation_->time());
    // Compact dump. Invalid UTF-8 in any string is replaced rather than thrown.
    json = onlineListJson(*simulation_, controllers_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  // Compressed outside the simulation's lock: a track request need not wait for it.
  auto built = std::make_shared<const OnlineListReply>(packOnlineList(step, std::move(json)));
  // Declared after release, so this lock is let go before Release's destructor locks listMutex_
  // again.
  std::lock_guard lock(listMutex_);
  // Only a newer step replaces the cache. A builder of an older step returns the newer reply
  // instead.
  if (!list_ || list_->step < built->step) list_ = built;
  return list_;
}

// A pilot answers with its track, and a controller position with this callsign answers with an
// empty track. Anything else gives nullopt.
std::optional<nlohmann::json> TrafficService::client(const std::string& callsign) {
  std::lock_guard lock(simulationMutex_);
  catchUp();
  if (const Pilot* p = simulation_->find(callsign)) return trackJson(*p);
  for (const auto& c : onlineControllers(positions_, options_.seed, simulation_->time()))
    if (c.position->callsign == callsign)
      return nlohmann::json{{"callsign", callsign}, {"altitude", 0}, {"tracks", nlohmann::json::array()}, {"statics", nlohmann::json::array()}};
  return std::nullopt;
}

nlohmann::json TrafficService::navdataVersion() {
  auto db = pool_.acquire();
  return currentNavdataVersion(*db, options_.clock());
}

}  // namespace vireo::traffic
