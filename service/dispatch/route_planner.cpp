/*
 * Finds airway-based routes between two airports with an A* search over a graph built from the
 * navdata points near them, falling back to a great-circle route of latitude/longitude points.
 * buildGraph links consecutive airway fixes, short direct legs between fixes at a cost penalty,
 * and each airport to the fixes near it. search returns the cheapest path, and describe turns that
 * path into points and a route string. planRoutes repeats the search with airways of earlier
 * results left out to get alternatives, then ranks them by cost.
 */
#include "route_planner.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <set>
#include <unordered_map>

#include "geo.hpp"

namespace vireo::dispatch {

namespace geo = service::geo;

namespace {

// Direct links are allowed up to this length and cost a little more than their length, so
// that the airways are preferred where they go the same way.
constexpr double kDirectMaxNm = 180;
constexpr double kDirectPenalty = 1.15;
// How far an airport may be from the first or last fix.
constexpr double kTerminalMaxNm = 120;
// How far outside the airways' extent an airport may lie and still be routed over them.
constexpr double kNetworkMarginDeg = 2;

// lengthNm is the great-circle length, and cost is that length times 1 for airway and airport
// links or times kDirectPenalty for direct links between fixes; the search minimises cost.
struct Edge {
  int to;
  double lengthNm, cost;
  int airway;  // index into the airway list, -1 for a direct link
};

// The search graph: node 0 is the departure, node 1 the destination, then the fixes and navaids.
struct Graph {
  // Nodes 0 and 1 must stay the two airports, because search and describe rely on those indices.
  std::vector<RoutePoint> nodes;
  std::vector<int> navIndex;  // per node, the NavData point (-1 for the airports)
  std::vector<std::vector<Edge>> edges;
  std::vector<std::string> airwayNames;
};

bool insideNetwork(const NavData& nav, const AirportInfo& airport) {
  // The box starts inverted, so with no airway points it stays empty and every airport falls
  // outside it, which sends planRoutes to the great-circle route. The box is rebuilt on every
  // call.
  double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
  for (const auto& [ident, airway] : nav.airways()) {
    for (int index : airway.points) {
      const NavPoint& p = nav.point(index);
      minLat = std::min(minLat, p.lat), maxLat = std::max(maxLat, p.lat);
      minLon = std::min(minLon, p.lon), maxLon = std::max(maxLon, p.lon);
    }
  }
  return airport.lat >= minLat - kNetworkMarginDeg && airport.lat <= maxLat + kNetworkMarginDeg &&
         airport.lon >= minLon - kNetworkMarginDeg && airport.lon <= maxLon + kNetworkMarginDeg;
}

Graph buildGraph(const NavData& nav, const AirportInfo& dep, const AirportInfo& arr) {
  Graph g;
  g.nodes.push_back({dep.ident, dep.lat, dep.lon, "Airport", ""});
  g.nodes.push_back({arr.ident, arr.lat, arr.lon, "Airport", ""});
  g.navIndex = {-1, -1};
  const double direct = geo::distanceNm(dep.lat, dep.lon, arr.lat, arr.lon);
  std::unordered_map<int, int> nodeOf;
  // A kept point must have distance from the departure plus distance to the destination of at most
  // 1.4 times the direct distance plus 240 nm; for airports 500 nm apart that limit is 940 nm.
  for (int index : nav.graphPoints()) {
    const NavPoint& p = nav.point(index);
    // Only what lies within an ellipse around the two airports.
    if (geo::distanceNm(dep.lat, dep.lon, p.lat, p.lon) + geo::distanceNm(p.lat, p.lon, arr.lat, arr.lon) >
        direct * 1.4 + 2 * kTerminalMaxNm)
      continue;
    // nodeOf maps a NavData index to its node, so that the airway links below can find both ends.
    nodeOf[index] = static_cast<int>(g.nodes.size());
    g.nodes.push_back({p.ident, p.lat, p.lon, elementName(p.kind), ""});
    g.navIndex.push_back(index);
  }
  g.edges.resize(g.nodes.size());
  // Each link is one-way, with its length measured between the two nodes and its cost equal to
  // that length times the factor.
  const auto link = [&g](int from, int to, double cost, int airway) {
    const RoutePoint &a = g.nodes[static_cast<std::size_t>(from)], &b = g.nodes[static_cast<std::size_t>(to)];
    const double d = geo::distanceNm(a.lat, a.lon, b.lat, b.lon);
    g.edges[static_cast<std::size_t>(from)].push_back({to, d, d * cost, airway});
  };
  for (const auto& [ident, airway] : nav.airways()) {
    const int id = static_cast<int>(g.airwayNames.size());
    g.airwayNames.push_back(ident);
    // Only consecutive fixes of an airway are linked, in both directions; where a fix lies outside
    // the ellipse, the airway is broken at that point rather than bridged.
    for (std::size_t i = 1; i < airway.points.size(); ++i) {
      const auto a = nodeOf.find(airway.points[i - 1]), b = nodeOf.find(airway.points[i]);
      if (a == nodeOf.end() || b == nodeOf.end()) continue;
      link(a->second, b->second, 1, id);
      link(b->second, a->second, 1, id);
    }
  }
  // Airports get one-way links only, departure to fix and fix to destination, within 120 nm and
  // without the penalty. There is no link between the two airports, so every path passes at least
  // one fix. Fixes within 180 nm of each other are linked both ways with the penalty; a pair that
  // is also on an airway gets both links, and the airway link is the cheaper one.
  for (std::size_t i = 2; i < g.nodes.size(); ++i) {
    const RoutePoint& a = g.nodes[i];
    if (geo::distanceNm(dep.lat, dep.lon, a.lat, a.lon) <= kTerminalMaxNm) link(0, static_cast<int>(i), 1, -1);
    if (geo::distanceNm(a.lat, a.lon, arr.lat, arr.lon) <= kTerminalMaxNm) link(static_cast<int>(i), 1, 1, -1);
    for (std::size_t j = i + 1; j < g.nodes.size(); ++j) {
      const RoutePoint& b = g.nodes[j];
      if (geo::distanceNm(a.lat, a.lon, b.lat, b.lon) > kDirectMaxNm) continue;
      link(static_cast<int>(i), static_cast<int>(j), kDirectPenalty, -1);
      link(static_cast<int>(j), static_cast<int>(i), kDirectPenalty, -1);
    }
  }
  return g;
}

struct Path {
  std::vector<int> nodes;
  std::vector<int> airways;  // per leg
  double cost = 0, lengthNm = 0;
};

// A* from node 0 to node 1 over edges whose airway is not excluded; the heuristic is the
// great-circle distance, never more than the remaining cost.
std::optional<Path> search(const Graph& g, const std::set<int>& excluded) {
  const std::size_t n = g.nodes.size();
  const RoutePoint& goal = g.nodes[1];
  std::vector<double> best(n, INFINITY);
  std::vector<int> cameFrom(n, -1), viaAirway(n, -1);
  std::vector<double> lengthTo(n, 0);
  using Item = std::pair<double, int>;
  // This is a min-queue on cost so far plus great-circle distance to the destination. A node can
  // be queued more than once, and the older entries are skipped below.
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  best[0] = 0;
  open.push({0, 0});
  while (!open.empty()) {
    const auto [f, node] = open.top();
    open.pop();
    // The search stops as soon as the destination leaves the queue, because its cost can no longer
    // improve.
    if (node == 1) break;
    const RoutePoint& here = g.nodes[static_cast<std::size_t>(node)];
    // An entry above the node's current best plus its heuristic was pushed before a cheaper way to
    // the node was found, so it is stale; the 1e-9 stops floating-point error from dropping
    // current entries.
    if (f > best[static_cast<std::size_t>(node)] + geo::distanceNm(here.lat, here.lon, goal.lat, goal.lon) + 1e-9) continue;
    for (const Edge& e : g.edges[static_cast<std::size_t>(node)]) {
      // Excluding an airway removes only its edges; direct links over the same fixes remain.
      if (e.airway >= 0 && excluded.count(e.airway)) continue;
      const double cost = best[static_cast<std::size_t>(node)] + e.cost;
      const std::size_t to = static_cast<std::size_t>(e.to);
      if (cost >= best[to]) continue;
      best[to] = cost;
      cameFrom[to] = node;
      viaAirway[to] = e.airway;
      // lengthTo follows the best-cost path on its own, so the reported distance is in nm without
      // the direct penalty.
      lengthTo[to] = lengthTo[static_cast<std::size_t>(node)] + e.lengthNm;
      const RoutePoint& p = g.nodes[to];
      open.push({cost + geo::distanceNm(p.lat, p.lon, goal.lat, goal.lon), e.to});
    }
  }
  // An infinite best[1] means the destination was never reached.
  if (!std::isfinite(best[1])) return std::nullopt;
  Path path;
  path.cost = best[1];
  path.lengthNm = lengthTo[1];
  // Walks back from the destination. Node 0's cameFrom stays -1 because nothing can beat its cost
  // of 0, and airways gets one entry per leg: the airway of the edge into each node after the
  // departure.
  for (int node = 1; node != -1; node = cameFrom[static_cast<std::size_t>(node)]) {
    path.nodes.push_back(node);
    if (node != 0) path.airways.push_back(viaAirway[static_cast<std::size_t>(node)]);
  }
  std::reverse(path.nodes.begin(), path.nodes.end());
  std::reverse(path.airways.begin(), path.airways.end());
  return path;
}

PlannedRoute describe(const Graph& g, const Path& path) {
  PlannedRoute route;
  route.distanceNm = path.lengthNm;
  std::string text = g.nodes[0].ident;
  const std::size_t legs = path.airways.size();
  // Consecutive legs on one airway collapse to the airway name and the fix where it is left.
  // Direct legs are written as DCT except the first and the last: legs direct, A1, A1, direct,
  // direct over DEP P Q R S ARR give "DEP P A1 R DCT S ARR".
  for (std::size_t i = 0; i < legs; ++i) {
    RoutePoint p = g.nodes[static_cast<std::size_t>(path.nodes[i + 1])];
    const int airway = path.airways[i];
    if (airway >= 0) p.viaAirway = g.airwayNames[static_cast<std::size_t>(airway)];
    route.points.push_back(p);
    const bool last = i + 1 == legs;
    const bool continues = !last && path.airways[i + 1] == airway && airway >= 0;
    if (continues) continue;  // the airway's fixes in between are not written
    if (airway >= 0) {
      text += " " + g.airwayNames[static_cast<std::size_t>(airway)];
      // route.airways lists each airway once, in order of first use.
      if (std::find(route.airways.begin(), route.airways.end(), p.viaAirway) == route.airways.end())
        route.airways.push_back(p.viaAirway);
    } else if (i > 0 && !last) {
      text += " DCT";
    }
    text += " " + p.ident;
  }
  // The departure is inserted first afterwards because the loop only adds the end point of each
  // leg.
  route.points.insert(route.points.begin(), g.nodes[0]);
  route.routeString = text;
  return route;
}

}  // namespace

// Splits the great circle into equal segments no longer than kGreatCircleSpacingNm less 5 nm, with
// at least one segment, so a short trip goes straight from airport to airport.
PlannedRoute greatCircleRoute(const AirportInfo& dep, const AirportInfo& arr) {
  PlannedRoute route;
  route.greatCircle = true;
  route.points.push_back({dep.ident, dep.lat, dep.lon, "Airport", ""});
  route.routeString = dep.ident;
  const double d = geo::distanceNm(dep.lat, dep.lon, arr.lat, arr.lon);
  // Whole minutes move a point by under a mile; the spacing leaves room for that.
  const int segments = std::max(1, static_cast<int>(std::ceil(d / (kGreatCircleSpacingNm - 5))));
  for (int i = 1; i < segments; ++i) {
    double lat = 0, lon = 0;
    geo::intermediatePoint(dep.lat, dep.lon, arr.lat, arr.lon, static_cast<double>(i) / segments, lat, lon);
    // Each intermediate point is named by its rounded latitude/longitude and stored at the
    // coordinates parsed back from that name, so the points match the route string exactly.
    const std::string ident = formatLatLon(lat, lon);
    const auto ll = parseLatLon(ident);
    route.points.push_back({ident, ll->first, ll->second, "LatLon", ""});
    route.routeString += " " + ident;
  }
  route.points.push_back({arr.ident, arr.lat, arr.lon, "Airport", ""});
  route.routeString += " " + arr.ident;
  // distanceNm is summed over the legs between the rounded points rather than taken as the direct
  // distance.
  for (std::size_t i = 1; i < route.points.size(); ++i)
    route.distanceNm += geo::distanceNm(route.points[i - 1].lat, route.points[i - 1].lon, route.points[i].lat, route.points[i].lon);
  return route;
}

std::vector<PlannedRoute> planRoutes(const NavData& nav, const AirportInfo& dep, const AirportInfo& arr, int maxRoutes) {
  // If either airport lies outside the airways' extent plus the margin, only the great-circle
  // route is returned.
  if (!insideNetwork(nav, dep) || !insideNetwork(nav, arr)) return {greatCircleRoute(dep, arr)};
  const Graph g = buildGraph(nav, dep, arr);
  // Alternatives: the best path with one more of the found paths' airways left out each time.
  std::map<std::vector<int>, Path> found;  // keyed by the airways flown, in order
  // tried holds the exclusion sets already searched, since one set can be reached in different
  // orders, such as {a} then b and {b} then a.
  std::set<std::set<int>> tried;
  std::vector<std::set<int>> pending = {{}};
  constexpr int kMaxSearches = 24;
  // Pending sets are taken first-in first-out, so sets with fewer exclusions are searched first. A
  // repeated set is skipped without counting toward the 24 searches, while a failed search counts
  // and adds no new sets.
  for (int searches = 0; !pending.empty() && searches < kMaxSearches; ++searches) {
    const std::set<int> excluded = pending.front();
    pending.erase(pending.begin());
    if (!tried.insert(excluded).second) {
      --searches;
      continue;
    }
    const auto path = search(g, excluded);
    if (!path) continue;
    // The key lists the airways flown, with repeats on consecutive legs collapsed and direct legs
    // dropped; emplace keeps the first path found for a key, so routes that differ only in their
    // direct legs count once.
    std::vector<int> key;
    for (int a : path->airways)
      if (a >= 0 && (key.empty() || key.back() != a)) key.push_back(a);
    found.emplace(key, *path);
    // Collecting two more paths than maxRoutes leaves room for the all-direct path that is removed
    // below.
    if (static_cast<int>(found.size()) >= maxRoutes + 2) break;
    // Each airway of the new path starts another search with that airway also excluded.
    for (int a : key) {
      std::set<int> next = excluded;
      next.insert(a);
      pending.push_back(std::move(next));
    }
  }
  std::vector<Path> paths;
  for (auto& [key, path] : found)
    if (!key.empty() || found.size() == 1) paths.push_back(path);
  if (paths.empty()) return {greatCircleRoute(dep, arr)};
  // Paths are sorted by cost, which includes the direct penalty, and cut to maxRoutes; a maxRoutes
  // of 0 or less gives an empty list unless no path was found at all.
  std::sort(paths.begin(), paths.end(), [](const Path& a, const Path& b) { return a.cost < b.cost; });
  std::vector<PlannedRoute> routes;
  for (const Path& path : paths) {
    if (static_cast<int>(routes.size()) >= maxRoutes) break;
    routes.push_back(describe(g, path));
  }
  return routes;
}

}  // namespace vireo::dispatch
