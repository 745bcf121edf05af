/*
 * Runs the simulated pilots. The constructor files a flight for each pilot and fast-forwards it to
 * a random point of its trip. After that, `step` calls `advance` on every pilot, which drives a
 * phase machine from gate through taxi, take-off, climb, cruise, descent and approach to landing
 * and taxi-in. On reaching its stand, a pilot files the next flight from that airport with
 * `fileFlight`, so it keeps flying leg after leg. Airports are drawn by weight from
 * `cumulativeWeight_`, callsigns stay unique through `byCallsign_`, and transponder codes come
 * from a `SquawkPool` that counts holders per code. Every draw uses the one seeded `rng_`, so the
 * same world and options give the same sequence of draws.
 */
#include "simulation.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "geo.hpp"

namespace vireo::traffic {

namespace geo = service::geo;

namespace {

// Speeds in knots: taxi speed, the speed held on the approach, and the speed at which the take-off
// roll ends and the climb begins.
constexpr double kTaxiKt = 15;
constexpr double kApproachKt = 145;
constexpr double kRotateKt = 150;
constexpr double kFinalNm = 12;         // final approach fix before the threshold
constexpr double kGlideFtPerNm = 318;   // three degrees
// At this rate `steer` banks the full 25 degrees.
constexpr double kTurnDegPerSecond = 3;

// Point `distanceNm` from (lat, lon) along `bearingDeg`.
void destination(double lat, double lon, double bearingDeg, double distanceNm, double& outLat, double& outLon) {
  // Great-circle destination on a sphere of radius `kEarthRadiusNm`, where `d` is the angular
  // distance in radians. `lat` and `lon` are taken by value, so callers may pass the same
  // variables as outputs, as `move` does.
  const double d = distanceNm / geo::kEarthRadiusNm, b = geo::toRad(bearingDeg);
  const double p1 = geo::toRad(lat), l1 = geo::toRad(lon);
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
  const double l2 = l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  outLat = geo::toDeg(p2);
  // Wraps the longitude into -180..180, so 190 becomes -170.
  outLon = std::remainder(geo::toDeg(l2), 360.0);
}

// Signed shortest turn, negative meaning left. From 350 to 10 gives remainder(-340, 360) = 20, a
// right turn of 20 degrees.
double turnBetween(double from, double to) { return std::remainder(to - from, 360.0); }

// Steps `value` toward `target` by at most `maxChange` and never overshoots: approach(140, 145, 4)
// is 144, then approach(144, 145, 4) is 145.
double approach(double value, double target, double maxChange) {
  return value < target ? std::min(target, value + maxChange) : std::max(target, value - maxChange);
}

// Callsign prefixes; `takeCallsign` appends a number from 1 to 9899.
const char* const kAirlines[] = {"CCA", "CES", "CSN", "CHH", "CXA", "CSZ", "HDA", "CPA", "JAL", "ANA", "KAL", "AAR",
                                 "SIA", "THA", "MAS", "GIA", "QFA", "ANZ", "UAE", "QTR", "ETD", "THY", "DLH", "AFR",
                                 "KLM", "BAW", "IBE", "SWR", "AUA", "SAS", "FIN", "EZY", "RYR", "UAL", "DAL", "AAL",
                                 "SWA", "ACA", "WJA", "ASA", "JBU", "AMX", "LAN", "TAM", "AVA", "ETH", "SAA", "MSR"};
// A pilot's name joins one given name and one family name, each drawn independently.
const char* const kGivenNames[] = {"Alex", "Sam", "Jordan", "Taylor", "Morgan", "Casey", "Riley", "Jamie", "Wei",
                                   "Hao", "Yuki", "Kenji", "Mina", "Lena", "Marco", "Sofia", "Noah", "Ivan",
                                   "Priya", "Omar", "Lucas", "Emma", "Chen", "Aiko", "Tomas", "Nadia"};
const char* const kFamilyNames[] = {"Li", "Wang", "Zhang", "Sato", "Suzuki", "Kim", "Park", "Smith", "Brown",
                                    "Garcia", "Muller", "Rossi", "Novak", "Silva", "Khan", "Ivanova", "Jensen",
                                    "Dubois", "Costa", "Tanaka", "Liu", "Chen", "Nguyen", "Haddad"};
// `fileFlight` picks from the long-haul list when the trip is over 1800 NM.
const char* const kShortHaul[] = {"A320", "B738", "A321", "A20N", "B38M", "A319", "E190", "A21N"};
const char* const kLongHaul[] = {"B77W", "B789", "A359", "A333", "B744", "A388", "B78X", "A35K"};

// Uniform element of a fixed-size array; `N` comes from the array type, so the index bound always
// matches the array.
template <typename T, std::size_t N>
const T& pick(std::mt19937_64& rng, const T (&items)[N]) {
  return items[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// Uniform real in [lo, hi).
double uniform(std::mt19937_64& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }

}  // namespace

// Lower-case name of a phase; a value outside the enum falls through to "gate".
const char* phaseName(Phase phase) {
  switch (phase) {
    case Phase::Gate: return "gate";
    case Phase::Taxi: return "taxi";
    case Phase::Takeoff: return "takeoff";
    case Phase::Climb: return "climb";
    case Phase::Cruise: return "cruise";
    case Phase::Descent: return "descent";
    case Phase::Approach: return "approach";
    case Phase::Landed: return "landed";
  }
  return "gate";
}

// Accepts 100..7777 when every decimal digit is 0–7, excluding the listed special codes and any
// code ending in 00. So 1234 passes, 1280 fails on the 8, 3400 fails for ending in 00, and 77 is
// out of range. Because 7500, 7600 and 7700 fail here, `SquawkPool` never puts them in its free
// list and hands them out only through the emergency branch of `take`.
bool isAssignableSquawk(int code) {
  if (code < 100 || code > 7777) return false;
  for (int c = code; c > 0; c /= 10)
    if (c % 10 > 7) return false;
  return code != 1200 && code != 2000 && code != 7000 && code != 7500 && code != 7600 && code != 7700 && code % 100 != 0;
}

Simulation::Simulation(const World& world, const SimulationOptions& options, std::stop_token stop)
    : world_(world), rng_(options.seed * 0x9E3779B97F4A7C15ULL + 1), time_(static_cast<double>(options.start)) {
  double total = 0;
  // Builds the running total of weights for `pickAirport` (weights 2, 1, 3 give 2, 3, 6) and
  // collects the demo airport indices in the same pass.
  for (std::size_t i = 0; i < world_.airports.size(); ++i) {
    total += world_.airports[i].weight;
    cumulativeWeight_.push_back(total);
    if (world_.airports[i].demo) demoAirports_.push_back(i);
  }
  // Checked after the loop. With fewer than two airports, `pickDestination` could never find an
  // airport other than the departure.
  if (world_.airports.size() < 2) throw std::runtime_error("traffic: fewer than two airports with runways to fly between");

  pilots_.reserve(static_cast<std::size_t>(options.pilots) + 1);
  for (int i = 0; i < options.pilots; ++i) {
    // Checked once per pilot; throwing here means the constructor never completes.
    if (stop.stop_requested()) throw StartCancelled();
    // Only pilot 0 can be the demo pilot, and only when a demo id is given and at least two demo
    // airports exist. Regional pilots are i = 1, 26, 51 and so on.
    const bool demoPilot = options.demoCid && i == 0 && demoAirports_.size() >= 2;
    // A few pilots keep to the demo region so that its controllers have traffic.
    const bool regional = demoAirports_.size() >= 2 && (demoPilot || i % 25 == 1);
    Pilot p;
    p.demo = demoPilot;
    // Each non-demo pilot owns a block of 37 ids starting at 1,000,000 + 37i, so ids never
    // collide. For example, i = 2 draws from 1,000,074 to 1,000,110.
    p.cid = demoPilot ? *options.demoCid : 1'000'000 + static_cast<std::int64_t>(i) * 37 + static_cast<std::int64_t>(rng_() % 37);
    p.name = std::string(pick(rng_, kGivenNames)) + " " + pick(rng_, kFamilyNames);
    p.callsign = takeCallsign();
    p.sessionId = nextSession_++;
    // Regional pilots depart from a demo airport; the others are drawn by weight.
    const std::size_t from = pickAirport(regional);
    fileFlight(p, from, std::nullopt);
    p.lat = p.gate.lat;
    p.lon = p.gate.lon;
    p.altitudeFt = world_.airports[from].elevationFt;
    // Server chosen by longitude band: west of -30, from -30 up to 60, and 60 or more.
    p.server = p.lon < -30 ? "SIM-AMERICAS" : p.lon < 60 ? "SIM-EUROPE" : "SIM-ASIA";

    // Spread over all phases: wait part of a gate turn, or fly part of the trip already.
    const double tripHours = geo::distanceNm(world_.airports[from].lat, world_.airports[from].lon,
                                             world_.airports[p.arrival].lat, world_.airports[p.arrival].lon) / p.cruiseKt + 0.4;
    // The demo pilot draws u in [0.25, 0.7), always past the gate. Other pilots with u below 0.12,
    // about one in eight, stay at the gate.
    const double u = demoPilot ? uniform(rng_, 0.25, 0.7) : uniform(rng_, 0, 1);
    double elapsed = 0;
    if (u < 0.12 && !demoPilot) {
      // Keeps a random part of the filed wait, between 60 s and the timer `fileFlight` set.
      p.timer = uniform(rng_, 60, p.timer);
    } else {
      p.timer = 0;
      // Maps u onto 0..1.05 of the estimated trip, so some pilots are up to 5% past it and already
      // landed or taxiing in. For example, u = 0.56 gives (0.44 / 0.88) × 1.05 = 0.525 of the
      // trip.
      elapsed = (demoPilot ? u : (u - 0.12) / 0.88 * 1.05) * tripHours * 3600;
      // Fast-forwards only this pilot in 30 s steps. `time_` is not advanced, so every pilot
      // starts at `options.start`.
      for (double t = 0; t < elapsed; t += kFastForwardSeconds) advance(p, kFastForwardSeconds);
    }
    // Logon time is before the start by the elapsed flight time plus 5–30 minutes.
    p.logonTime = options.start - static_cast<std::int64_t>(elapsed) - static_cast<std::int64_t>(uniform(rng_, 300, 1800));
    // The index the pilot is about to get; it replaces the SIZE_MAX reservation made by
    // `takeCallsign`.
    byCallsign_[p.callsign] = pilots_.size();
    pilots_.push_back(std::move(p));
  }
}

// Skips the random spread: the pilot sits at the gate with a fixed arrival and wait. The returned
// reference points into `pilots_` and becomes invalid if a later push_back reallocates.
Pilot& Simulation::addPilotAtGate(std::size_t departure, std::size_t arrival, double gateSeconds) {
  Pilot p;
  p.cid = 999'000'000 + static_cast<std::int64_t>(pilots_.size());
  p.name = "Test Pilot";
  p.callsign = takeCallsign();
  p.sessionId = nextSession_++;
  p.server = "SIM-TEST";
  fileFlight(p, departure, arrival);
  // Replaces the random wait that `fileFlight` set.
  p.timer = gateSeconds;
  p.lat = p.gate.lat;
  p.lon = p.gate.lon;
  p.altitudeFt = world_.airports[departure].elevationFt;
  p.logonTime = time();
  byCallsign_[p.callsign] = pilots_.size();
  pilots_.push_back(std::move(p));
  return pilots_.back();
}

// Returns nullptr for an unknown callsign.
const Pilot* Simulation::find(const std::string& callsign) const {
  const auto it = byCallsign_.find(callsign);
  return it == byCallsign_.end() ? nullptr : &pilots_[it->second];
}

std::size_t Simulation::pickAirport(bool demoOnly) {
  // Demo draws are uniform over demo airports and ignore the weights.
  if (demoOnly) return demoAirports_[std::uniform_int_distribution<std::size_t>(0, demoAirports_.size() - 1)(rng_)];
  const double r = uniform(rng_, 0, cumulativeWeight_.back());
  // `upper_bound` finds the first running total greater than r: with totals 2, 3, 6 and r = 2.5 it
  // gives index 1. A zero-weight airport shares its predecessor's total, so it is never chosen.
  return static_cast<std::size_t>(std::upper_bound(cumulativeWeight_.begin(), cumulativeWeight_.end(), r) - cumulativeWeight_.begin());
}

std::size_t Simulation::pickDestination(std::size_t from, bool demoOnly) {
  const Airport& a = world_.airports[from];
  // Fallback that differs from `from` when there are at least two airports.
  std::size_t best = from == 0 ? 1 : 0;
  // Up to 40 draws. The first other airport 150–3500 NM away is accepted, or any other airport in
  // demo mode; failing that, the last other airport drawn is returned.
  for (int attempt = 0; attempt < 40; ++attempt) {
    const std::size_t to = pickAirport(demoOnly);
    if (to == from) continue;
    const double d = geo::distanceNm(a.lat, a.lon, world_.airports[to].lat, world_.airports[to].lon);
    best = to;
    if (demoOnly || (d >= 150 && d <= 3500)) return to;
  }
  return best;
}

std::string Simulation::takeCallsign() {
  for (;;) {
    // Draws a prefix and number, retrying until the callsign is unused.
    std::string callsign = std::string(pick(rng_, kAirlines)) + std::to_string(std::uniform_int_distribution<int>(1, 9899)(rng_));
    if (!byCallsign_.count(callsign)) {
      // Marks the callsign as taken before the pilot has an index; the caller overwrites the
      // marker.
      byCallsign_[callsign] = SIZE_MAX;  // reserved until the pilot is stored
      return callsign;
    }
  }
}

// Tables are indexed directly by code 0..7777; slots for non-octal codes are never touched.
// `free_` and `assignable_` start as the same ascending list.
SquawkPool::SquawkPool() : holders_(7778, 0), freeIndex_(7778, -1) {
  for (int code = 0; code <= 7777; ++code) {
    if (!isAssignableSquawk(code)) continue;
    assignable_.push_back(code);
    freeIndex_[static_cast<std::size_t>(code)] = static_cast<int>(free_.size());
    free_.push_back(code);
  }
}

void SquawkPool::hold(int code) {
  const auto c = static_cast<std::size_t>(code);
  // Only the first holder of a code in the free list removes it from that list. Codes outside the
  // list, such as the emergency codes, are only counted.
  if (holders_[c]++ > 0 || freeIndex_[c] < 0) return;
  // Out of the free list: the last free code takes its place.
  const int last = free_.back();
  free_[static_cast<std::size_t>(freeIndex_[c])] = last;
  freeIndex_[static_cast<std::size_t>(last)] = freeIndex_[c];
  free_.pop_back();
  freeIndex_[c] = -1;
}

int SquawkPool::take(std::mt19937_64& rng, bool allowEmergency) {
  // A 2 in 1000 chance tries 7700, 7600 and 7500 in that order and takes the first unheld one. If
  // all three are held, it falls through to a normal draw.
  if (allowEmergency && std::uniform_int_distribution<int>(0, 999)(rng) < 2) {
    for (const int code : {7700, 7600, 7500}) {
      if (holders(code) == 0) {
        hold(code);
        return code;
      }
    }
  }
  int code = 0;
  // While more than half the codes are free, rejection sampling over the whole range succeeds in a
  // few draws. Otherwise the draw comes from `free_`, and once nothing is free any assignable code
  // is shared with its current holders.
  if (free_.size() * 2 > assignable_.size()) {
    // Drawing over the whole code range while most codes are free.
    do code = std::uniform_int_distribution<int>(100, 7777)(rng);
    while (!isAssignableSquawk(code) || holders(code) > 0);
  } else if (!free_.empty()) {
    code = free_[std::uniform_int_distribution<std::size_t>(0, free_.size() - 1)(rng)];
  } else {
    code = assignable_[std::uniform_int_distribution<std::size_t>(0, assignable_.size() - 1)(rng)];
  }
  hold(code);
  return code;
}

void SquawkPool::release(int code) {
  const auto c = static_cast<std::size_t>(code);
  // Ignores codes out of range or not held. Only the last holder's release returns an assignable
  // code to the free list; emergency codes are just decremented.
  if (code <= 0 || code > 7777 || holders_[c] == 0 || --holders_[c] > 0 || !isAssignableSquawk(code)) return;
  freeIndex_[c] = static_cast<int>(free_.size());
  free_.push_back(code);
}

void Simulation::fileFlight(Pilot& p, std::size_t departure, std::optional<std::size_t> arrival) {
  // From a demo airport, the demo pilot always stays in the region and other pilots do so three
  // times in four.
  const bool regional = world_.airports[departure].demo && (p.demo || std::uniform_int_distribution<int>(0, 3)(rng_) > 0);
  p.departure = departure;
  p.arrival = arrival ? *arrival : pickDestination(departure, regional);
  p.alternate = pickDestination(p.arrival, regional && demoAirports_.size() > 2);
  // An alternate equal to the departure or the arrival is replaced by the departure.
  if (p.alternate == p.departure || p.alternate == p.arrival) p.alternate = p.departure;
  const Airport& dep = world_.airports[p.departure];
  const Airport& arr = world_.airports[p.arrival];
  const double distance = geo::distanceNm(dep.lat, dep.lon, arr.lat, arr.lon);
  // Trips over 1800 NM get a long-haul type and a cruise of 480–500 kt instead of 430–460.
  const bool longHaul = distance > 1800;
  p.aircraft = longHaul ? pick(rng_, kLongHaul) : pick(rng_, kShortHaul);
  p.cruiseKt = longHaul ? uniform(rng_, 480, 500) : uniform(rng_, 430, 460);
  // East-bound odd, west-bound even flight levels.
  const bool east = turnBetween(0, geo::bearingDeg(dep.lat, dep.lon, arr.lat, arr.lon)) >= 0;
  // Under 250 NM the level is FL240–280, otherwise FL300–400, in steps of 20, plus 10 eastbound.
  // For example, 300 + 20×2 + 10 is FL350, so `cruiseFt` is 35000.
  int level = distance < 250 ? 240 + 20 * std::uniform_int_distribution<int>(0, 2)(rng_)
                             : 300 + 20 * std::uniform_int_distribution<int>(0, 5)(rng_);
  if (east) level += 10;
  p.cruiseFt = level * 100;

  // Each airport needs at least one runway for these draws.
  p.departureRunway = std::uniform_int_distribution<std::size_t>(0, dep.runways.size() - 1)(rng_);
  p.arrivalRunway = std::uniform_int_distribution<std::size_t>(0, arr.runways.size() - 1)(rng_);
  const Runway& out = dep.runways[p.departureRunway];
  const Runway& in = arr.runways[p.arrivalRunway];

  p.route.clear();
  // Route order is: climb-out point 8 NM along the departure runway, the airway fixes, the final
  // fix `kFinalNm` out on the reciprocal of the arrival runway, then the threshold. `advance`
  // relies on the final fix being second to last and the threshold last.
  Waypoint climbOut{"", 0, 0};
  destination(out.lat, out.lon, out.trueBearing, 8, climbOut.lat, climbOut.lon);
  p.route.push_back(climbOut);
  std::string routeText;
  for (const Fix& f : airwayRoute(world_, dep.lat, dep.lon, arr.lat, arr.lon)) {
    p.route.push_back({f.id, f.lat, f.lon});
    routeText += (routeText.empty() ? "" : " ") + f.id;
  }
  // "DCT" when `airwayRoute` yields no fixes.
  p.routeText = routeText.empty() ? "DCT" : routeText;
  Waypoint final{"", 0, 0};
  destination(in.lat, in.lon, in.trueBearing + 180, kFinalNm, final.lat, final.lon);
  p.route.push_back(final);
  p.route.push_back({in.id, in.lat, in.lon});
  p.leg = 0;

  // Releases the old code before taking a new one when a pilot re-files; the demo pilot never gets
  // an emergency code.
  if (p.squawk) squawks_.release(p.squawk);
  p.squawk = squawks_.take(rng_, !p.demo);
  // Gate wait is 2–7 minutes for the demo pilot and 15–60 minutes for others.
  p.timer = p.demo ? uniform(rng_, 120, 420) : uniform(rng_, 900, 3600);
  // The stand lies 0.1–0.4 NM from the airport point on a random bearing.
  destination(dep.lat, dep.lon, uniform(rng_, 0, 360), uniform(rng_, 0.1, 0.4), p.gate.lat, p.gate.lon);
  p.phase = Phase::Gate;
}

// `time_` advances after all pilots move.
void Simulation::step(double seconds) {
  for (auto& p : pilots_) advance(p, seconds);
  time_ += seconds;
}

void Simulation::steer(Pilot& p, double targetLat, double targetLon, double dt) {
  const double wanted = geo::bearingDeg(p.lat, p.lon, targetLat, targetLon);
  // Limits the turn to 3 degrees per second over `dt`. Bank scales with the turn: a 15 degree turn
  // over 10 s gives 15 / 10 / 3 × 25 = 12.5 degrees; `dt` of 0 gives no bank.
  const double turn = std::clamp(turnBetween(p.headingDeg, wanted), -kTurnDegPerSecond * dt, kTurnDegPerSecond * dt);
  p.headingDeg = geo::normalizeBearing(p.headingDeg + turn);
  // 25 degrees of bank at the standard rate.
  p.bankDeg = dt > 0 ? std::clamp(turn / dt / kTurnDegPerSecond * 25, -25.0, 25.0) : 0;
}

void Simulation::move(Pilot& p, double dt) {
  // Moves `dt` seconds at groundspeed: 450 kt for 30 s is 3.75 NM.
  destination(p.lat, p.lon, p.headingDeg, p.groundspeedKt * dt / 3600, p.lat, p.lon);
}

void Simulation::record(Pilot& p, double dt) {
  p.sinceTrackPoint += dt;
  // An empty track records at once; otherwise a point is added every 30 s.
  if (p.sinceTrackPoint < kTrackIntervalSeconds && !p.track.empty()) return;
  p.sinceTrackPoint = 0;
  // At 2000 points the oldest is dropped.
  if (p.track.size() >= kTrackLimit) p.track.erase(p.track.begin());
  p.track.push_back({p.lat, p.lon, static_cast<int>(std::lround(p.altitudeFt))});
}

void Simulation::advance(Pilot& p, double dt) {
  const Airport& dep = world_.airports[p.departure];
  const Airport& arr = world_.airports[p.arrival];
  const Runway& out = dep.runways[p.departureRunway];
  const Runway& in = arr.runways[p.arrivalRunway];
  // The speed at the start of the step, averaged with the new speed for distance during take-off
  // and roll-out.
  const double speedBefore = p.groundspeedKt;
  switch (p.phase) {
    case Phase::Gate:
      p.groundspeedKt = 0, p.verticalRateFpm = 0, p.bankDeg = 0, p.pitchDeg = 0;
      p.altitudeFt = dep.elevationFt;
      p.timer -= dt;
      // Taxi begins on the next call.
      if (p.timer <= 0) p.phase = Phase::Taxi;
      break;
    case Phase::Taxi: {
      p.groundspeedKt = kTaxiKt;
      p.headingDeg = geo::bearingDeg(p.lat, p.lon, out.lat, out.lon);
      const double left = geo::distanceNm(p.lat, p.lon, out.lat, out.lon);
      // Snaps to the runway threshold once it is within one step's distance, lined up on the
      // runway bearing. The track is cleared so it starts at take-off.
      if (left <= kTaxiKt * dt / 3600) {
        p.lat = out.lat, p.lon = out.lon, p.headingDeg = out.trueBearing, p.groundspeedKt = 0;
        p.phase = Phase::Takeoff;
        p.track.clear();
        p.sinceTrackPoint = 0;
      } else {
        move(p, dt);
      }
      break;
    }
    case Phase::Takeoff:
      p.headingDeg = out.trueBearing;
      // Accelerates 4 kt per second: with dt = 30 from a standstill, it reaches 120 kt and then
      // 150 kt on the next step. Distance uses the average speed.
      p.groundspeedKt = std::min(kRotateKt, speedBefore + 4 * dt);
      p.pitchDeg = p.groundspeedKt >= 140 ? 8 : 0;
      destination(p.lat, p.lon, p.headingDeg, (speedBefore + p.groundspeedKt) / 2 * dt / 3600, p.lat, p.lon);
      if (p.groundspeedKt >= kRotateKt) {
        p.phase = Phase::Climb;
        p.verticalRateFpm = 2500;
        p.track.clear();
        record(p, dt);
      }
      // Returns before the airborne block, so the roll records no track point and altitude stays
      // at field elevation until the climb.
      return;
    case Phase::Climb:
    case Phase::Cruise:
    case Phase::Descent: {
      const Waypoint& target = p.route[p.leg];
      steer(p, target.lat, target.lon, dt);
      const double toTarget = geo::distanceNm(p.lat, p.lon, target.lat, target.lon);
      // The capture radius is the larger of 1 NM and 1.5 step distances, so a 30 s step at 450 kt
      // (3.75 NM) needs 5.6 NM. The leg never goes past the final fix at index size-2.
      if (toTarget < std::max(1.0, p.groundspeedKt / 3600 * dt * 1.5) && p.leg + 2 < p.route.size()) ++p.leg;
      // Distance still to fly to the final approach fix.
      double toGo = geo::distanceNm(p.lat, p.lon, p.route[p.leg].lat, p.route[p.leg].lon);
      for (std::size_t i = p.leg + 1; i + 1 < p.route.size(); ++i)
        toGo += geo::distanceNm(p.route[i - 1].lat, p.route[i - 1].lon, p.route[i].lat, p.route[i].lon);
      // Field elevation plus 12 × 318 = 3816 ft.
      const double finalAltitude = arr.elevationFt + kFinalNm * kGlideFtPerNm;
      // Allows 3.2 NM per 1000 ft. From 35000 ft with field elevation 0, (35000 − 3816) / 1000 ×
      // 3.2 ≈ 99.8 NM. A short trip can switch straight from climb to descent.
      const double descentNm = std::max(0.0, p.altitudeFt - finalAltitude) / 1000 * 3.2;
      if (p.phase != Phase::Descent && toGo <= descentNm) p.phase = Phase::Descent;

      // 250 kt below 10000 ft, at most 300 kt in descent, otherwise cruise speed; speed changes by
      // 2 kt per second.
      const double limit = p.altitudeFt < 10000 ? 250 : p.phase == Phase::Descent ? std::min(p.cruiseKt, 300.0) : p.cruiseKt;
      p.groundspeedKt = approach(p.groundspeedKt, limit, 2 * dt);
      if (p.phase == Phase::Climb) {
        // 2200 fpm below 25000 ft and 1400 above, capped at the cruise level.
        p.verticalRateFpm = p.altitudeFt < 25000 ? 2200 : 1400;
        p.altitudeFt = std::min<double>(p.cruiseFt, p.altitudeFt + p.verticalRateFpm * dt / 60);
        if (p.altitudeFt >= p.cruiseFt) p.phase = Phase::Cruise, p.verticalRateFpm = 0;
      } else if (p.phase == Phase::Cruise) {
        p.verticalRateFpm = 0;
      } else {
        // Spreads the height left over the minutes to go (at least 0.5), limited to 3000 fpm. For
        // example, 20000 ft over 60 NM at 300 kt (12 min) gives about −1667 fpm.
        const double minutes = std::max(0.5, toGo / std::max(p.groundspeedKt, 1.0) * 60);
        p.verticalRateFpm = std::clamp(-(p.altitudeFt - finalAltitude) / minutes, -3000.0, 0.0);
        p.altitudeFt = std::max(finalAltitude, p.altitudeFt + p.verticalRateFpm * dt / 60);
        // Once the target is the final fix and within the capture radius, the leg moves to the
        // threshold and the approach begins.
        if (p.leg + 2 >= p.route.size() && toTarget < std::max(1.0, p.groundspeedKt / 3600 * dt * 1.5)) {
          p.leg = p.route.size() - 1;
          p.phase = Phase::Approach;
        }
      }
      break;
    }
    case Phase::Approach: {
      steer(p, in.lat, in.lon, dt);
      p.groundspeedKt = approach(p.groundspeedKt, kApproachKt, 2 * dt);
      const double left = geo::distanceNm(p.lat, p.lon, in.lat, in.lon);
      // Glide path height at this distance. At 145 kt the nominal rate is about −768 fpm; each
      // foot off the path adds 0.5 fpm of correction, and the clamp means the aircraft never
      // climbs.
      const double glide = arr.elevationFt + left * kGlideFtPerNm;
      const double nominal = -p.groundspeedKt / 60 * kGlideFtPerNm;
      p.verticalRateFpm = std::clamp(nominal + (glide - p.altitudeFt) * 0.5, -2500.0, 0.0);
      p.altitudeFt = std::max<double>(arr.elevationFt, p.altitudeFt + p.verticalRateFpm * dt / 60);
      // Touchdown happens within one step of the threshold or below 30 ft above the field.
      // Groundspeed is kept, so roll-out starts from approach speed, and a timer of 0 marks the
      // stand as not yet chosen.
      if (left <= p.groundspeedKt * dt / 3600 || p.altitudeFt - arr.elevationFt < 30) {
        p.lat = in.lat, p.lon = in.lon, p.headingDeg = in.trueBearing;
        p.altitudeFt = arr.elevationFt, p.verticalRateFpm = 0, p.bankDeg = 0, p.pitchDeg = 0;
        p.phase = Phase::Landed;
        p.timer = 0;
        record(p, dt);
        return;
      }
      break;
    }
    case Phase::Landed: {
      p.altitudeFt = arr.elevationFt, p.verticalRateFpm = 0, p.bankDeg = 0, p.pitchDeg = 0;
      // Slows by 3 kt per second down to taxi speed.
      if (p.groundspeedKt > kTaxiKt) {  // rolling out on the runway
        p.groundspeedKt = std::max(kTaxiKt, speedBefore - 3 * dt);
        destination(p.lat, p.lon, p.headingDeg, (speedBefore + p.groundspeedKt) / 2 * dt / 3600, p.lat, p.lon);
        return;
      }
      if (p.timer == 0) {  // choose the stand once, then taxi to it
        destination(arr.lat, arr.lon, uniform(rng_, 0, 360), uniform(rng_, 0.1, 0.4), p.gate.lat, p.gate.lon);
        // A timer of 1 marks the stand as chosen.
        p.timer = 1;
      }
      p.groundspeedKt = kTaxiKt;
      p.headingDeg = geo::bearingDeg(p.lat, p.lon, p.gate.lat, p.gate.lon);
      if (geo::distanceNm(p.lat, p.lon, p.gate.lat, p.gate.lon) <= kTaxiKt * dt / 3600) {
        const Waypoint stand = p.gate;
        p.lat = stand.lat, p.lon = stand.lon, p.groundspeedKt = 0;
        // `fileFlight` resets the phase to gate, the timer and the gate position. The saved stand
        // is restored so the next wait happens where the pilot stopped.
        fileFlight(p, p.arrival, std::nullopt);
        p.gate = stand;
      } else {
        move(p, dt);
      }
      return;
    }
  }
  // Only climb through approach reach here; gate and taxi have already moved or waited above.
  if (p.airborne()) {
    if (p.phase != Phase::Approach || p.altitudeFt > arr.elevationFt) move(p, dt);
    // Nose attitude: the flight path angle plus a few degrees of angle of attack.
    const double pathDeg = geo::toDeg(std::atan2(p.verticalRateFpm, std::max(p.groundspeedKt, 1.0) * 101.27));
    p.pitchDeg = pathDeg + (p.groundspeedKt < 200 ? 5 : 2.5);
    record(p, dt);
  }
}

}  // namespace vireo::traffic
