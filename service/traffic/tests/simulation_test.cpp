/*
 * Checks the simulation on the fixture world. It follows one flight's phases and timings from gate
 * back to gate along the airways, and checks that every five-second move matches the reported
 * speed, heading and vertical rate. It also checks how a new network is spread over phases, that
 * equal options give equal lists, and the squawk rules and pool. Each Simulation takes {seed,
 * pilot count, demo cid, start time}, as the service builds it. The motion test pairs pilots by
 * index across steps, so it relies on the pilots vector keeping its order.
 */
#include "simulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "geo.hpp"
#include "traffic_service.hpp"
#include "traffic_world_fixture.hpp"

namespace vireo::traffic {
namespace {

namespace geo = service::geo;
constexpr std::int64_t kStart = 1797400800;  // 2026-12-16 06:00 UTC

// Ground phases. Every one but Landed is expected at the departure airport's elevation, Landed at
// the arrival's.
bool onGround(Phase p) { return p == Phase::Gate || p == Phase::Taxi || p == Phase::Takeoff || p == Phase::Landed; }

TEST(Simulation, OneFlightFromGateToLandedAtChosenTimes) {
  const World world = testing::fixtureWorld();
  // Zero generated pilots, so the one added below is the only flight.
  Simulation sim(world, {5, 0, std::nullopt, kStart});
  const std::size_t zbaa = static_cast<std::size_t>(world.find("ZBAA")), zspd = static_cast<std::size_t>(world.find("ZSPD"));
  const std::string callsign = sim.addPilotAtGate(zbaa, zspd, 600).callsign;
  // Looks the pilot up again on each call and copies it, so every check sees its state after the
  // latest step.
  const auto pilot = [&] { return *sim.find(callsign); };
  EXPECT_EQ(pilot().routeText, "PEK TJN QDAPE PUD");  // the airways, not a great circle

  std::vector<Phase> seen{pilot().phase};
  std::map<int, Phase> at;  // minute -> phase
  // Five-second steps for at most four hours, ending once the phase list has come back to Gate.
  // seen keeps each change of phase, and at keeps the phase on each whole minute.
  for (int t = 5; t <= 4 * 3600 && !(seen.size() > 1 && seen.back() == Phase::Gate); t += 5) {
    sim.step(5);
    if (pilot().phase != seen.back()) seen.push_back(pilot().phase);
    if (t % 60 == 0) at[t / 60] = pilot().phase;
    // During the landing roll, while still above 100 kt, the aircraft must already sit exactly at
    // Pudong's elevation.
    if (pilot().phase == Phase::Landed && seen.back() == Phase::Landed && pilot().groundspeedKt > 100) {
      EXPECT_NEAR(pilot().altitudeFt, world.airports[zspd].elevationFt, 1e-9);
    }
  }
  const std::vector<Phase> expected{Phase::Gate,    Phase::Taxi,     Phase::Takeoff, Phase::Climb, Phase::Cruise,
                                    Phase::Descent, Phase::Approach, Phase::Landed,  Phase::Gate};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(at[5], Phase::Gate);     // still waiting at 5 minutes
  EXPECT_EQ(at[11], Phase::Taxi);    // taxiing a minute after leaving the stand
  EXPECT_EQ(at[30], Phase::Climb);   // climbing a quarter of an hour after take-off
  EXPECT_EQ(at[60], Phase::Cruise);
  // Back at a stand at Pudong with the next plan filed from there.
  EXPECT_EQ(pilot().departure, zspd);
  // Within half a nautical mile of Pudong's reference point.
  EXPECT_LT(geo::distanceNm(pilot().lat, pilot().lon, world.airports[zspd].lat, world.airports[zspd].lon), 0.5);
}

// Over a simulated hour every move agrees with the reported speed, heading and vertical rate.
TEST(Simulation, MovesAgreeWithSpeedHeadingAndPhase) {
  const World world = testing::fixtureWorld();
  Simulation sim(world, {21, 400, 7, kStart});
  constexpr double dt = 5;
  int airborneChecks = 0, groundChecks = 0;
  // 720 steps of 5 seconds make the simulated hour.
  for (int n = 0; n < 720; ++n) {
    const std::vector<Pilot> before = sim.pilots();
    sim.step(dt);
    std::set<int> squawks;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const Pilot& a = before[i];
      const Pilot& b = sim.pilots()[i];
      // Squawks must be unique among airborne pilots after every step.
      if (b.airborne()) { EXPECT_TRUE(squawks.insert(b.squawk).second) << b.callsign << " shares " << b.squawk; }
      if (onGround(b.phase) && b.phase != Phase::Landed) {
        EXPECT_EQ(b.altitudeFt, world.airports[b.departure].elevationFt) << b.callsign;
        ++groundChecks;
      }
      if (b.phase == Phase::Landed) { EXPECT_EQ(b.altitudeFt, world.airports[b.arrival].elevationFt) << b.callsign; }
      // Motion is checked only for pilots airborne before the step and still in the same phase
      // after it.
      if (a.phase != b.phase || !a.airborne()) continue;
      ++airborneChecks;
      const double moved = geo::distanceNm(a.lat, a.lon, b.lat, b.lon);
      // Distance should match the mean groundspeed over the step. At 450 and 452 kt that is 451 ×
      // 5 / 3600 ≈ 0.626 nm, allowed 2% plus 0.01 nm, about ±0.023 nm.
      const double expected = (a.groundspeedKt + b.groundspeedKt) / 2 * dt / 3600;
      EXPECT_NEAR(moved, expected, 0.02 * expected + 0.01) << b.callsign;
      const double track = geo::bearingDeg(a.lat, a.lon, b.lat, b.lon);
      // std::remainder folds the difference into −180..180, so a 359° track against a 1° heading
      // counts as 2°, not 358°.
      EXPECT_LT(std::abs(std::remainder(track - b.headingDeg, 360.0)), 16) << b.callsign;
      const double climbed = b.altitudeFt - a.altitudeFt;
      // At 1800 fpm a five-second step climbs 150 ft, with 1 ft allowed either way.
      EXPECT_NEAR(climbed, b.verticalRateFpm * dt / 60, 1.0) << b.callsign << " in " << phaseName(b.phase);
      if (b.phase == Phase::Climb) { EXPECT_GE(climbed, 0); }
      if (b.phase == Phase::Cruise) { EXPECT_EQ(climbed, 0); }
      if (b.phase == Phase::Descent || b.phase == Phase::Approach) { EXPECT_LE(climbed, 0); }
      EXPECT_GT(b.altitudeFt, world.airports[b.arrival].elevationFt - 1);
    }
  }
  // 720 steps × 400 pilots give at most 288,000 pairs, so over 100,000 means roughly a third or
  // more were checked airborne.
  EXPECT_GT(airborneChecks, 100000);
  EXPECT_GT(groundChecks, 1000);
}

TEST(Simulation, StartsSpreadOverPhasesWithTracksAndTheDemoPilotAloft) {
  const World world = testing::fixtureWorld();
  const Simulation sim(world, {21, 600, 7, kStart});
  std::map<Phase, int> phases;
  std::set<std::string> callsigns;
  for (const Pilot& p : sim.pilots()) {
    ++phases[p.phase];
    EXPECT_TRUE(callsigns.insert(p.callsign).second);
    if (p.airborne()) {
      // Each airborne pilot needs a recorded track that starts within 2.5 nm of its departure
      // runway.
      ASSERT_FALSE(p.track.empty()) << p.callsign;
      const Runway& out = world.airports[p.departure].runways[p.departureRunway];
      EXPECT_LT(geo::distanceNm(p.track.front().lat, p.track.front().lon, out.lat, out.lon), 2.5) << p.callsign;
    }
    // Every pilot other than the demo pilot must have a cid of 1,000,000 or more.
    if (p.cid != 7) { EXPECT_GE(p.cid, 1'000'000); }
  }
  // Takeoff and Landed are not required to appear at the start.
  for (const Phase p : {Phase::Gate, Phase::Taxi, Phase::Climb, Phase::Cruise, Phase::Descent, Phase::Approach})
    EXPECT_GT(phases[p], 0) << phaseName(p);
  // The demo pilot comes first, is airborne and flies between two demo airports.
  const Pilot& demo = sim.pilots().front();
  EXPECT_EQ(demo.cid, 7);
  EXPECT_TRUE(demo.airborne());
  EXPECT_TRUE(world.airports[demo.departure].demo && world.airports[demo.arrival].demo);
}

TEST(Simulation, SameSeedSameNetwork) {
  const World world = testing::fixtureWorld();
  Simulation a(world, {9, 100, std::nullopt, kStart}), b(world, {9, 100, std::nullopt, kStart});
  a.step(5), b.step(5);
  // Equal options must give identical online lists after one step.
  EXPECT_EQ(onlineListJson(a, {}), onlineListJson(b, {}));
}

TEST(Simulation, AssignableSquawks) {
  const struct {
    int code;
    bool ok;
  } cases[] = {{2341, true}, {7700, false}, {7600, false}, {7500, false}, {1200, false}, {2000, false},
               {1280, false}, {4158, false}, {77, false}, {7777, true}, {3400, false}};
  for (const auto& c : cases) { EXPECT_EQ(isAssignableSquawk(c.code), c.ok) << c.code; }
}

// Codes stay unique while free ones remain; once all are held, new flights share codes rather
// than waiting for one to come free (a network larger than the code range must still start).
TEST(SquawkPool, UniqueUntilTheCodesRunOutThenShared) {
  SquawkPool pool;
  std::mt19937_64 rng(3);
  int assignable = 0;
  // Counts the assignable codes from 0 to 7777, so the loop below takes exactly all of them.
  for (int code = 0; code <= 7777; ++code) assignable += isAssignableSquawk(code);
  std::set<int> held;
  for (int i = 0; i < assignable; ++i) {
    const int code = pool.take(rng, false);
    ASSERT_TRUE(isAssignableSquawk(code)) << code;
    ASSERT_TRUE(held.insert(code).second) << code << " handed out twice with codes still free";
  }
  // With every code held, the next take shares one instead of failing, leaving it with two
  // holders.
  const int shared = pool.take(rng, false);
  EXPECT_TRUE(isAssignableSquawk(shared));
  EXPECT_EQ(pool.holders(shared), 2);
  // A code given back is the only free one, so it is the next handed out.
  const int returned = *held.begin() == shared ? *held.rbegin() : *held.begin();
  pool.release(returned);
  EXPECT_EQ(pool.holders(returned), 0);
  EXPECT_EQ(pool.take(rng, false), returned);
}

TEST(Simulation, StartsWithMorePilotsThanSquawkCodes) {
  const World world = testing::fixtureWorld();
  const Simulation sim(world, {21, 5000, 7, kStart});
  // The test name has 5000 pilots outnumber the assignable codes, yet every one is created.
  EXPECT_EQ(sim.pilots().size(), 5000u);
}

TEST(Simulation, TrackReplyPairsPositionsWithAltitudes) {
  const World world = testing::fixtureWorld();
  Simulation sim(world, {21, 50, std::nullopt, kStart});
  for (const Pilot& p : sim.pilots()) {
    if (!p.airborne()) continue;
    const auto reply = trackJson(p);
    ASSERT_EQ(reply["tracks"].size(), reply["statics"].size());
    // The reply adds the current position after the stored points, hence one entry more.
    ASSERT_EQ(reply["tracks"].size(), p.track.size() + 1);
    EXPECT_EQ(reply["tracks"].back()["Lat"], std::round(p.lat * 1e5) / 1e5);
    EXPECT_EQ(reply["statics"].back()["Altitude"], std::lround(p.altitudeFt));
    // One airborne pilot is enough. Reaching FAIL means none of the 50 was airborne.
    return;
  }
  FAIL() << "no pilot airborne";
}

}  // namespace
}  // namespace vireo::traffic
