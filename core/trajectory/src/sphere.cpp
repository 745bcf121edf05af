/*
 * Spherical geometry on a fixed-radius Earth: distances, bearings and destination points, plus
 * polylines sampled along great circles and around arcs, and a plane search for where two
 * polylines cross. Fan holds the terms of the destination formula that do not depend on the
 * bearing, so destination and arc share one code path. Every point returned goes through make, so
 * longitudes lie in (-180, 180] and altitudes are empty.
 */
#include "sphere.hpp"

#include <algorithm>
#include <limits>

namespace vireo::trajectory::sphere {

namespace {

GeoPoint make(double lat, double lon) { return GeoPoint{lat, wrap180(lon), std::nullopt}; }

}  // namespace

// Haversine form: h is the squared half-chord between the two unit vectors and c is the central
// angle in radians, so coincident points give 0.
double distanceNm(const GeoPoint& a, const GeoPoint& b) {
  const double phi1 = toRad(a.lat), phi2 = toRad(b.lat);
  const double dPhi = phi2 - phi1, dLambda = toRad(b.lon - a.lon);
  const double sinHalfPhi = std::sin(dPhi / 2), sinHalfLambda = std::sin(dLambda / 2);
  const double h = sinHalfPhi * sinHalfPhi + std::cos(phi1) * std::cos(phi2) * sinHalfLambda * sinHalfLambda;
  // Rounding can push h slightly above 1 for near-antipodal points, and the clamp keeps sqrt from
  // getting a negative argument.
  const double c = 2 * std::atan2(std::sqrt(h), std::sqrt(std::max(0.0, 1 - h)));
  return kEarthRadiusKm * c * kNmPerKm;
}

// Initial bearing at a, clockwise from true north; coincident points give atan2(0, 0) = 0, which
// is north.
double bearingDeg(const GeoPoint& a, const GeoPoint& b) {
  const double phi1 = toRad(a.lat), phi2 = toRad(b.lat), dLambda = toRad(b.lon - a.lon);
  const double y = std::sin(dLambda) * std::cos(phi2);
  const double x = std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda);
  return norm360(toDeg(std::atan2(y, x)));
}

namespace {

// Points at one distance from one start: what does not depend on the bearing
// is worked out once (an arc asks for dozens of bearings).
class Fan {
 public:
  // The distance is stored as the sine and cosine of the angular distance distance /
  // kEarthRadiusNm.
  Fan(const GeoPoint& start, double distance)
      : lambda1_(toRad(start.lon)),
        sinPhi1_(std::sin(toRad(start.lat))),
        cosPhi1_(std::cos(toRad(start.lat))),
        sinDelta_(std::sin(distance / kEarthRadiusNm)),
        cosDelta_(std::cos(distance / kEarthRadiusNm)) {}

  GeoPoint at(double bearing) const {
    const double theta = toRad(bearing);
    const double sinPhi2 = sinPhi1_ * cosDelta_ + cosPhi1_ * sinDelta_ * std::cos(theta);
    // Near the poles, rounding can put sinPhi2 just outside the domain of asin.
    const double phi2 = std::asin(std::clamp(sinPhi2, -1.0, 1.0));
    const double y = std::sin(theta) * sinDelta_ * cosPhi1_;
    const double x = cosDelta_ - sinPhi1_ * sinPhi2;
    return make(toDeg(phi2), toDeg(lambda1_ + std::atan2(y, x)));
  }

 private:
  double lambda1_, sinPhi1_, cosPhi1_, sinDelta_, cosDelta_;
};

}  // namespace

GeoPoint destination(const GeoPoint& start, double distance, double bearing) { return Fan(start, distance).at(bearing); }

std::vector<GeoPoint> greatCircle(const GeoPoint& a, const GeoPoint& b, double stepNm) {
  const double length = distanceNm(a, b);
  GeoPoint first = make(a.lat, a.lon), last = make(b.lat, b.lon);
  // Piece counts ignore rounding noise, so that a 200 NM line in 5 NM steps
  // is 40 pieces on every platform.
  const int pieces = static_cast<int>(std::ceil(length / stepNm - 1e-9));
  // A line of one piece or less, or of near-zero length, is just its two ends, which also keeps
  // sinDelta below away from zero. Example: 12 NM in 5 NM steps gives ceil(2.4) = 3 pieces, so
  // there are two interior points and the pieces are 4 NM apart.
  if (pieces <= 1 || length < 1e-9) return {first, last};
  // Spherical interpolation between the two unit vectors.
  const double phi1 = toRad(a.lat), l1 = toRad(a.lon), phi2 = toRad(b.lat), l2 = toRad(b.lon);
  const double x1 = std::cos(phi1) * std::cos(l1), y1 = std::cos(phi1) * std::sin(l1), z1 = std::sin(phi1);
  const double x2 = std::cos(phi2) * std::cos(l2), y2 = std::cos(phi2) * std::sin(l2), z2 = std::sin(phi2);
  const double delta = length / kEarthRadiusNm;
  const double sinDelta = std::sin(delta);
  std::vector<GeoPoint> out;
  out.reserve(static_cast<std::size_t>(pieces) + 1);
  out.push_back(first);
  for (int i = 1; i < pieces; ++i) {
    const double f = static_cast<double>(i) / pieces;
    // Spherical interpolation weights for the fraction f of the central angle delta, so the points
    // are equally spaced along the arc.
    const double wa = std::sin((1 - f) * delta) / sinDelta, wb = std::sin(f * delta) / sinDelta;
    const double x = wa * x1 + wb * x2, y = wa * y1 + wb * y2, z = wa * z1 + wb * z2;
    // Latitude comes from z against the horizontal length and longitude from atan2, so no domain
    // clamp is needed.
    out.push_back(make(toDeg(std::atan2(z, std::hypot(x, y))), toDeg(std::atan2(y, x))));
  }
  // The list closes with the wrapped input end, not an interpolated value.
  out.push_back(last);
  return out;
}

// The 1e-9 keeps exact multiples of 2.5 from gaining a piece: 90 degrees gives 36 pieces, 360
// gives 144, and any sweep up to 40 degrees gives 16.
int arcSteps(double sweepDeg) {
  return std::max(16, static_cast<int>(std::ceil(std::abs(sweepDeg) / 2.5 - 1e-9)));
}

std::vector<GeoPoint> arc(const GeoPoint& centre, double radiusNm, double startBearing, double sweepDeg) {
  const int steps = arcSteps(sweepDeg);
  std::vector<GeoPoint> out;
  out.reserve(static_cast<std::size_t>(steps) + 1);
  const Fan fan(centre, radiusNm);
  // Point i lies on the radial startBearing + sweepDeg * i / steps, so the steps + 1 points run
  // from the start radial to the end radial; a negative sweep runs anticlockwise.
  for (int i = 0; i <= steps; ++i) out.push_back(fan.at(startBearing + sweepDeg * i / steps));
  return out;
}

namespace {

struct Plane {
  double x, y;
};

// z component of (a - o) x (b - o); it is zero when the three points are collinear.
double cross(Plane o, Plane a, Plane b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The point must be collinear within 1e-12 and inside the segment's bounding box widened by the
// same tolerance.
bool onSegment(Plane p, Plane a, Plane b) {
  constexpr double eps = 1e-12;
  if (std::abs(cross(a, b, p)) >= eps) return false;
  return p.x >= std::min(a.x, b.x) - eps && p.x <= std::max(a.x, b.x) + eps && p.y >= std::min(a.y, b.y) - eps &&
         p.y <= std::max(a.y, b.y) + eps;
}

}  // namespace

std::optional<GeoPoint> nearestCrossing(const std::vector<GeoPoint>& a, const std::vector<GeoPoint>& b,
                                        const GeoPoint& origin, double minDistanceNm) {
  // Longitudes are unwrapped to within 180 degrees of origin so a polyline crossing the
  // antimeridian stays continuous in the plane: with origin at 179, a point at -179 maps to x =
  // 181.
  auto plane = [&](const GeoPoint& p) { return Plane{origin.lon + wrap180(p.lon - origin.lon), p.lat}; };
  std::vector<Plane> pa, pb;
  pa.reserve(a.size());
  pb.reserve(b.size());
  for (const GeoPoint& p : a) pa.push_back(plane(p));
  for (const GeoPoint& p : b) pb.push_back(plane(p));

  std::optional<GeoPoint> best;
  double bestDistance = std::numeric_limits<double>::infinity();
  auto consider = [&](Plane p) {
    const GeoPoint g = make(p.y, p.x);
    const double d = distanceNm(origin, g);
    if (d > minDistanceNm && d < bestDistance) {
      bestDistance = d;
      best = g;
    }
  };
  // A list of fewer than two points has no segments, so the result is then empty.
  for (std::size_t i = 0; i + 1 < pa.size(); ++i) {
    const Plane p1 = pa[i], p2 = pa[i + 1];
    const double minX = std::min(p1.x, p2.x), maxX = std::max(p1.x, p2.x);
    const double minY = std::min(p1.y, p2.y), maxY = std::max(p1.y, p2.y);
    for (std::size_t j = 0; j + 1 < pb.size(); ++j) {
      const Plane q1 = pb[j], q2 = pb[j + 1];
      if (std::max(q1.x, q2.x) < minX - 1e-12 || std::min(q1.x, q2.x) > maxX + 1e-12 ||
          std::max(q1.y, q2.y) < minY - 1e-12 || std::min(q1.y, q2.y) > maxY + 1e-12) {
        continue;
      }
      // Solves p1 + t r = q1 + u s with 2D cross products; t and u both in [0, 1] means the
      // segments cross at that point.
      const double rx = p2.x - p1.x, ry = p2.y - p1.y, sx = q2.x - q1.x, sy = q2.y - q1.y;
      const double denom = rx * sy - ry * sx;
      if (std::abs(denom) > 1e-12) {
        const double qpx = q1.x - p1.x, qpy = q1.y - p1.y;
        const double t = (qpx * sy - qpy * sx) / denom;
        const double u = (qpx * ry - qpy * rx) / denom;
        if (t >= 0 && t <= 1 && u >= 0 && u <= 1) {
          consider(Plane{p1.x + t * rx, p1.y + t * ry});
          continue;
        }
      }
      // Parallel segments, and near-misses of the parametric test, fall through to these checks,
      // which catch touching ends and collinear overlaps.
      if (onSegment(q1, p1, p2)) consider(q1);
      if (onSegment(q2, p1, p2)) consider(q2);
      if (onSegment(p1, q1, q2)) consider(p1);
      if (onSegment(p2, q1, q2)) consider(p2);
    }
  }
  return best;
}

}  // namespace vireo::trajectory::sphere
