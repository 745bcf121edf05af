// What the simulated network flies over: airports with runways, their frequencies and the
// airway network, read from the service's navigation database.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vireo::service {
class Database;
}

namespace vireo::traffic {

struct Runway {
  std::string id;  // "RW01"
  double lat = 0, lon = 0;  // threshold
  double trueBearing = 0;
  int lengthFt = 0;
};

struct Airport {
  std::string icao, name;
  double lat = 0, lon = 0;
  int elevationFt = 0;
  double weight = 1;  // how much traffic it draws
  bool demo = false;  // part of the authored demo region
  std::vector<Runway> runways;
};

struct Frequency {
  std::size_t airport = 0;  // index into World::airports
  std::string type;         // as the frequency data writes it: TWR, GND, CNTR...
  std::string callsign;     // "BEIJING TOWER"
  double mhz = 0;
};

struct Fix {
  std::string id;
  double lat = 0, lon = 0;
};

struct World {
  std::vector<Airport> airports;
  std::vector<Frequency> frequencies;
  std::vector<std::vector<Fix>> airways;  // each in sequence order

  // Index of the airport, or -1.
  int find(const std::string& icao) const;
};

// Airports with an IFR capability and a runway of at least 6,000 ft with a known threshold and
// bearing, their frequencies, and every airway. `demoAirports` marks the demo region.
World loadWorld(service::Database& db, const std::set<std::string>& demoAirports);

// The airport identifiers of the demo region file; empty when it cannot be read.
std::set<std::string> demoRegionAirports(const std::string& file);

// The airway points from near `from` to near `to` along the airway network (shortest by
// distance), or empty when either end is more than 80 NM from the network or no path joins them.
std::vector<Fix> airwayRoute(const World& world, double fromLat, double fromLon, double toLat, double toLon);

}  // namespace vireo::traffic
