// Great-circle helpers on a spherical Earth, distances in nautical miles.
#pragma once

#include <cmath>
#include <numbers>

namespace vireo::service::geo {

// Mean Earth radius in metres divided by 1852 metres per nautical mile, about 3440.07 nm.
inline constexpr double kEarthRadiusNm = 6371008.8 / 1852.0;

inline double toRad(double deg) { return deg * std::numbers::pi / 180.0; }
inline double toDeg(double rad) { return rad * 180.0 / std::numbers::pi; }

inline double distanceNm(double lat1, double lon1, double lat2, double lon2) {
  const double dLat = toRad(lat2 - lat1);
  const double dLon = toRad(lon2 - lon1);
  const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(toRad(lat1)) * std::cos(toRad(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // This is the haversine formula. Rounding can push sqrt(a) just above 1 for near-antipodal
  // points, which would make asin return NaN; the clamp prevents that.
  return 2 * kEarthRadiusNm * std::asin(std::min(1.0, std::sqrt(a)));
}

// Initial true bearing from point 1 to point 2, degrees in [0, 360).
inline double bearingDeg(double lat1, double lon1, double lat2, double lon2) {
  const double phi1 = toRad(lat1), phi2 = toRad(lat2), dLon = toRad(lon2 - lon1);
  const double y = std::sin(dLon) * std::cos(phi2);
  const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLon);
  // atan2 gives degrees in (-180, 180]. Adding 360 and taking fmod maps, for example, -90 to 270.
  return std::fmod(toDeg(std::atan2(y, x)) + 360.0, 360.0);
}

// The point a fraction `f` of the way along the great circle from point 1 to point 2.
inline void intermediatePoint(double lat1, double lon1, double lat2, double lon2, double f, double& lat, double& lon) {
  const double delta = distanceNm(lat1, lon1, lat2, lon2) / kEarthRadiusNm;
  // For coincident points, sin(delta) is zero and would divide by zero, so point 1 is returned for
  // any f.
  if (delta < 1e-12) {
    lat = lat1, lon = lon1;
    return;
  }
  const double phi1 = toRad(lat1), l1 = toRad(lon1), phi2 = toRad(lat2), l2 = toRad(lon2);
  // These are spherical interpolation weights. f = 0 gives a = 1 and b = 0, which is point 1; f =
  // 1 gives point 2.
  const double a = std::sin((1 - f) * delta) / std::sin(delta), b = std::sin(f * delta) / std::sin(delta);
  const double x = a * std::cos(phi1) * std::cos(l1) + b * std::cos(phi2) * std::cos(l2);
  const double y = a * std::cos(phi1) * std::sin(l1) + b * std::cos(phi2) * std::sin(l2);
  const double z = a * std::sin(phi1) + b * std::sin(phi2);
  lat = toDeg(std::atan2(z, std::hypot(x, y)));
  // The longitude comes out in (-180, 180], whatever the range of the inputs.
  lon = toDeg(std::atan2(y, x));
}

inline double normalizeBearing(double deg) {
  // fmod keeps the sign of its argument, so -30 stays -30 and becomes 330, while 725 becomes 5.
  const double b = std::fmod(deg, 360.0);
  return b < 0 ? b + 360.0 : b;
}

}  // namespace vireo::service::geo
