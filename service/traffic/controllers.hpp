// The simulated controllers: positions at real airports on the frequency data's frequencies,
// staffed on a seeded schedule; the demo region's positions are always staffed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world.hpp"

namespace vireo::traffic {

struct Position {
  std::string callsign;  // "ZBAA_TWR"
  std::string type;      // DEL, GND, APN, TWR, APP, DEP, CTR
  std::string name;      // "Beijing Tower"
  std::string frequency; // "118.500"
  double lat = 0, lon = 0;
  bool demo = false;
  int facility = 0;  // the network's facility number for the type
};

struct CentreStation {
  std::string id;  // ICAO of its largest airport (or the demo centre's code) + "_CTR"
  std::string name;
  double lat = 0, lon = 0;
  std::string frequency;
  bool demo = false;
};

// The centres: one per centre callsign of the frequency data, at its largest airport, plus the
// demo region's two centres; stations within 30 NM of one already placed are left out.
std::vector<CentreStation> centreStations(const World& world);

// Every position a controller can staff: centres, then approach, departure, tower, ground,
// apron and delivery at each airport with such a frequency.
std::vector<Position> controllerPositions(const World& world, const std::vector<CentreStation>& centres);

// The network's facility number for a position type.
int facilityFor(const std::string& type);

struct OnlineController {
  const Position* position = nullptr;
  std::int64_t cid = 0;
  std::string name;
  int rating = 0;
  int visualRange = 0;
  std::int64_t logonTime = 0;
  std::int64_t sessionId = 0;
};

// Who is online at `now` (epoch seconds).
std::vector<OnlineController> onlineControllers(const std::vector<Position>& positions, std::uint64_t seed, std::int64_t now);

}  // namespace vireo::traffic
