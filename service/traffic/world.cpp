/*
 * Builds the traffic world from the navigation database and finds routes along its airways.
 * loadWorld reads the qualifying airports in identifier order and keeps an identifier-to-index
 * map, which the runway and frequency queries use to attach their rows. It then derives each
 * airport's traffic weight from its runways and groups airway points into one sequence per route
 * identifier. demoRegionAirports supplies the set that loadWorld uses to mark and boost demo
 * airports. airwayRoute rebuilds an undirected graph from the airways on every call and runs
 * Dijkstra's shortest-path search on it.
 */
#include "world.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <limits>
#include <map>
#include <queue>
#include <unordered_map>

#include "db.hpp"
#include "geo.hpp"

namespace vireo::traffic {

namespace geo = service::geo;

// Linear scan, so each call costs one pass over the airports; the first match wins. An airport
// without a qualifying runway is never loaded and so also gives -1.
int World::find(const std::string& icao) const {
  for (std::size_t i = 0; i < airports.size(); ++i)
    if (airports[i].icao == icao) return static_cast<int>(i);
  return -1;
}

// The airport query admits only identifiers having a runway that passes the same conditions as the
// runway query below, so every loaded airport receives at least one runway.
World loadWorld(service::Database& db, const std::set<std::string>& demoAirports) {
  World world;
  // A duplicate identifier overwrites its entry, so later rows attach to the last such airport.
  std::unordered_map<std::string, std::size_t> index;
  auto airports = db.prepare(
      "SELECT airport_identifier, airport_name, airport_ref_latitude, airport_ref_longitude, coalesce(elevation, 0)"
      " FROM airports WHERE ifr_capability = 'Y' AND airport_identifier IN (SELECT airport_identifier FROM runways"
      " WHERE runway_latitude IS NOT NULL AND runway_true_bearing IS NOT NULL AND runway_length >= 6000)"
      " ORDER BY airport_identifier");
  while (airports.step()) {
    Airport a;
    a.icao = airports.getText(0);
    a.name = airports.getText(1);
    a.lat = airports.getDouble(2);
    a.lon = airports.getDouble(3);
    a.elevationFt = static_cast<int>(airports.getInt(4));
    a.demo = demoAirports.count(a.icao) > 0;
    index[a.icao] = world.airports.size();
    world.airports.push_back(std::move(a));
  }
  auto runways = db.prepare(
      "SELECT airport_identifier, runway_identifier, runway_latitude, runway_longitude, runway_true_bearing,"
      " coalesce(runway_length, 0) FROM runways WHERE runway_latitude IS NOT NULL AND runway_true_bearing IS NOT NULL"
      " AND runway_length >= 6000 ORDER BY airport_identifier, runway_identifier");
  while (runways.step()) {
    const auto it = index.find(runways.getText(0));
    // Rows for airports that were not loaded are dropped, here and in the frequency loop.
    if (it == index.end()) continue;
    Runway r{runways.getText(1), runways.getDouble(2), runways.getDouble(3), runways.getDouble(4),
             static_cast<int>(runways.getInt(5))};
    world.airports[it->second].runways.push_back(std::move(r));
  }
  for (auto& a : world.airports) {
    int longest = 0;
    for (const auto& r : a.runways) longest = std::max(longest, r.lengthFt);
    // Long runways mean big airports: weight grows steeply with the longest one.
    const double k = longest / 1000.0;
    a.weight = k * k * k * (a.runways.size() > 2 ? 2.0 : 1.0) * (a.demo ? 3.0 : 1.0);
  }
  auto frequencies = db.prepare(
      "SELECT airport_identifier, upper(trim(communication_type)), upper(trim(callsign)), communication_frequency"
      " FROM frequencies ORDER BY pk_id");
  while (frequencies.step()) {
    const auto it = index.find(frequencies.getText(0));
    if (it == index.end()) continue;
    // The query trims and upper-cases type and callsign, and pk_id order keeps the database's row
    // order.
    world.frequencies.push_back({it->second, frequencies.getText(1), frequencies.getText(2), frequencies.getDouble(3)});
  }
  auto airways = db.prepare(
      "SELECT route_identifier, waypoint_identifier, waypoint_latitude, waypoint_longitude FROM airways"
      " ORDER BY route_identifier, seqno");
  std::string current;
  while (airways.step()) {
    // The empty check opens the first airway even when the first route identifier equals the
    // initial empty `current`. Rows arrive sorted by route, so each identifier becomes one
    // contiguous sequence in seqno order.
    if (airways.getText(0) != current || world.airways.empty()) {
      current = airways.getText(0);
      world.airways.emplace_back();
    }
    world.airways.back().push_back({airways.getText(1), airways.getDouble(2), airways.getDouble(3)});
  }
  return world;
}

std::set<std::string> demoRegionAirports(const std::string& file) {
  std::set<std::string> out;
  std::ifstream in(file);
  const auto root = nlohmann::json::parse(in, nullptr, false);
  if (!root.is_object() || !root.contains("airports") || !root["airports"].is_array()) return out;
  for (const auto& a : root["airports"])
    if (a.is_object() && a.contains("airport_identifier") && a["airport_identifier"].is_string()) out.insert(a["airport_identifier"].get<std::string>());
  return out;
}

std::vector<Fix> airwayRoute(const World& world, double fromLat, double fromLon, double toLat, double toLon) {
  // Nodes: fixes by identifier and rounded position (the same fix on two airways is one node).
  std::map<std::string, std::size_t> ids;
  std::vector<Fix> nodes;
  std::vector<std::vector<std::pair<std::size_t, double>>> edges;
  const auto node = [&](const Fix& f) {
    // Positions are truncated to tenths of a degree, so "ABC" at 39.87, 116.53 keys as
    // "ABC@398,1165". Points sharing an identifier inside one such cell merge into one node.
    const std::string key = f.id + "@" + std::to_string(static_cast<int>(f.lat * 10)) + "," + std::to_string(static_cast<int>(f.lon * 10));
    const auto [it, added] = ids.emplace(key, nodes.size());
    if (added) {
      nodes.push_back(f);
      edges.emplace_back();
    }
    return it->second;
  };
  for (const auto& airway : world.airways) {
    for (std::size_t i = 1; i < airway.size(); ++i) {
      const std::size_t a = node(airway[i - 1]), b = node(airway[i]);
      const double d = geo::distanceNm(airway[i - 1].lat, airway[i - 1].lon, airway[i].lat, airway[i].lon);
      // Edges go both ways, weighted by great-circle distance in NM; parallel edges between the
      // same nodes are harmless.
      edges[a].push_back({b, d});
      edges[b].push_back({a, d});
    }
  }
  const auto nearest = [&](double lat, double lon) {
    std::size_t best = nodes.size();
    // Nodes 80 NM or more away are ignored; the index nodes.size() means none was found.
    double bestD = 80;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const double d = geo::distanceNm(lat, lon, nodes[i].lat, nodes[i].lon);
      if (d < bestD) bestD = d, best = i;
    }
    return best;
  };
  const std::size_t start = nearest(fromLat, fromLon), goal = nearest(toLat, toLon);
  // Both ends snapping to the same fix also gives an empty route.
  if (start >= nodes.size() || goal >= nodes.size() || start == goal) return {};
  std::vector<double> dist(nodes.size(), std::numeric_limits<double>::infinity());
  std::vector<std::size_t> previous(nodes.size(), nodes.size());
  using Item = std::pair<double, std::size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  dist[start] = 0;
  open.push({0, start});
  while (!open.empty()) {
    const auto [d, n] = open.top();
    open.pop();
    // Entries superseded by a shorter distance stay in the queue and are skipped here.
    if (d > dist[n]) continue;
    // A node's distance is final once popped, so the search can stop at the goal.
    if (n == goal) break;
    for (const auto& [m, w] : edges[n]) {
      if (d + w < dist[m]) {
        dist[m] = d + w;
        previous[m] = n;
        open.push({dist[m], m});
      }
    }
  }
  if (!std::isfinite(dist[goal])) return {};
  std::vector<Fix> path;
  // previous[start] keeps the value nodes.size(), which ends the walk; the path includes both the
  // start and the goal fixes.
  for (std::size_t n = goal; n != nodes.size(); n = previous[n]) path.push_back(nodes[n]);
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace vireo::traffic
