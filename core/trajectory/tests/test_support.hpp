// Reference geometry for the trajectory tests: GeographicLib on the 6371 km
// sphere, and a small builder for leg records.
#pragma once

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "vireo/trajectory/trajectory.hpp"

namespace vireo::trajectory::test {

// A Geodesic with flattening 0 models a sphere of radius 6371 km. The function-local static is
// built once, on first use.
inline const GeographicLib::Geodesic& sphere() {
  static const GeographicLib::Geodesic geodesic(6371000.0, 0.0);
  return geodesic;
}

// 0.5399568 NM per kilometre, which is about 1852 m per NM; nm() multiplies by it and move()
// divides by it.
inline constexpr double kNmPerMetre = 0.5399568 / 1000.0;

inline double nm(const GeoPoint& a, const GeoPoint& b) {
  double s12 = 0;
  sphere().Inverse(a.lat, a.lon, b.lat, b.lon, s12);
  return s12 * kNmPerMetre;
}

inline double azimuth(const GeoPoint& a, const GeoPoint& b) {
  double s12 = 0, azi1 = 0, azi2 = 0;
  sphere().Inverse(a.lat, a.lon, b.lat, b.lon, s12, azi1, azi2);
  // Negative azimuths are shifted by 360 so bearings fall in 0 to 360, for example -90 becomes
  // 270.
  return azi1 < 0 ? azi1 + 360 : azi1;
}

inline GeoPoint move(const GeoPoint& a, double bearing, double distanceNm) {
  GeoPoint out;
  sphere().Direct(a.lat, a.lon, bearing, distanceNm / kNmPerMetre, out.lat, out.lon);
  return out;
}

// The azimuth on arrival after flying distanceNm from a on the initial bearing.
inline double arrival(const GeoPoint& a, double bearing, double distanceNm) {
  double lat = 0, lon = 0, azi2 = 0;
  sphere().Direct(a.lat, a.lon, bearing, distanceNm / kNmPerMetre, lat, lon, azi2);
  // On a sphere the arrival azimuth differs from the initial bearing except along meridians and
  // the equator. Tests use it to give a CF the course that matches the great-circle track at its
  // fix.
  return azi2 < 0 ? azi2 + 360 : azi2;
}

inline double angleDiff(double a, double b) {
  // fmod keeps the sign of a - b, so the two folds bring the result into (-180, 180]. For example,
  // a = 10, b = 350 gives -340, then 20.
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

inline double pathLength(const std::vector<GeoPoint>& pts) {
  double total = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) total += nm(pts[i - 1], pts[i]);
  return total;
}

// Sum of heading changes along a path: positive turns right.
inline double netTurn(const std::vector<GeoPoint>& pts) {
  double total = 0;
  for (std::size_t i = 2; i < pts.size(); ++i) {
    // Segments shorter than 1e-6 NM have no usable azimuth and are skipped, so repeated points add
    // no false turns.
    if (nm(pts[i - 2], pts[i - 1]) < 1e-6 || nm(pts[i - 1], pts[i]) < 1e-6) continue;
    // Each term is the change from the previous segment's heading to the next, folded so that
    // crossing north does not count as a 360 degree jump.
    total += angleDiff(azimuth(pts[i - 1], pts[i]), azimuth(pts[i - 2], pts[i - 1]));
  }
  return total;
}

// A leg record of procedure "P" with the members a case needs.
struct Rec {
  ArincRecord r;
  explicit Rec(std::string code) {
    r.pathTermination = std::move(code);
    // Records share procedure P unless proc() changes it, and a change of procedure identifier
    // restarts a segment in the builder.
    r.procedureIdentifier = "P";
  }
  Rec& fix(const GeoPoint& p) { r.waypointLatitude = p.lat; r.waypointLongitude = p.lon; return *this; }
  Rec& course(double c) { r.magneticCourse = c; return *this; }
  Rec& turn(std::string side) { r.turnDirection = std::move(side); return *this; }
  Rec& alt(double a) { r.altitude1 = a; return *this; }
  Rec& dist(double d) { r.routeDistanceHoldingDistanceTime = d; return *this; }
  // Uses the same field as dist(), but distanceTime "T" marks the value as minutes.
  Rec& minutes(double m) { r.routeDistanceHoldingDistanceTime = m; r.distanceTime = "T"; return *this; }
  Rec& navaid(const GeoPoint& p) { r.recommandedNavaidLatitude = p.lat; r.recommandedNavaidLongitude = p.lon; return *this; }
  Rec& centre(const GeoPoint& p) { r.centerWaypointLatitude = p.lat; r.centerWaypointLongitude = p.lon; return *this; }
  Rec& radius(double v) { r.arcRadius = v; return *this; }
  Rec& rho(double v) { r.rho = v; return *this; }
  Rec& theta(double v) { r.theta = v; return *this; }
  Rec& desc(std::string d) { r.waypointDescriptionCode = std::move(d); return *this; }
  Rec& proc(std::string p) { r.procedureIdentifier = std::move(p); return *this; }
  Rec& transition(std::string t) { r.transitionIdentifier = std::move(t); return *this; }
  Rec& routeType(std::string t) { r.routeType = std::move(t); return *this; }
  // The implicit conversion lets brace lists of Rec initialise a std::vector<ArincRecord>
  // directly.
  operator ArincRecord() const { return r; }  // NOLINT: the table reads better without casts
};

}  // namespace vireo::trajectory::test
