/*
 * Draws sector outlines as GeoJSON rows. Each centre gets the part of the sphere nearer to it than
 * to any other centre, capped at kCentreLimitNm and traced along evenly spaced bearings. Each
 * approach or departure position gets a circle of kApproachRingNm. Points are (lon, lat) pairs
 * throughout. ringGeometry unwraps each ring's longitudes and then either closes it over a pole,
 * keeps it as one polygon, or splits it at the antimeridian into two.
 */
#include "sectors.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "geo.hpp"

namespace vireo::traffic {

namespace geo = service::geo;

namespace {

using Vec = std::array<double, 3>;

// The earth-centred unit vector of the point.
Vec unit(double lat, double lon) {
  const double p = geo::toRad(lat), l = geo::toRad(lon);
  return {std::cos(p) * std::cos(l), std::cos(p) * std::sin(l), std::sin(p)};
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Unit vector pointing along `bearingDeg` in the tangent plane at (lat, lon).
Vec tangent(double lat, double lon, double bearingDeg) {
  const double p = geo::toRad(lat), l = geo::toRad(lon), b = geo::toRad(bearingDeg);
  const Vec north{-std::sin(p) * std::cos(l), -std::sin(p) * std::sin(l), std::cos(p)};
  const Vec east{-std::sin(l), std::cos(l), 0};
  return {north[0] * std::cos(b) + east[0] * std::sin(b), north[1] * std::cos(b) + east[1] * std::sin(b),
          north[2] * std::cos(b) + east[2] * std::sin(b)};
}

// Great-circle destination from the point. The pair is returned as (lon, lat), the order GeoJSON
// uses.
std::pair<double, double> along(double lat, double lon, double bearingDeg, double distanceNm) {
  const double d = distanceNm / geo::kEarthRadiusNm, b = geo::toRad(bearingDeg);
  const double p1 = geo::toRad(lat), l1 = geo::toRad(lon);
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
  const double l2 = l1 + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
  return {geo::toDeg(l2), geo::toDeg(p2)};
}

// A ring around (lat, lon), longitudes kept continuous from one vertex to the next.
std::vector<std::pair<double, double>> continuous(std::vector<std::pair<double, double>> ring) {
  // remainder picks the step in [-180, 180], so 179 followed by -179 becomes 179 followed by 181.
  for (std::size_t i = 1; i < ring.size(); ++i) ring[i].first = ring[i - 1].first + std::remainder(ring[i].first - ring[i - 1].first, 360.0);
  return ring;
}

nlohmann::json closed(std::vector<std::pair<double, double>> ring) {
  // Repeats the first vertex so the ring is closed, and rounds coordinates to 5 decimals.
  if (!ring.empty() && ring.front() != ring.back()) ring.push_back(ring.front());
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [lon, lat] : ring) out.push_back({std::round(lon * 1e5) / 1e5, std::round(lat * 1e5) / 1e5});
  return out;
}

// The part of `ring` on the side of x = edge that `keepBelow` names (Sutherland-Hodgman).
std::vector<std::pair<double, double>> clip(const std::vector<std::pair<double, double>>& ring, double edge, bool keepBelow) {
  std::vector<std::pair<double, double>> out;
  const auto inside = [&](const std::pair<double, double>& p) { return keepBelow ? p.first <= edge : p.first >= edge; };
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const auto& a = ring[i];
    const auto& b = ring[(i + 1) % ring.size()];
    if (inside(a)) out.push_back(a);
    if (inside(a) != inside(b)) {
      // t is the fraction along a→b where x reaches edge. a and b lie on opposite sides, so their
      // x values differ and the division is defined.
      const double t = (edge - a.first) / (b.first - a.first);
      out.push_back({edge, a.second + t * (b.second - a.second)});
    }
  }
  return out;
}

// Wraps the geometry in a one-feature FeatureCollection, marked as simulated.
nlohmann::json feature(const std::string& id, const std::string& name, const nlohmann::json& geometry) {
  return {{"icao", id},
          {"name", name},
          {"geojson",
           {{"type", "FeatureCollection"},
            {"features", nlohmann::json::array({{{"type", "Feature"},
                                                 {"properties", {{"id", id}, {"name", name}, {"simulated", true}}},
                                                 {"geometry", geometry}}})}}}};
}

}  // namespace

std::vector<std::pair<double, double>> centreCell(const std::vector<CentreStation>& stations, std::size_t station, int bearings) {
  const CentreStation& c = stations[station];
  const Vec cv = unit(c.lat, c.lon);
  // The limit as an angle in radians, the unit the bisector distances below use.
  const double limit = kCentreLimitNm / geo::kEarthRadiusNm;
  // Only stations that can be nearer than the limit matter.
  std::vector<Vec> others;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    // A bisector lies halfway to the other station, so a station farther than twice the limit
    // cannot cut the cell. The extra mile is a margin.
    if (i != station && geo::distanceNm(c.lat, c.lon, stations[i].lat, stations[i].lon) < 2 * kCentreLimitNm + 1)
      others.push_back(unit(stations[i].lat, stations[i].lon));
  }
  std::vector<std::pair<double, double>> ring;
  for (int k = 0; k < bearings; ++k) {
    const double bearing = 360.0 * k / bearings;
    const Vec u = tangent(c.lat, c.lon, bearing);
    // Along the ray p(d) = c cos d + u sin d, the bisector with s lies where
    // tan d = (1 - c·s) / (u·s); beyond it s is nearer.
    double reach = limit;
    for (const Vec& s : others) {
      const double us = dot(u, s);
      // A station behind the ray (u·s ≤ 0) is never nearer along it within the limit.
      if (us <= 0) continue;
      // For a station straight ahead at angle θ, c·s = cos θ and u·s = sin θ. Then tan d =
      // tan(θ/2), so d is exactly the midpoint.
      reach = std::min(reach, std::atan2(1 - dot(cv, s), us));
    }
    ring.push_back(along(c.lat, c.lon, bearing, reach * geo::kEarthRadiusNm));
  }
  return continuous(ring);
}

nlohmann::json ringGeometry(std::vector<std::pair<double, double>> ring) {
  ring = continuous(std::move(ring));
  // A ring around a pole: its longitudes gain or lose a whole turn. Close it along the pole.
  const double turn = ring.back().first + std::remainder(ring.front().first - ring.back().first, 360.0) - ring.front().first;
  if (std::abs(turn) > 180) {
    // The pole is chosen by the sign of the first vertex's latitude.
    const double poleLat = ring.front().second > 0 ? 90 : -90;
    // Rotate the ring to start at its westernmost vertex then walk east around the pole.
    std::vector<std::pair<double, double>> around;
    for (auto p : ring) {
      p.first = std::remainder(p.first, 360.0);
      around.push_back(p);
    }
    // Sorted by longitude, the ring runs from -180 to 180. It is then closed by going up to the
    // pole at 180 and back across at -180.
    std::sort(around.begin(), around.end());
    std::vector<std::pair<double, double>> polar;
    polar.push_back({-180, around.front().second});
    for (const auto& p : around) polar.push_back(p);
    polar.push_back({180, around.back().second});
    polar.push_back({180, poleLat});
    polar.push_back({-180, poleLat});
    return {{"type", "Polygon"}, {"coordinates", nlohmann::json::array({closed(polar)})}};
  }
  double lo = 1e9, hi = -1e9;
  for (const auto& p : ring) lo = std::min(lo, p.first), hi = std::max(hi, p.first);
  // Bring the ring's middle within ±180.
  const double shift = -360.0 * std::round((lo + hi) / 2 / 360.0);
  for (auto& p : ring) p.first += shift;
  lo += shift, hi += shift;
  if (hi <= 180 && lo >= -180) return {{"type", "Polygon"}, {"coordinates", nlohmann::json::array({closed(ring)})}};
  const double edge = hi > 180 ? 180 : -180;
  // The part past the edge is moved back by a full turn. In the example above, -190..-180 becomes
  // 170..180.
  auto inside = clip(ring, edge, edge > 0);
  auto outside = clip(ring, edge, edge < 0);
  for (auto& p : outside) p.first -= edge > 0 ? 360 : -360;
  return {{"type", "MultiPolygon"},
          {"coordinates", nlohmann::json::array({nlohmann::json::array({closed(inside)}), nlohmann::json::array({closed(outside)})})}};
}

nlohmann::json sectorRows(const std::vector<CentreStation>& centres, const std::vector<Position>& positions) {
  nlohmann::json rows = nlohmann::json::array();
  // Centre cells use centreCell's default bearing count.
  for (std::size_t i = 0; i < centres.size(); ++i) rows.push_back(feature(centres[i].id, centres[i].name, ringGeometry(centreCell(centres, i))));
  for (const auto& p : positions) {
    if (p.type != "APP" && p.type != "DEP") continue;
    std::vector<std::pair<double, double>> ring;
    // 72 bearings, 5° apart.
    for (int k = 0; k < 72; ++k) ring.push_back(along(p.lat, p.lon, 5.0 * k, kApproachRingNm));
    rows.push_back(feature(p.callsign, p.name, ringGeometry(ring)));
  }
  return rows;
}

}  // namespace vireo::traffic
