// The simulated pilots of the online network: each files a plan between two airports, waits at
// the gate, taxis, takes off on a real runway, climbs, cruises, descends, flies the approach,
// lands, taxis in and files the next plan from there. `step` moves every pilot by a time step.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "world.hpp"

namespace vireo::traffic {

enum class Phase { Gate, Taxi, Takeoff, Climb, Cruise, Descent, Approach, Landed };
const char* phaseName(Phase phase);

struct TrackPoint {
  double lat = 0, lon = 0;
  int altitudeFt = 0;
};

struct Waypoint {
  std::string id;
  double lat = 0, lon = 0;
};

struct Pilot {
  std::int64_t cid = 0;
  std::string name, callsign, server;
  std::int64_t sessionId = 0;
  std::int64_t logonTime = 0;  // epoch seconds
  int squawk = 0;              // four octal digits read as a decimal number (2341)

  Phase phase = Phase::Gate;
  double lat = 0, lon = 0, altitudeFt = 0;
  double groundspeedKt = 0, headingDeg = 0, bankDeg = 0, pitchDeg = 0, verticalRateFpm = 0;
  double timer = 0;  // seconds left at the gate; on landing, 0 while rolling out

  // The filed flight.
  std::size_t departure = 0, arrival = 0, alternate = 0;
  std::size_t departureRunway = 0, arrivalRunway = 0;
  std::string aircraft, routeText;
  int cruiseFt = 0;
  double cruiseKt = 0;
  std::vector<Waypoint> route;  // after take-off: climb-out point, en-route points, final fix, threshold
  std::size_t leg = 0;
  Waypoint gate;  // where the next wait at the gate happens

  std::vector<TrackPoint> track;  // since take-off
  double sinceTrackPoint = 0;
  bool demo = false;  // the demo account's pilot

  bool airborne() const { return phase >= Phase::Climb && phase <= Phase::Approach; }
};

// The transponder codes held by pilots. A code is unique while free ones remain; past about 3,900
// pilots the octal codes run out and new flights share codes already held, as on a real network
// where a code is unique only within a region.
class SquawkPool {
 public:
  SquawkPool();
  int take(std::mt19937_64& rng, bool allowEmergency);
  void release(int code);
  int holders(int code) const { return holders_[static_cast<std::size_t>(code)]; }

 private:
  void hold(int code);

  std::vector<int> holders_;     // by code
  std::vector<int> free_;        // assignable codes nobody holds
  std::vector<int> freeIndex_;   // by code: its place in free_, or -1
  std::vector<int> assignable_;  // every assignable code
};

struct SimulationOptions {
  std::uint64_t seed = 21;
  int pilots = 1500;
  std::optional<std::int64_t> demoCid;  // the demo account's user id: one pilot flies as it
  std::int64_t start = 0;               // epoch seconds of the first state
};

// Thrown when the simulation is asked to stop while it is still setting up its pilots.
struct StartCancelled : std::runtime_error {
  StartCancelled() : std::runtime_error("traffic: start-up cancelled") {}
};

class Simulation {
 public:
  static constexpr double kTrackIntervalSeconds = 30;
  static constexpr std::size_t kTrackLimit = 2000;
  // The coarsest step that keeps a path faithful (one track point each), for moving pilots far
  // ahead quickly: the spread at start and catching up after a long pause.
  static constexpr double kFastForwardSeconds = 30;

  // A stop requested while the pilots are being set up ends it with StartCancelled.
  Simulation(const World& world, const SimulationOptions& options, std::stop_token stop = {});

  // Moves every pilot by `seconds` (at most 60 for a faithful path).
  void step(double seconds);
  std::int64_t time() const { return static_cast<std::int64_t>(time_); }

  const std::vector<Pilot>& pilots() const { return pilots_; }
  const Pilot* find(const std::string& callsign) const;
  const World& world() const { return world_; }

  // For tests: a pilot set up at the gate of `departure` for a flight to `arrival`.
  Pilot& addPilotAtGate(std::size_t departure, std::size_t arrival, double gateSeconds);

 private:
  void fileFlight(Pilot& p, std::size_t departure, std::optional<std::size_t> arrival);
  std::size_t pickAirport(bool demoOnly);
  std::size_t pickDestination(std::size_t from, bool demoOnly);
  std::string takeCallsign();
  void advance(Pilot& p, double dt);
  void steer(Pilot& p, double targetLat, double targetLon, double dt);
  void move(Pilot& p, double dt);
  void record(Pilot& p, double dt);

  const World& world_;
  std::mt19937_64 rng_;
  double time_ = 0;
  std::vector<Pilot> pilots_;
  std::unordered_map<std::string, std::size_t> byCallsign_;
  std::vector<std::size_t> demoAirports_;
  std::vector<double> cumulativeWeight_;
  SquawkPool squawks_;
  std::int64_t nextSession_ = 1;
};

// The next free code after `from` in octal order, skipping the reserved and special codes.
bool isAssignableSquawk(int code);

}  // namespace vireo::traffic
