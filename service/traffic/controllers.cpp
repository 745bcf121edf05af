/*
 * Builds the simulated controller network from the world's frequency list. centreStations places
 * centre stations, controllerPositions turns them and each airport's typed frequencies into
 * positions, and onlineControllers decides from a seed and a time which positions are staffed and
 * by whom. Staffing depends only on the seed, the callsign and the 45-minute slot, so repeated
 * calls for the same time agree with no stored state. Each OnlineController points into the
 * positions vector, which must outlive the result and stay unmodified.
 */
#include "controllers.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "geo.hpp"

namespace vireo::traffic {

namespace geo = service::geo;

namespace {

constexpr std::int64_t kSlotSeconds = 45 * 60;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Feeds seed, a and b through mix in turn, so the result depends on all three.
std::uint64_t hash(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) { return mix(mix(mix(seed) ^ a) ^ b); }

// A byte-wise xor-multiply hash whose value is fixed by this code, so a callsign's schedule stays
// the same from run to run.
std::uint64_t hashText(const std::string& text) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const unsigned char c : text) h = (h ^ c) * 1099511628211ULL;
  return h;
}

// Three decimals: 118.5 becomes "118.500".
std::string formatMhz(double mhz) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", mhz);
  return text;
}

// "BEIJING TOWER" -> "Beijing Tower".
std::string titleCase(const std::string& text) {
  std::string out = text;
  bool start = true;
  for (char& c : out) {
    c = start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    start = !std::isalpha(static_cast<unsigned char>(c));
  }
  return out;
}

// The position type a frequency's type stands for, or "" for none.
std::string positionType(const std::string& frequencyType) {
  static const std::map<std::string, std::string> types = {
      {"TWR", "TWR"}, {"GND", "GND"}, {"APP", "APP"}, {"ARR", "APP"}, {"DEP", "DEP"}, {"DEL", "DEL"},
      {"CLD", "DEL"}, {"CLR", "DEL"}, {"CLNC", "DEL"}, {"APRON", "APN"}, {"APRN", "APN"}, {"RAMP", "APN"}};
  const auto it = types.find(frequencyType);
  return it == types.end() ? "" : it->second;
}

const char* typeWord(const std::string& type) {
  if (type == "TWR") return "Tower";
  if (type == "GND") return "Ground";
  if (type == "APP") return "Approach";
  if (type == "DEP") return "Departure";
  if (type == "DEL") return "Delivery";
  if (type == "APN") return "Apron";
  return "Control";
}

// The chance that a position is staffed in a given slot: 30% for centres, 7% for approach and
// tower, and 4% for the rest, departure included.
double onlineShare(const std::string& type) {
  if (type == "CTR") return 0.3;
  if (type == "APP" || type == "TWR") return 0.07;
  return 0.04;
}

const char* const kNames[] = {"Lin Feng", "Sara Holm", "Kenta Mori", "Ana Ruiz", "Jonas Berg", "Mei Tang",
                              "Oliver Grant", "Hana Kato", "Leo Martin", "Ines Duarte", "Yusuf Demir", "Zoe Clark"};

}  // namespace

int facilityFor(const std::string& type) {
  if (type == "APP" || type == "DEP") return 0;
  if (type == "CTR") return 1;
  if (type == "TWR") return 3;
  return 2;  // GND, DEL, APN
}

std::vector<CentreStation> centreStations(const World& world) {
  std::vector<CentreStation> stations;
  // Checked only against stations placed so far, so an earlier station wins over a later one
  // within 30 NM.
  const auto tooClose = [&](double lat, double lon) {
    return std::any_of(stations.begin(), stations.end(), [&](const CentreStation& s) { return geo::distanceNm(s.lat, s.lon, lat, lon) < 30; });
  };
  // The nearest centre frequency of the frequency data; without any, the airport's approach.
  const auto nearestCentreMhz = [&](double lat, double lon) {
    // First pass: the first APP frequency of an airport within 1 NM of the point. The mhz == 0
    // test keeps the earliest one. The second pass overrides it with the nearest centre frequency
    // if any exist; with neither, the result is 0 and prints as "0.000".
    double best = 1e9, mhz = 0;
    for (const auto& f : world.frequencies) {
      if (f.type == "APP" && mhz == 0 && geo::distanceNm(lat, lon, world.airports[f.airport].lat, world.airports[f.airport].lon) < 1) mhz = f.mhz;
    }
    for (const auto& f : world.frequencies) {
      if (f.type != "CNTR" && f.type != "ACC") continue;
      const Airport& a = world.airports[f.airport];
      const double d = geo::distanceNm(lat, lon, a.lat, a.lon);
      if (d < best) best = d, mhz = f.mhz;
    }
    return mhz;
  };
  // The two demo centres are placed first, so any other centre within 30 NM of them is dropped. A
  // demo centre whose airport is missing from the world is skipped.
  for (const auto& [code, airportCode, name] : {std::tuple{"ZBPE", "ZBAA", "Beijing Control"}, std::tuple{"ZSHA", "ZSSS", "Shanghai Control"}}) {
    const int i = world.find(airportCode);
    if (i < 0) continue;
    const Airport& a = world.airports[static_cast<std::size_t>(i)];
    stations.push_back({std::string(code) + "_CTR", name, a.lat, a.lon, formatMhz(nearestCentreMhz(a.lat, a.lon)), true});
  }
  // Centre callsigns and the largest airport that lists each.
  std::map<std::string, std::pair<std::size_t, double>> groups;
  for (const auto& f : world.frequencies) {
    if ((f.type != "CNTR" && f.type != "ACC") || f.callsign.empty()) continue;
    const auto it = groups.find(f.callsign);
    // Keeps the heaviest airport listing each callsign, and the frequency it lists. On equal
    // weight, the first listed stays.
    if (it == groups.end() || world.airports[f.airport].weight > world.airports[it->second.first].weight)
      groups[f.callsign] = {f.airport, f.mhz};
  }
  // Larger airports first, so that of two centres side by side the busier one stays.
  std::vector<std::pair<std::string, std::pair<std::size_t, double>>> ordered(groups.begin(), groups.end());
  // stable_sort keeps the map's alphabetical callsign order among airports of equal weight.
  std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) {
    return world.airports[a.second.first].weight > world.airports[b.second.first].weight;
  });
  for (const auto& [callsign, where] : ordered) {
    const Airport& a = world.airports[where.first];
    const std::string id = a.icao + "_CTR";
    // The id check also drops a second callsign whose largest airport already holds a centre.
    if (tooClose(a.lat, a.lon) || std::any_of(stations.begin(), stations.end(), [&](const auto& s) { return s.id == id; })) continue;
    std::string name = callsign;
    // Each suffix is tried once, in this order, and only when the name is longer than it.
    // "SHANGHAI RADAR" becomes "SHANGHAI", then "Shanghai Control".
    for (const char* word : {" CNTR", " CENTER", " CENTRE", " CTR", " ACC", " CON", " CONTROL", " RADAR"}) {
      const std::string w(word);
      if (name.size() > w.size() && name.compare(name.size() - w.size(), w.size(), w) == 0) name.resize(name.size() - w.size());
    }
    stations.push_back({id, titleCase(name) + " Control", a.lat, a.lon, formatMhz(where.second), false});
  }
  return stations;
}

std::vector<Position> controllerPositions(const World& world, const std::vector<CentreStation>& centres) {
  std::vector<Position> positions;
  // Centres come first, so they occupy the leading indices of the result.
  for (const auto& c : centres) positions.push_back({c.id, "CTR", c.name, c.frequency, c.lat, c.lon, c.demo, facilityFor("CTR")});
  std::map<std::string, std::size_t> seen;
  for (const auto& f : world.frequencies) {
    const std::string type = positionType(f.type);
    if (type.empty()) continue;
    const Airport& a = world.airports[f.airport];
    const std::string callsign = a.icao + "_" + type;
    if (seen.count(callsign)) continue;  // the first frequency of a position is its primary one
    seen[callsign] = positions.size();
    // The place is the first word of the frequency's callsign, so "BEIJING TOWER" gives "Beijing"
    // and then "Beijing Tower". Without a callsign, the airport's name is used.
    const std::string place = f.callsign.empty() ? titleCase(a.name) : titleCase(f.callsign.substr(0, f.callsign.find(' ')));
    positions.push_back({callsign, type, place + " " + typeWord(type), formatMhz(f.mhz), a.lat, a.lon, a.demo, facilityFor(type)});
  }
  return positions;
}

std::vector<OnlineController> onlineControllers(const std::vector<Position>& positions, std::uint64_t seed, std::int64_t now) {
  std::vector<OnlineController> online;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const Position& pos = positions[i];
    const std::uint64_t key = hashText(pos.callsign);
    // Each position's slots start at its own offset, so the network does not change all at once.
    const std::int64_t offset = static_cast<std::int64_t>(key % kSlotSeconds);
    // With offset 100 and now 10000, the slot is 9900 / 2700 = 3.
    const std::int64_t slot = (now - offset) / kSlotSeconds;
    const double share = onlineShare(pos.type);
    const auto staffed = [&](std::int64_t s) {
      // Demo positions are always staffed. Otherwise a position is staffed when its hash, taken
      // mod 10000, is below share × 10000; for a centre, that means below 3000.
      return pos.demo || static_cast<double>(hash(seed, key, static_cast<std::uint64_t>(s)) % 10000) < share * 10000;
    };
    if (!staffed(slot)) continue;
    std::int64_t first = slot;
    while (first > slot - 16 && staffed(first - 1)) --first;
    OnlineController c;
    c.position = &pos;
    // The session hash seeds every personal field, so one run of slots shows one controller.
    const std::uint64_t session = hash(seed, key, static_cast<std::uint64_t>(first) * 31 + 7);
    c.cid = 1'500'000 + static_cast<std::int64_t>(session % 400'000);
    c.name = kNames[session % std::size(kNames)];
    static const int ratings[] = {2, 3, 4, 5, 5, 5, 6, 7, 7, 8, 10};
    c.rating = ratings[(session >> 8) % std::size(ratings)];
    if (pos.type == "CTR" && c.rating < 5) c.rating = 5;
    const int r = static_cast<int>((session >> 16) % 10);
    // For r = 3: a centre gets 450, approach or departure 55, tower 8, and the rest 0. The rest
    // need r of 4 or more, and r = 8 gives 3.
    if (pos.type == "CTR") c.visualRange = 300 + 50 * r;
    else if (pos.type == "APP" || pos.type == "DEP") c.visualRange = 40 + 5 * r;
    else if (pos.type == "TWR") c.visualRange = r < 3 ? 0 : 5 + r;
    else c.visualRange = r < 4 ? 0 : 1 + r / 4;
    const std::int64_t slotStart = first * kSlotSeconds + offset;
    // Logon falls within the first 600 s of the run's first slot, but is never later than now.
    c.logonTime = std::min(now, slotStart + static_cast<std::int64_t>((session >> 24) % 600));
    c.sessionId = static_cast<std::int64_t>(session % 1'000'000'000);
    online.push_back(c);
  }
  return online;
}

}  // namespace vireo::traffic
