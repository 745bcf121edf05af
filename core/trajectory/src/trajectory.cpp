/*
 * Turns procedure records into drawable leg polylines. buildProcedure keeps the records of the
 * selected transitions and passes them, in order, to a Builder that walks them once. Consecutive
 * records with the same procedure identifier form a segment, and a State holding position, last
 * track, altitude and a missed-approach flag is reset at each segment start. For each record,
 * buildLeg picks a geometry from its path termination code and the current State, applyAltitudes
 * fills in heights, and the leg's end and final bearing feed the next record. After the walk,
 * flyByTurns joins consecutive smoothable legs with tangent arcs and roundCorners gives smoothable
 * legs a final pass; a BuildFailure anywhere aborts the build and becomes the error text.
 */
#include "vireo/trajectory/trajectory.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "sphere.hpp"

namespace vireo::trajectory {

namespace {

using namespace sphere;

// Climb gradient of CA, VA and FA legs.
constexpr double kClimbFtPerNm = 318.0;

// Ends a build with one of the error texts.
struct BuildFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Strips leading and trailing whitespace and uppercases the rest; the unsigned char casts keep
// isspace and toupper defined for negative char values. An all-blank string gives "".
std::string trimUpper(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string out = text.substr(begin, end - begin);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The placeholder words map to "", so buildProcedure treats such records as common to every
// transition.
std::string normaliseTransition(const std::string& text) {
  std::string t = trimUpper(text);
  if (t == "NULL" || t == "NIL" || t == "NONE" || t == "N/A") return {};
  return t;
}

// A missing, non-finite or exactly zero latitude or longitude yields no point, so 0 is read as
// "not given"; the point carries no altitude.
std::optional<GeoPoint> coordinate(const std::optional<double>& lat, const std::optional<double>& lon) {
  if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon) || *lat == 0 || *lon == 0) return std::nullopt;
  return GeoPoint{*lat, *lon, std::nullopt};
}

std::optional<GeoPoint> fixOf(const ArincRecord& r) { return coordinate(r.waypointLatitude, r.waypointLongitude); }
std::optional<GeoPoint> navaidOf(const ArincRecord& r) {
  return coordinate(r.recommandedNavaidLatitude, r.recommandedNavaidLongitude);
}
std::optional<GeoPoint> centreOf(const ArincRecord& r) {
  // The arc centre fields are used first; the recommended navaid is the fallback when they give no
  // point.
  if (auto c = coordinate(r.centerWaypointLatitude, r.centerWaypointLongitude)) return c;
  return navaidOf(r);
}

// 0 stands for "not given": missing, non-finite, zero and negative values all map to it, and
// callers test for it with == 0 or > 0.
double positive(const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0 ? *v : 0.0; }

// Matches the letter anywhere in the text, case-sensitively.
bool hasLetter(const std::string& text, char letter) { return text.find(letter) != std::string::npos; }

// True only when a whitespace-separated word equals token exactly: "A M" contains "M" but "AM"
// does not.
bool hasToken(const std::string& text, const std::string& token) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i && text.compare(i, j - i, token) == 0) return true;
    i = j;
  }
  return false;
}

// +1 right, -1 left, 0 not given.
int explicitSide(const std::string& turnDirection) {
  const std::string t = trimUpper(turnDirection);
  if (t == "R") return 1;
  if (t == "L") return -1;
  return 0;
}

// Copies from[skip..] onto the end of to; callers pass 1 to drop a first point that repeats
// to.back(). A from with no more than skip points adds nothing.
void append(std::vector<GeoPoint>& to, const std::vector<GeoPoint>& from, std::size_t skip) {
  if (from.size() > skip) to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(skip), from.end());
}

// A local plane around an origin: 60 NM per degree of latitude and
// 60 cos(latitude) NM per degree of longitude.
struct LocalPlane {
  GeoPoint origin;
  double cosLat;
  explicit LocalPlane(const GeoPoint& o) : origin(o), cosLat(std::cos(toRad(o.lat))) {}
  // Gives east and north offsets in NM from origin, with the longitude difference wrapped so
  // points across the antimeridian stay close. At latitude 60, cosLat is 0.5, so one degree east
  // is 30 NM.
  std::pair<double, double> to(const GeoPoint& p) const {
    return {wrap180(p.lon - origin.lon) * 60.0 * cosLat, (p.lat - origin.lat) * 60.0};
  }
  // Inverse of to; the resulting longitude is wrapped into (-180, 180].
  GeoPoint from(double x, double y) const {
    return GeoPoint{origin.lat + y / 60.0, wrap180(origin.lon + x / (60.0 * cosLat)), std::nullopt};
  }
};

// Replaces corners of a point list by tangent arcs; lists of fewer than four
// points are kept.
struct CornerRule {
  // Both segments meeting at a corner must be at least this long, or the corner is kept.
  double minSegmentNm;
  double minTurnDeg;
  double maxTurnDeg;
  // d may be at most this fraction of the shorter segment; since the fraction is below one half,
  // the fillets at the two ends of one segment cannot overlap.
  double shorterFactor;
  double radiusNm;  // d is at most radiusNm * tan(turn / 2)
  // A fillet whose d comes out below this is skipped and the corner is kept.
  double minTangentNm;
  // Point lists shorter than this are returned unchanged.
  std::size_t minPoints;
};

constexpr CornerRule kCornerRounding{0.18, 8, 165, 0.42, 1.2, 0.08, 4};
// Used after the fly-by turns; it accepts three-point lists and turns from 5 to 175 degrees.
constexpr CornerRule kFinalPass{0.2, 5, 175, 0.45, 1.0, 0.1, 3};

// The tangent arc at a corner: from d before it to d after it.
std::vector<GeoPoint> filletArc(const GeoPoint& corner, double inBearing, double outBearing, double d) {
  // A positive signedTurn is a right (clockwise) turn. r divides by tan(turn / 2), so the turn
  // must be nonzero, and callers check a minimum turn first.
  const double signedTurn = wrap180(outBearing - inBearing);
  const double turn = std::abs(signedTurn);
  const int dir = signedTurn > 0 ? 1 : -1;
  // Radius of the circle tangent to both courses with its tangent points d from the corner; d =
  // 1.2 at a 90 degree turn gives r = 1.2.
  const double r = d / std::tan(toRad(turn / 2));
  const GeoPoint t1 = destination(corner, d, inBearing + 180);
  const GeoPoint t2 = destination(corner, d, outBearing);
  // t1 lies d back along the inbound course, and the centre lies r from t1, square to the turn
  // side.
  const GeoPoint centre = destination(t1, r, inBearing + 90 * dir);
  std::vector<GeoPoint> pts = arc(centre, r, bearingDeg(centre, t1), turn * dir);
  // The arc ends are snapped onto the exact tangent points so the straight parts before and after
  // join without a rounding gap.
  pts.front() = t1;
  pts.back() = t2;
  for (GeoPoint& p : pts) p.altitude = corner.altitude;
  return pts;
}

std::vector<GeoPoint> roundCorners(const std::vector<GeoPoint>& pts, const CornerRule& rule) {
  if (pts.size() < rule.minPoints) return pts;
  std::vector<GeoPoint> out;
  out.reserve(pts.size() + 32);
  out.push_back(pts.front());
  // outLen carries the next segment's length into the following step, so each segment is measured
  // once. pts[1] exists because every rule's minPoints is at least 3.
  double outLen = distanceNm(pts[0], pts[1]);
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    const GeoPoint &a = pts[i - 1], &b = pts[i], &c = pts[i + 1];
    const double inLen = outLen;
    outLen = distanceNm(b, c);
    if (inLen >= rule.minSegmentNm && outLen >= rule.minSegmentNm) {
      // The direction of travel on arrival at b: the bearing from b back to a, reversed.
      const double inBearing = norm360(bearingDeg(b, a) + 180);
      const double outBearing = bearingDeg(b, c);
      const double turn = std::abs(wrap180(outBearing - inBearing));
      if (turn >= rule.minTurnDeg && turn <= rule.maxTurnDeg) {
        // d is capped by the share of the shorter segment and by the radius limit, since r = d /
        // tan(turn / 2) must stay at most radiusNm.
        const double d = std::min(rule.shorterFactor * std::min(inLen, outLen),
                                  rule.radiusNm * std::tan(toRad(turn / 2)));
        if (d >= rule.minTangentNm) {
          // The fillet, tangent points included, replaces b; a corner that fails any test falls
          // through to push_back(b).
          append(out, filletArc(b, inBearing, outBearing, d), 0);
          continue;
        }
      }
    }
    out.push_back(b);
  }
  out.push_back(pts.back());
  return out;
}

struct State {
  // End of the last drawn leg, or options.initialPos at a segment start; when it is empty, legs
  // either draw a single point or throw.
  std::optional<GeoPoint> pos;
  // Final bearing of the last leg whose last two points differ; single-point legs leave it
  // unchanged.
  std::optional<double> track;
  // Altitude in force: initialAltitude at segment start, then each record's positive altitude1.
  std::optional<double> altitude;
  // Set by a missed-approach record and kept until the segment ends; legs of later records are
  // dashed.
  bool missed = false;
};

class Builder {
 public:
  // Holds references to records and options, so both must outlive the Builder.
  Builder(const std::vector<const ArincRecord*>& records, const ProcedureBuildOptions& options)
      : records_(records), options_(options) {}

  std::vector<LegTrajectory> run() {
    std::string segment;
    for (std::size_t i = 0; i < records_.size(); ++i) {
      const ArincRecord& r = *records_[i];
      std::string key = trimUpper(r.procedureIdentifier);
      if (key.empty()) key = "UNKNOWN_PROCEDURE";
      // A segment starts at the first record and wherever the key differs from the previous
      // record's key, even if that key appeared earlier. first_ stays set while that record's leg
      // is built.
      first_ = i == 0 || key != segment;
      if (first_) {
        segment = key;
        state_ = State{};
        if (options_.initialPos) state_.pos = GeoPoint{options_.initialPos->lat, options_.initialPos->lon, std::nullopt};
        state_.altitude = options_.initialAltitude;
      }
      // The altitude before this record's altitude1 is applied; it becomes the leg's starting
      // height.
      const std::optional<double> startAltitude = state_.altitude;
      std::optional<LegTrajectory> leg = buildLeg(i);
      if (leg) {
        leg->isDashed = state_.missed;
        applyAltitudes(*leg, r, startAltitude);
        // The next leg starts at this leg's end, without altitude.
        state_.pos = GeoPoint{leg->endPoint.lat, leg->endPoint.lon, std::nullopt};
        const std::size_t n = leg->points.size();
        // Only a leg whose last two points differ updates the track, because bearingDeg of
        // coincident points would give north.
        if (n >= 2 && distanceNm(leg->points[n - 2], leg->points[n - 1]) > 1e-9) {
          state_.track = bearingDeg(leg->points[n - 2], leg->points[n - 1]);
        }
        legs_.push_back(std::move(*leg));
      }
      // The altitude is updated even when no leg was drawn for the record.
      if (positive(r.altitude1) > 0) state_.altitude = *r.altitude1;
      // The flag is set after the leg is built, so the record that marks the missed approach is
      // drawn solid unless an earlier record already set it.
      if (hasToken(r.waypointDescriptionCode, "M") || trimUpper(r.routeType) == "M") state_.missed = true;
    }
    // Fly-by turns join whole legs first; the final pass then rounds corners inside legs marked
    // smoothable, skipping those marked NO_SMOOTH.
    flyByTurns();
    for (LegTrajectory& leg : legs_) {
      if (leg.allowSmoothing.value_or(false) && leg.terminationCode.find("NO_SMOOTH") == std::string::npos) {
        leg.points = roundCorners(leg.points, kFinalPass);
      }
    }
    // Moving legs_ out means run is meant to be called once.
    return std::move(legs_);
  }

 private:
  double courseOf(const ArincRecord& r) const {
    // A missing or non-finite course counts as 0. Example: 350 magnetic with magVar 15 gives 365,
    // normalised to 5.
    return norm360((r.magneticCourse && std::isfinite(*r.magneticCourse) ? *r.magneticCourse : 0.0) + options_.magVar);
  }

  static LegTrajectory make(std::vector<GeoPoint> points, const GeoPoint& end, std::string code,
                            std::optional<bool> allowSmoothing = std::nullopt) {
    LegTrajectory leg;
    leg.points = std::move(points);
    // The end longitude is wrapped and its altitude stays empty until applyAltitudes. An empty
    // allowSmoothing counts as false in flyByTurns and the final pass.
    leg.endPoint = GeoPoint{end.lat, wrap180(end.lon), std::nullopt};
    leg.terminationCode = std::move(code);
    leg.allowSmoothing = allowSmoothing;
    return leg;
  }

  // Altitudes: every point carries the altitude in force when the leg starts,
  // climbing legs rise at the climb gradient to altitude1, and the leg ends
  // at altitude1 when the record gives one.
  static void applyAltitudes(LegTrajectory& leg, const ArincRecord& r, std::optional<double> start) {
    const double target = positive(r.altitude1);
    const std::string& code = leg.terminationCode;
    const bool climbing = code == "CA" || code == "VA" || code == "FA";
    // Only CA, VA and FA legs with a target change altitude gradually; other legs carry the start
    // altitude on every point.
    const bool rising = climbing && target > 0;
    double along = 0;
    for (std::size_t i = 0; i < leg.points.size(); ++i) {
      if (rising && i > 0) along += distanceNm(leg.points[i - 1], leg.points[i]);
      std::optional<double> alt = start;
      if (rising) {
        const double from = start.value_or(0);
        const double step = along * kClimbFtPerNm;
        // Example: start 1000 ft and target 2000 ft give 1000 + 636 = 1636 ft at 2 NM along the
        // leg, and 2000 from about 3.1 NM on. A target below the start descends at the same rate,
        // and a missing start counts as 0.
        alt = target > from ? std::min(target, from + step) : std::max(target, from - step);
      }
      leg.points[i].altitude = alt;
    }
    // The last point is forced to the target even if the gradient has not reached it.
    if (target > 0 && !leg.points.empty()) leg.points.back().altitude = target;
    leg.endPoint.altitude = target > 0 ? std::optional<double>(target) : start;
  }

  // The TF rule: the great circle from the previous position to the fix.
  LegTrajectory toFix(const ArincRecord& r, const GeoPoint& fix, const std::string& code) const {
    // Only TF legs can be smoothed, and not when the description code contains F anywhere.
    const bool smooth = code == "TF" && !hasLetter(r.waypointDescriptionCode, 'F');
    if (!state_.pos) return make({fix}, fix, code, smooth);
    return make(greatCircle(*state_.pos, fix, 5.0), fix, code, smooth);
  }

  // Start of a course leg: the previous position, else (for legs from a fix)
  // the fix, else the arc centre or recommended navaid.
  GeoPoint courseStart(const ArincRecord& r) const {
    if (state_.pos) return *state_.pos;
    const std::string code = trimUpper(r.pathTermination);
    // Legs whose code starts with F begin at their fix. The throw below aborts the whole build.
    if (!code.empty() && code[0] == 'F') {
      if (auto fix = fixOf(r)) return *fix;
    }
    if (auto c = centreOf(r)) return *c;
    throw BuildFailure(kErrorCourseWithoutStart);
  }

  LegTrajectory courseLeg(const ArincRecord& r, const std::string& code, double course, double length) const {
    const GeoPoint start = courseStart(r);
    std::vector<GeoPoint> pts{start};
    // First leg of a segment with a finite runway heading: within 5 degrees of the course, it
    // flies the runway heading for the whole length. Otherwise it flies that heading for min(0.6 *
    // length, 2.2) NM and then the course for the rest; a length of 10 gives 2.2 NM then 7.8 NM.
    if (first_ && options_.runwayTrueHeading && std::isfinite(*options_.runwayTrueHeading)) {
      const double runway = norm360(*options_.runwayTrueHeading);
      if (std::abs(wrap180(course - runway)) <= 5) {
        pts.push_back(destination(start, length, runway));
      } else {
        const double straight = std::min(0.6 * length, 2.2);
        const GeoPoint turn = destination(start, straight, runway);
        pts.push_back(turn);
        pts.push_back(destination(turn, length - straight, course));
      }
    } else {
      pts.push_back(destination(start, length, course));
    }
    pts = roundCorners(pts, kCornerRounding);
    const GeoPoint end = pts.back();
    // Course legs leave allowSmoothing empty.
    return make(std::move(pts), end, code);
  }

  // A course flown from the current start until it crosses `target`; the
  // course leg of fallbackLength when it never does.
  LegTrajectory courseUntil(const ArincRecord& r, const std::string& code, double course,
                            const std::vector<GeoPoint>& target, double fallbackLength) const {
    const GeoPoint start = courseStart(r);
    // A 200 NM ray in 5 NM pieces. The crossing must lie more than 0.1 NM from the start (the
    // default), and the leg is then just the two points start and crossing.
    const std::vector<GeoPoint> ray = greatCircle(start, destination(start, 200, course), 5.0);
    if (auto x = nearestCrossing(ray, target, start)) return make({start, *x}, *x, code);
    return courseLeg(r, code, course, fallbackLength);
  }

  LegTrajectory directTo(const GeoPoint& fix, int side, const std::string& code) const {
    if (!state_.pos) return make({fix}, fix, code);
    const GeoPoint prev = *state_.pos;
    const double dist = distanceNm(prev, fix);
    const double toFixBearing = bearingDeg(prev, fix);
    // A straight, unsmoothed line is drawn when there is no track to turn from, the fix is within
    // 1 NM, or the fix lies within 5 degrees of the track.
    if (!state_.track || dist < 1.0 || std::abs(wrap180(toFixBearing - *state_.track)) < 5) {
      return make(greatCircle(prev, fix, 5.0), fix, code, false);
    }
    const double track = *state_.track;
    const double delta = wrap180(toFixBearing - track);
    // An explicit side wins; otherwise the turn goes the shorter way. turn is the heading change
    // flown in that direction, from 0 to 360.
    const int dir = side != 0 ? side : (delta > 0 ? 1 : -1);
    const double turn = dir > 0 ? norm360(toFixBearing - track) : norm360(track - toFixBearing);
    if (side != 0 && turn >= 150) {
      // along and lateral place the fix in the frame of the current track. A fix more than 2 NM
      // behind and 3 to 16 NM abeam gets a 180 degree turn of half that offset, ending abeam
      // heading back, then a line to the fix. Example: a fix 10 NM behind and 4 NM right with a
      // right turn gives a 2 NM radius.
      const double along = dist * std::cos(toRad(delta));
      const double lateral = std::abs(dist * std::sin(toRad(delta)));
      const double r180 = lateral / 2;
      if (along < -2 && r180 >= 1.5 && r180 <= 8) {
        const GeoPoint centre = destination(prev, r180, track + 90 * dir);
        // The start radial track - 90 * dir points from the centre back to prev.
        std::vector<GeoPoint> pts = arc(centre, r180, track - 90 * dir, 180.0 * dir);
        pts.front() = prev;
        append(pts, greatCircle(pts.back(), fix, 2.0), 1);
        return make(std::move(pts), fix, code);
      }
    }
    // The turn is tighter (0.8 NM) on a segment's first leg and 1.5 NM after it.
    const double radius = first_ ? 0.8 : 1.5;
    const GeoPoint centre = destination(prev, radius, track + 90 * dir);
    const double centreToFix = distanceNm(centre, fix);
    // A fix inside the turn circle has no tangent line from it, so the leg is a straight line.
    if (centreToFix <= radius) return make(greatCircle(prev, fix, 5.0), fix, code, false);
    const double startRadial = norm360(track - 90 * dir);
    // alpha is the angle at the centre between the fix and the tangent point; a fix 3 NM from the
    // centre of a 1.5 NM circle gives 60 degrees.
    const double alpha = toDeg(std::acos(radius / centreToFix));
    const double tangentRadial = bearingDeg(centre, fix) - alpha * dir;
    // The sweep is measured in the turn direction from the start radial to the tangent radial, in
    // [0, 360).
    const double sweep = dir > 0 ? norm360(tangentRadial - startRadial) : norm360(startRadial - tangentRadial);
    std::vector<GeoPoint> pts = arc(centre, radius, startRadial, sweep * dir);
    pts.front() = prev;
    // The tangent line to the fix is drawn in 2 NM pieces, with its first point dropped because it
    // repeats the arc's end.
    append(pts, greatCircle(pts.back(), fix, 2.0), 1);
    return make(std::move(pts), fix, code);
  }

  std::optional<LegTrajectory> courseToFix(const ArincRecord& r, const std::string& code) const {
    const std::optional<GeoPoint> fix = fixOf(r);
    const double course = courseOf(r);
    // With no fix, the leg becomes a 20 NM course leg.
    if (!fix) return courseLeg(r, code, course, 20);
    if (!state_.pos) return make({*fix}, *fix, code);
    const GeoPoint prev = *state_.pos;
    const double dist = distanceNm(prev, *fix);
    // Within 0.1 NM, the leg collapses onto the fix.
    if (dist <= 0.1) return make({*fix}, *fix, code);
    if (!state_.track) return make(greatCircle(prev, *fix, 5.0), *fix, code, false);
    const double track = *state_.track;
    const int side = explicitSide(r.turnDirection);
    // A turn is drawn for an explicit side, a B in the description code or route type A, but only
    // when the fix is at least 0.5 NM away.
    const bool turning = side != 0 || hasLetter(r.waypointDescriptionCode, 'B') || trimUpper(r.routeType) == "A";
    if (turning && dist >= 0.5) return turnOntoCourse(prev, *fix, track, course, side, dist, code);
    // A course already within 5 degrees of the track is flown as a straight line; otherwise the
    // aircraft flies the track and intercepts the course.
    if (std::abs(wrap180(course - track)) <= 5) return make(greatCircle(prev, *fix, 5.0), *fix, code, false);
    return interceptCourse(prev, *fix, track, course, code);
  }

  // A circle tangent to the track at the previous position and to the
  // course line into the fix; a cubic curve when no such circle fits.
  LegTrajectory turnOntoCourse(const GeoPoint& prev, const GeoPoint& fix, double track, double course, int side,
                               double dist, const std::string& code) const {
    // The local plane is centred on prev, so prev is (0, 0), with x east and y north in NM.
    const LocalPlane plane(prev);
    const auto [fx, fy] = plane.to(fix);
    const int dir = side != 0 ? side : (wrap180(course - track) > 0 ? 1 : -1);
    const double t = toRad(track), c = toRad(course);
    const double tnx = std::cos(t), tny = -std::sin(t);  // right of the track
    const double cnx = std::cos(c), cny = -std::sin(c);  // right of the course
    // v is the course's unit direction, and the fix lies on the line through it along v.
    const double vx = std::sin(c), vy = std::cos(c);
    const double turn = dir > 0 ? norm360(course - track) : norm360(track - course);
    // denom is 1 - (tn . cn) = 1 - cos(c - t), which is zero when the course and track are
    // parallel.
    const double denom = 1 - std::cos(c - t);
    if (denom > 1e-9) {
      // The circle is tangent to the track at the origin with its centre dir * r along tn.
      // Requiring it also to touch the course line, (centre - fix) . cn = dir * r, gives this r.
      const double r = dir * ((0 - fx) * cnx + (0 - fy) * cny) / denom;
      const double cx = dir * r * tnx, cy = dir * r * tny;
      // q is the tangent point on the course line, and straight is the distance left from q to the
      // fix; a negative value means the fix comes before q.
      const double qx = cx - dir * r * cnx, qy = cy - dir * r * cny;
      const double straight = (fx - qx) * vx + (fy - qy) * vy;
      // The circle is used only for radii from 0.35 to 8 NM, at least 0.15 NM of straight before
      // the fix, and heading changes from 20 to 330 degrees.
      if (r >= 0.35 && r <= 8 && straight >= 0.15 && turn >= 20 && turn <= 330) {
        // Angle of the origin as seen from the centre, with sin for east and cos for north, like a
        // bearing.
        const double startAngle = std::atan2(-cx, -cy);
        const int steps = arcSteps(turn);
        std::vector<GeoPoint> pts;
        pts.reserve(static_cast<std::size_t>(steps) + 8);
        pts.push_back(prev);
        for (int i = 1; i <= steps; ++i) {
          const double a = startAngle + dir * toRad(turn) * i / steps;
          pts.push_back(plane.from(cx + r * std::sin(a), cy + r * std::cos(a)));
        }
        append(pts, greatCircle(pts.back(), fix, 2.0), 1);
        return make(std::move(pts), fix, code);
      }
    }
    // Cubic Bezier fallback: the control points lie h along the track from prev and h back from
    // the fix along the course. h = 0.28 * dist is kept within 0.8 to 3.5 NM, so 5 NM gives 1.4.
    const double h = std::min(std::max(0.28 * dist, 0.8), 3.5);
    const double p1x = h * std::sin(t), p1y = h * std::cos(t);
    const double p2x = fx - h * vx, p2y = fy - h * vy;
    const double change = std::abs(wrap180(course - track));
    // Example: a 90 degree change over 5 NM gives max(45, 20) = 45 steps, which is inside the 24
    // to 144 range.
    const int steps = std::clamp(std::max(static_cast<int>(std::ceil(change / 2)), static_cast<int>(std::ceil(4 * dist))),
                                 24, 144);
    std::vector<GeoPoint> pts;
    pts.reserve(static_cast<std::size_t>(steps) + 1);
    pts.push_back(prev);
    for (int i = 1; i < steps; ++i) {
      const double u = static_cast<double>(i) / steps, w = 1 - u;
      // The P0 term is left out because prev is the origin.
      const double x = 3 * w * w * u * p1x + 3 * w * u * u * p2x + u * u * u * fx;
      const double y = 3 * w * w * u * p1y + 3 * w * u * u * p2y + u * u * u * fy;
      pts.push_back(plane.from(x, y));
    }
    pts.push_back(fix);
    return make(std::move(pts), fix, code);
  }

  // Flies the current track until the course line into the fix, then the fix.
  LegTrajectory interceptCourse(const GeoPoint& prev, const GeoPoint& fix, double track, double course,
                                const std::string& code) const {
    // Lines of 200 NM: one on the course into the fix and one ahead on the current track.
    const std::vector<GeoPoint> courseLine = greatCircle(destination(fix, 200, course + 180), fix, 5.0);
    const std::vector<GeoPoint> trackLine = greatCircle(prev, destination(prev, 200, track), 5.0);
    // With no crossing more than 0.1 NM ahead, at is prev and the leg is a direct line to the fix.
    const GeoPoint at = nearestCrossing(trackLine, courseLine, prev).value_or(prev);
    std::vector<GeoPoint> pts;
    if (distanceNm(prev, at) <= 0.05) {
      pts.push_back(prev);
    } else {
      pts = greatCircle(prev, at, 2.0);
    }
    append(pts, greatCircle(at, fix, 2.0), 1);
    // Consecutive pieces of one great circle turn far less than 8 degrees, so in practice only the
    // corner at the intercept gets a fillet.
    pts = roundCorners(pts, kCornerRounding);
    return make(std::move(pts), fix, code, true);
  }

  std::optional<LegTrajectory> arcToFix(const ArincRecord& r, const std::string& code) const {
    // The throw comes before the fix is checked, so an arc with no start always aborts the build.
    if (!state_.pos) throw BuildFailure(kErrorArcWithoutStart);
    const std::optional<GeoPoint> fix = fixOf(r);
    const std::optional<GeoPoint> centre = centreOf(r);
    // With no fix there is no leg, and the position stays as it was.
    if (!fix) return std::nullopt;
    // Without a centre the leg is a straight line to the fix, not smoothable because its code is
    // not TF.
    if (!centre) return toFix(r, *fix, code);
    const GeoPoint prev = *state_.pos;
    // The radius is the arc radius, then rho, then the current distance from the centre.
    double radius = positive(r.arcRadius);
    if (radius == 0) radius = positive(r.rho);
    if (radius == 0) radius = distanceNm(*centre, prev);
    const double from = bearingDeg(*centre, prev), to = bearingDeg(*centre, *fix);
    const bool left = explicitSide(r.turnDirection) < 0;
    // The arc is clockwise unless the turn direction is L: from 350 to 20 gives +30, or -330 when
    // left.
    const double sweep = left ? -norm360(from - to) : norm360(to - from);
    std::vector<GeoPoint> pts = arc(*centre, radius, from, sweep);
    // The ends are snapped onto prev and the fix so the leg joins both exactly.
    pts.front() = prev;
    pts.back() = *fix;
    return make(std::move(pts), *fix, code);
  }

  LegTrajectory hold(const ArincRecord& r, const std::string& code) const {
    const std::optional<GeoPoint> fix = fixOf(r);
    if (!fix) throw BuildFailure(kErrorHoldWithoutFix);
    const double inbound = courseOf(r);
    // The turn is right unless the direction is L.
    const int dir = explicitSide(r.turnDirection) < 0 ? -1 : 1;
    double straight = positive(r.routeDistanceHoldingDistanceTime);
    // A time value (distanceTime T) is scaled by 3.5, so 1.0 becomes 3.5 NM; with no value, the
    // leg is 4 NM.
    if (straight > 0 && trimUpper(r.distanceTime) == "T") straight *= 3.5;
    if (straight == 0) straight = 4;
    constexpr double radius = 1.5;
    std::vector<GeoPoint> pts;
    if (state_.pos && distanceNm(*state_.pos, *fix) > 0.1) pts = greatCircle(*state_.pos, *fix, 2.0);
    else pts.push_back(*fix);
    // Turn to the outbound side at the fix, outbound, turn back, inbound.
    const GeoPoint c1 = destination(*fix, radius, inbound + 90 * dir);
    // The first start radial points from c1 back to the fix, so the semicircle ends 3 NM abeam the
    // fix on the turn side.
    append(pts, arc(c1, radius, inbound - 90 * dir, 180.0 * dir), 1);
    const GeoPoint outboundEnd = destination(pts.back(), straight, inbound + 180);
    append(pts, greatCircle(pts.back(), outboundEnd, 2.0), 1);
    // c2 sits 1.5 NM back towards the inbound course, so the second semicircle ends on the inbound
    // course line, straight NM before the fix.
    const GeoPoint c2 = destination(outboundEnd, radius, inbound - 90 * dir);
    append(pts, arc(c2, radius, inbound + 90 * dir, 180.0 * dir), 1);
    append(pts, greatCircle(pts.back(), *fix, 2.0), 1);
    pts.back() = *fix;
    // The NO_SMOOTH suffix keeps the hold out of the fly-by turns and the final pass.
    return make(std::move(pts), *fix, code + "_NO_SMOOTH");
  }

  // Outbound from the fix on a leg 30 degrees off the reciprocal course, a
  // 180 degree turn back towards the inbound course, and the return to the fix.
  std::optional<LegTrajectory> procedureTurn(const ArincRecord& r, const std::string& code) const {
    const std::optional<GeoPoint> fix = fixOf(r);
    if (!fix) return std::nullopt;
    const double inbound = courseOf(r);
    const int dir = explicitSide(r.turnDirection) < 0 ? -1 : 1;  // side of the 180 degree turn
    constexpr double radius = 1.5;
    // The reciprocal of the inbound course, turned 30 degrees away from the turn side.
    const double offsetHeading = inbound + 180 - 30 * dir;
    // In the plane of the inbound course: how far the aircraft still is on
    // the offset side once the turn is complete.
    double outbound = 0;
    // Finds the shortest outbound length, in 0.5 NM steps below 15, that leaves the aircraft 0 to
    // 1.575 NM on the offset side after the turn. With the 1.5 NM radius, 2r cos 30 is about 2.60,
    // so 5.5 NM is chosen, with a lateral offset of about 0.15.
    for (double length = 0.5; length < 15; length += 0.5) {
      const double lateral = length * std::sin(toRad(30)) - 2 * radius * std::cos(toRad(30));
      if (lateral >= 0 && lateral <= 1.575) {
        outbound = length;
        break;
      }
    }
    if (outbound == 0) outbound = 0.5;
    std::vector<GeoPoint> pts;
    if (state_.pos && distanceNm(*state_.pos, *fix) > 0.1) pts = greatCircle(*state_.pos, *fix, 2.0);
    else pts.push_back(*fix);
    const GeoPoint outboundEnd = destination(*fix, outbound, offsetHeading);
    pts.push_back(outboundEnd);
    const GeoPoint centre = destination(outboundEnd, radius, offsetHeading + 90 * dir);
    append(pts, arc(centre, radius, offsetHeading - 90 * dir, 180.0 * dir), 1);
    const GeoPoint turnEnd = pts.back();
    const double returnHeading = offsetHeading + 180;
    const std::vector<GeoPoint> returnLine = greatCircle(turnEnd, destination(turnEnd, 30, returnHeading), 5.0);
    const std::vector<GeoPoint> inboundLine = greatCircle(destination(*fix, 30, inbound + 180), *fix, 5.0);
    // The join is where the return heading meets the inbound course; minDistance 0 accepts any
    // crossing except turnEnd itself.
    if (auto join = nearestCrossing(returnLine, inboundLine, turnEnd, 0.0)) pts.push_back(*join);
    append(pts, {*fix}, 0);
    pts = roundCorners(pts, kCornerRounding);
    // Rounding can move the last point, so it is set to the fix again.
    pts.back() = *fix;
    return make(std::move(pts), *fix, code);
  }

  // Flies the record's course until it meets the next record's path.
  LegTrajectory intercept(std::size_t index, const std::string& code) const {
    const ArincRecord& r = *records_[index];
    if (!state_.pos) throw BuildFailure(kErrorInterceptWithoutStart);
    const GeoPoint prev = *state_.pos;
    const double c = courseOf(r);
    const ArincRecord* next = index + 1 < records_.size() ? records_[index + 1] : nullptr;
    const std::optional<GeoPoint> nextFix = next ? fixOf(*next) : std::nullopt;
    // The next record in the kept list is the target; with none, or no fix on it, the leg is a 20
    // NM course leg.
    if (!next || !nextFix) return courseLeg(r, code, c, 20);
    const std::string nextCode = trimUpper(next->pathTermination);
    const std::vector<GeoPoint> trackLine = greatCircle(prev, destination(prev, 200, c), 5.0);

    std::optional<GeoPoint> at;
    if (nextCode == "RF" || nextCode == "AF") {
      if (const std::optional<GeoPoint> centre = centreOf(*next)) {
        double radius = positive(next->arcRadius);
        if (radius == 0) radius = positive(next->rho);
        if (radius == 0) radius = distanceNm(*centre, *nextFix);
        if (radius > 0) {
          // Before an arc, the target is the arc's full circle, closed by setting its last point
          // onto its first.
          std::vector<GeoPoint> circle = arc(*centre, radius, 0, 360);
          circle.back() = circle.front();
          at = nearestCrossing(trackLine, circle, prev);
        }
      }
    }
    // Unless the next leg is TF or DF, the target is the next record's inbound course line, or the
    // line towards its fix when it has no course.
    if (!at && nextCode != "TF" && nextCode != "DF") {
      std::vector<GeoPoint> target;
      if (positive(next->magneticCourse) > 0) {
        target = greatCircle(destination(*nextFix, 200, courseOf(*next) + 180), *nextFix, 5.0);
      } else {
        target = greatCircle(prev, *nextFix, 5.0);
      }
      at = nearestCrossing(trackLine, target, prev);
    }
    if (at) {
      const double toIntercept = distanceNm(prev, *at);
      // Before a CF at least 0.6 NM away whose course differs by 5 to 150 degrees, the leg ends
      // with a tangent arc onto that course.
      if (nextCode == "CF" && positive(next->magneticCourse) > 0 && toIntercept >= 0.6) {
        const double nextCourse = courseOf(*next);
        const double delta = wrap180(nextCourse - c);
        if (std::abs(delta) >= 5 && std::abs(delta) <= 150) {
          const double halfTan = std::tan(toRad(std::abs(delta) / 2));
          // d is at most tan(|delta| / 2), so the radius d / halfTan is at most 1 NM. Example:
          // delta 60 and 10 NM to the intercept give d = min(0.577, 3.5, 2.2) = 0.577, for a
          // radius of 1.
          const double d = std::min({halfTan, 0.35 * toIntercept, 2.2});
          if (d >= 0.12) {
            const int dir = delta > 0 ? 1 : -1;
            const GeoPoint a = destination(*at, d, c + 180);
            const GeoPoint b = destination(*at, d, nextCourse);
            const double radius = d / halfTan;
            const GeoPoint centre = destination(a, radius, c + 90 * dir);
            std::vector<GeoPoint> pts = greatCircle(prev, a, 2.0);
            std::vector<GeoPoint> turn = arc(centre, radius, bearingDeg(centre, a), std::abs(delta) * dir);
            turn.back() = b;
            append(pts, turn, 1);
            // The leg ends at b on the next course, not at the crossing.
            return make(std::move(pts), b, code + "_NO_SMOOTH");
          }
        }
      }
      return make({prev, *at}, *at, code);
    }
    // With no crossing, the leg goes direct to the next fix, taking its side from this record or
    // else from the next.
    int side = explicitSide(r.turnDirection);
    if (side == 0) side = explicitSide(next->turnDirection);
    LegTrajectory leg = directTo(*nextFix, side, code);
    leg.terminationCode = code + "_FALLBACK_DIRECT_NO_SMOOTH";
    // The direct leg's smoothing setting is cleared; its code already excludes it through
    // NO_SMOOTH.
    leg.allowSmoothing.reset();
    return leg;
  }

  std::optional<LegTrajectory> buildLeg(std::size_t index) {
    const ArincRecord& r = *records_[index];
    const std::string code = trimUpper(r.pathTermination);
    const std::optional<GeoPoint> fix = fixOf(r);
    const double course = courseOf(r);
    if (code == "IF") {
      if (!fix) return std::nullopt;
      // Within 0.1 NM of the current position, IF keeps that position, so no tiny jump is drawn.
      const GeoPoint at = state_.pos && distanceNm(*state_.pos, *fix) <= 0.1 ? *state_.pos : *fix;
      return make({at}, at, code);
    }
    if (code == "TF") {
      if (!fix) return std::nullopt;
      return toFix(r, *fix, code);
    }
    if (code == "DF") {
      if (!fix) return std::nullopt;
      return directTo(*fix, explicitSide(r.turnDirection), code);
    }
    if (code == "CF") return courseToFix(r, code);
    if (code == "RF" || code == "AF") return arcToFix(r, code);
    if (code == "VM" || code == "FM") return courseLeg(r, code, course, 10);
    if (code == "CA" || code == "VA" || code == "FA") {
      const double target = positive(r.altitude1);
      const double current = state_.altitude.value_or(0);
      double length = 10;
      // The length covers the altitude change at the climb gradient, with a 2 NM minimum: 500 to
      // 3000 ft gives 2500 / 318 = about 7.9 NM. No target, or one equal to the current altitude,
      // gives 10 NM.
      if (target > 0 && target != current) length = std::max(std::abs(target - current) / kClimbFtPerNm, 2.0);
      return courseLeg(r, code, course, length);
    }
    if (code == "FC") {
      const double length = positive(r.routeDistanceHoldingDistanceTime);
      return courseLeg(r, code, course, length > 0 ? length : 10);
    }
    if (code == "CD" || code == "FD" || code == "VD") {
      // The circle radius comes from the distance field, then rho. The leg flies the course until
      // it meets that circle around the navaid, or flies the radius in NM when it never does.
      double radius = positive(r.routeDistanceHoldingDistanceTime);
      if (radius == 0) radius = positive(r.rho);
      const std::optional<GeoPoint> navaid = navaidOf(r);
      if (navaid && radius > 0) {
        std::vector<GeoPoint> circle = arc(*navaid, radius, 0, 360);
        circle.back() = circle.front();
        return courseUntil(r, code, course, circle, radius);
      }
      return courseLeg(r, code, course, radius > 0 ? radius : 20);
    }
    if (code == "CR" || code == "VR") {
      const std::optional<GeoPoint> navaid = navaidOf(r);
      if (navaid && r.theta && std::isfinite(*r.theta)) {
        // The radial is converted to true degrees, and the leg flies the course until it meets a
        // 250 NM line along the radial.
        const double radial = norm360(*r.theta + options_.magVar);
        return courseUntil(r, code, course, greatCircle(*navaid, destination(*navaid, 250, radial), 5.0), 20);
      }
      return courseLeg(r, code, course, 20);
    }
    if (code == "CI" || code == "VI") return intercept(index, code);
    if (code == "HA" || code == "HF" || code == "HM") return hold(r, code);
    if (code == "PI") return procedureTurn(r, code);
    // Any other code: the position moves to its fix, nothing is drawn.
    if (fix) state_.pos = *fix;
    return std::nullopt;
  }

  // Fly-by turns between consecutive smoothable legs.
  void flyByTurns() {
    for (std::size_t i = 0; i + 1 < legs_.size(); ++i) {
      LegTrajectory& a = legs_[i];
      LegTrajectory& b = legs_[i + 1];
      // A pair is joined only if both legs have two points, are smoothable and not NO_SMOOTH,
      // share the dashed state, and meet within 0.1 NM.
      if (a.points.size() < 2 || b.points.size() < 2) continue;
      if (!a.allowSmoothing.value_or(false) || !b.allowSmoothing.value_or(false)) continue;
      if (a.terminationCode.find("NO_SMOOTH") != std::string::npos ||
          b.terminationCode.find("NO_SMOOTH") != std::string::npos)
        continue;
      if (a.isDashed != b.isDashed) continue;
      const GeoPoint corner = b.points.front();
      if (distanceNm(a.points.back(), corner) > 0.1) continue;
      const std::size_t na = a.points.size();
      // The direction of travel on arrival at the corner, from a's last two points.
      const double inBearing = norm360(bearingDeg(a.points[na - 1], a.points[na - 2]) + 180);
      const double outBearing = bearingDeg(b.points[0], b.points[1]);
      const double turn = std::abs(wrap180(outBearing - inBearing));
      if (turn < 5 || turn > 175) continue;
      // Example: a 60 degree turn between long legs gives min(1.5 * tan 30 = 0.87, 0.4 * 5 = 2) =
      // 0.87 NM, which is a 1.5 NM radius. Short legs cap d at 40 % of the shorter of a's last 5
      // NM and b's first 5 NM.
      const double d = std::min(1.5 * std::tan(toRad(turn / 2)),
                                0.4 * std::min(tailLength(a.points, 5.0), headLength(b.points, 5.0)));
      // The negated test also rejects a NaN d.
      if (!(d > 0)) continue;
      // Points within d + 0.02 NM of the corner are dropped from both legs so the fillet does not
      // double back over them.
      const double keepOut = d + 0.02;
      while (!a.points.empty() && distanceNm(a.points.back(), corner) < keepOut) a.points.pop_back();
      std::size_t drop = 0;
      while (drop < b.points.size() && distanceNm(b.points[drop], corner) < keepOut) ++drop;
      b.points.erase(b.points.begin(), b.points.begin() + static_cast<std::ptrdiff_t>(drop));
      std::vector<GeoPoint> fillet = filletArc(corner, inBearing, outBearing, d);
      append(a.points, fillet, 0);
      // b now starts at the fillet's end so the two legs still join; the altered b is then the a
      // of the next pair.
      b.points.insert(b.points.begin(), fillet.back());
    }
  }

  // Sums segment lengths from the end until cap is reached, then caps the total; size() - 1 needs
  // a non-empty list, which callers ensure.
  static double tailLength(const std::vector<GeoPoint>& pts, double cap) {
    double total = 0;
    for (std::size_t i = pts.size() - 1; i > 0 && total < cap; --i) total += distanceNm(pts[i - 1], pts[i]);
    return std::min(total, cap);
  }
  static double headLength(const std::vector<GeoPoint>& pts, double cap) {
    double total = 0;
    for (std::size_t i = 1; i < pts.size() && total < cap; ++i) total += distanceNm(pts[i - 1], pts[i]);
    return std::min(total, cap);
  }

  const std::vector<const ArincRecord*>& records_;
  const ProcedureBuildOptions& options_;
  State state_;
  // True while a segment's first record is built; it selects the runway-heading start and the
  // tighter direct turn.
  bool first_ = false;
  std::vector<LegTrajectory> legs_;
};

}  // namespace

BuildResult buildProcedure(const std::vector<ArincRecord>& records, const ProcedureBuildOptions& options) {
  std::vector<std::string> selected;
  for (const std::string& s : options.selectedTransitionIdentifiers) selected.push_back(normaliseTransition(s));
  std::vector<const ArincRecord*> kept;
  kept.reserve(records.size());
  for (const ArincRecord& r : records) {
    const std::string t = normaliseTransition(r.transitionIdentifier);
    // Kept records stay in order and point into records. With no transitions selected, only the
    // common records remain.
    if (t.empty() || t == "ALL" || std::find(selected.begin(), selected.end(), t) != selected.end()) kept.push_back(&r);
  }
  BuildResult result;
  // Only BuildFailure is caught; legs already built are dropped and its text becomes the error.
  try {
    result.legs = Builder(kept, options).run();
  } catch (const BuildFailure& failure) {
    result.legs.clear();
    result.error = failure.what();
  }
  return result;
}

}  // namespace vireo::trajectory
