// Great-circle geometry on the 6371 km sphere, distances in nautical miles.
#pragma once

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "vireo/trajectory/trajectory.hpp"

namespace vireo::trajectory::sphere {

inline constexpr double kEarthRadiusKm = 6371.0;
inline constexpr double kNmPerKm = 0.5399568;
inline constexpr double kEarthRadiusNm = kEarthRadiusKm * kNmPerKm;

inline double toRad(double deg) { return deg * std::numbers::pi / 180.0; }
inline double toDeg(double rad) { return rad * 180.0 / std::numbers::pi; }

// 0 <= result < 360.
inline double norm360(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  return r >= 360.0 ? 0.0 : r;
}

// -180 < result <= 180.
inline double wrap180(double deg) {
  double r = norm360(deg);
  return r > 180.0 ? r - 360.0 : r;
}

double distanceNm(const GeoPoint& a, const GeoPoint& b);
double bearingDeg(const GeoPoint& a, const GeoPoint& b);
GeoPoint destination(const GeoPoint& start, double distanceNm, double bearingDeg);

// The great circle from a to b in pieces of at most stepNm (a line no longer
// than the step is its two ends).
std::vector<GeoPoint> greatCircle(const GeoPoint& a, const GeoPoint& b, double stepNm);

// Number of pieces of an arc sweeping |sweepDeg|: at most 2.5 degrees each, at least 16.
int arcSteps(double sweepDeg);

// Points of an arc around centre from the radial startBearing, sweeping
// sweepDeg (positive clockwise).
std::vector<GeoPoint> arc(const GeoPoint& centre, double radiusNm, double startBearing, double sweepDeg);

// Crossing of two point lists taken as plane (longitude, latitude) polylines,
// longitudes unwrapped about `origin`: the crossing nearest origin that lies
// more than minDistanceNm from it, the first found on equal distances.
std::optional<GeoPoint> nearestCrossing(const std::vector<GeoPoint>& a, const std::vector<GeoPoint>& b,
                                        const GeoPoint& origin, double minDistanceNm = 0.1);

}  // namespace vireo::trajectory::sphere
