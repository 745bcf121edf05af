/*
 * Checks buildProcedure's geometry against GeographicLib on the sphere from test_support.hpp. A
 * table of TerminatorCase entries builds each path-termination code from a few records. It
 * compares the last leg's start, end, drawn length and turn side with positions computed
 * independently by move() from kThreshold, plus case-specific checks. Further tests cover fly-by
 * arcs between TF legs, errors that end one build without touching the next, transition filtering
 * and missed-approach dashing, legs that carry track and position over, and a DME crossing across
 * the antimeridian.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "vireo/trajectory/trajectory.hpp"

namespace vireo::trajectory::test {
namespace {

// A runway threshold near Shanghai and a few positions around it.
const GeoPoint kThreshold{31.14, 121.80, std::nullopt};
const GeoPoint kA = move(kThreshold, 90, 20);  // start of the reference track
const GeoPoint kB = move(kA, 0, 5);            // after IF kA, TF kB the track is 000

// SID options start at the threshold with runway heading 170; with the default of 500 ft, a VA to
// 1500 climbs 1000 ft.
ProcedureBuildOptions sid(double initialAltitude = 500) {
  ProcedureBuildOptions o;
  o.procedureKind = ProcedureKind::Sid;
  o.initialPos = kThreshold;
  o.initialAltitude = initialAltitude;
  o.runwayTrueHeading = 170;
  return o;
}

// No initial position or altitude, so the first record must supply a position.
ProcedureBuildOptions plain(ProcedureKind kind = ProcedureKind::Iap) {
  ProcedureBuildOptions o;
  o.procedureKind = kind;
  return o;
}

// Prefixes IF kA, TF kB, so the records in rest start at kB with a known track of 000.
std::vector<ArincRecord> northAtB(std::vector<ArincRecord> rest) {
  std::vector<ArincRecord> records{Rec("IF").fix(kA), Rec("TF").fix(kB)};
  records.insert(records.end(), rest.begin(), rest.end());
  return records;
}

// Fails the test on any build error or non-finite point, but still returns the result so callers
// can check further.
BuildResult build(const std::vector<ArincRecord>& records, const ProcedureBuildOptions& options) {
  BuildResult result = buildProcedure(records, options);
  EXPECT_FALSE(result.error) << *result.error;
  for (const LegTrajectory& leg : result.legs) {
    for (const GeoPoint& p : leg.points) {
      EXPECT_TRUE(std::isfinite(p.lat) && std::isfinite(p.lon)) << leg.terminationCode;
    }
  }
  return result;
}

void expectNear(const GeoPoint& actual, const GeoPoint& expected, double toleranceNm, const std::string& what) {
  EXPECT_LE(nm(actual, expected), toleranceNm) << what << ": at " << actual.lat << "," << actual.lon << ", expected "
                                               << expected.lat << "," << expected.lon;
}

// Checks that points [from, to) lie at radius from centre. The ASSERT fails the case when to
// exceeds the point count, rather than indexing past the end.
void expectOnCircle(const std::vector<GeoPoint>& pts, std::size_t from, std::size_t to, const GeoPoint& centre,
                    double radius, double tolerance) {
  ASSERT_LE(to, pts.size());
  for (std::size_t i = from; i < to; ++i) {
    EXPECT_NEAR(nm(pts[i], centre), radius, tolerance) << "point " << i;
  }
}

// Optional members are checked only when set. extra runs last and receives all legs, so it can
// also inspect legs before the checked one.
struct TerminatorCase {
  std::string name;
  std::vector<ArincRecord> records;
  ProcedureBuildOptions options;
  std::string code;                  // terminationCode of the checked leg (the last one)
  std::optional<GeoPoint> start;     // its first point
  std::optional<GeoPoint> end;       // its end point
  std::optional<double> lengthNm;    // its drawn length
  int side = 0;                      // +1 turns right, -1 left
  double tolerance = 0.01;           // NM
  std::function<void(const std::vector<LegTrajectory>&)> extra;
};

const GeoPoint kI = move(kB, 0, 5);  // intercept point of the CI case
// A point 3 NM east of kB, used as the centre for the RF, AF and CI-to-RF cases.
const GeoPoint kArcCentre = move(kB, 90, 3);

std::vector<TerminatorCase> terminatorCases() {
  std::vector<TerminatorCase> cases;
  // A 1000 ft climb at 318 ft/NM is 3.1447 NM along 170. The course equals the runway heading, so
  // there is no turn and the leg has two points.
  cases.push_back({"VA on the runway heading climbs 1000 ft at 318 ft/NM",
                   {Rec("VA").course(170).alt(1500)}, sid(500), "VA", kThreshold, move(kThreshold, 170, 1000.0 / 318),
                   1000.0 / 318, 0, 0.002,
                   [](const std::vector<LegTrajectory>& legs) {
                     EXPECT_EQ(legs[0].points.size(), 2u);
                     EXPECT_NEAR(1000.0 / 318, 3.1447, 1e-4);
                     EXPECT_EQ(legs[0].endPoint.altitude, 1500);
                   }});
  // 800 - 500 = 300 ft needs only 0.94 NM, under the 2 NM floor, so the leg is drawn 2 NM long.
  cases.push_back({"VA of 300 ft is held to 2 NM", {Rec("VA").course(170).alt(800)}, sid(500), "VA", kThreshold,
                   move(kThreshold, 170, 2.0), 2.0});
  // The climb from 0 to 3000 ft takes 9.43 NM. The first 2.2 NM are flown on runway heading 170,
  // then the leg turns right to 200 for the remaining 7.23 NM.
  cases.push_back({"VA 30 degrees off the runway turns 2.2 NM out",
                   {Rec("VA").course(200).alt(3000)}, sid(0), "VA", kThreshold,
                   move(move(kThreshold, 170, 2.2), 200, 3000.0 / 318 - 2.2), 3000.0 / 318, 1, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     ASSERT_EQ(legs[0].points.size(), 3u);
                     expectNear(legs[0].points[1], move(kThreshold, 170, 2.2), 0.002, "turn point");
                   }});
  // Magnetic 80 plus magVar 10 gives a true 090, and with no altitude the leg is 10 NM.
  cases.push_back({"CA without altitude flies 10 NM on magnetic course plus variation",
                   {Rec("CA").course(80)}, [] { auto o = plain(ProcedureKind::Star); o.initialPos = kThreshold; o.magVar = 10; return o; }(),
                   "CA", kThreshold, move(kThreshold, 90, 10), 10.0});
  // plain() gives no initial position, so the FA starts at its own fix.
  cases.push_back({"FA without a previous position starts at its fix",
                   {Rec("FA").fix(kA).course(90).alt(3000)}, plain(), "FA", kA, move(kA, 90, 3000.0 / 318),
                   3000.0 / 318});
  cases.push_back({"FC flies its distance from the previous position",
                   northAtB({Rec("FC").fix(kB).course(45).dist(6)}), plain(), "FC", kB, move(kB, 45, 6), 6.0});
  cases.push_back({"VM and FM fly 10 NM", northAtB({Rec("VM").course(120)}), plain(), "VM", kB, move(kB, 120, 10),
                   10.0});
  // The fix is 0.05 NM north, under 0.1 NM, so the leg stays exactly on kThreshold with zero
  // length; hence the 1e-9 tolerance.
  cases.push_back({"IF within 0.1 NM of the previous position keeps that position",
                   {Rec("IF").fix(move(kThreshold, 0, 0.05))}, sid(), "IF", kThreshold, kThreshold, 0.0, 0, 1e-9});
  cases.push_back({"TF follows the great circle to its fix", northAtB({Rec("TF").fix(move(kB, 3, 23))}), plain(),
                   "TF", kB, move(kB, 3, 23), 23.0, 0, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     const auto& pts = legs.back().points;
                     // Points are at most 5 NM apart, and each lies on the great circle: its
                     // distances to both ends sum to 23 NM within 1e-6.
                     for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_LE(nm(pts[i - 1], pts[i]), 5.0 + 1e-9);
                     for (const GeoPoint& p : pts) EXPECT_NEAR(nm(kB, p) + nm(p, move(kB, 3, 23)), 23.0, 1e-6);
                   }});
  cases.push_back({"DF turns on a 1.5 NM circle toward its fix",
                   northAtB({Rec("DF").fix(move(kB, 90, 8))}), plain(), "DF", kB, move(kB, 90, 8), std::nullopt, 1,
                   0.01, [](const std::vector<LegTrajectory>& legs) {
                     // Track 000 with the fix due east means a right turn centred 1.5 NM east of
                     // kB, and the first ten points lie on that circle.
                     expectOnCircle(legs.back().points, 0, 10, move(kB, 90, 1.5), 1.5, 0.005);
                   }});
  // The fix is right of track, but turn L forces a left turn, so the net turn must be negative.
  cases.push_back({"DF with turn L turns left to a fix on the right",
                   northAtB({Rec("DF").fix(move(kB, 60, 8)).turn("L")}), plain(), "DF", kB, move(kB, 60, 8),
                   std::nullopt, -1});
  cases.push_back({"DF behind with an explicit side turns 180 degrees on half the offset",
                   northAtB({Rec("DF").fix(move(move(kB, 90, 4), 180, 10)).turn("R")}), plain(), "DF", kB,
                   move(move(kB, 90, 4), 180, 10), std::nullopt, 1, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     const GeoPoint fix = move(move(kB, 90, 4), 180, 10);
                     // lateral is the fix's offset east of kB, distance times sin(azimuth).
                     // Turning 180 degrees back south fits a circle of diameter lateral, centred
                     // lateral/2 east of kB.
                     const double lateral = nm(kB, fix) * std::sin(azimuth(kB, fix) * std::numbers::pi / 180);
                     expectOnCircle(legs.back().points, 0, 73, move(kB, 90, lateral / 2), lateral / 2, 0.002);
                   }});
  // Course 002 is 2 degrees off the 000 track, under 5, so the leg is drawn as TF without
  // smoothing.
  cases.push_back({"CF within 5 degrees of the track is flown as TF",
                   northAtB({Rec("CF").fix(move(kB, 2, 10)).course(2)}), plain(), "CF", kB, move(kB, 2, 10), 10.0,
                   0, 0.01, [](const std::vector<LegTrajectory>& legs) {
                     EXPECT_EQ(legs.back().allowSmoothing, false);
                   }});
  cases.push_back({"CF intercept form joins the course before its fix",
                   northAtB({Rec("CF").fix(move(move(kB, 0, 6), 45, 5)).course(45)}), plain(), "CF", kB,
                   move(move(kB, 0, 6), 45, 5), std::nullopt, 1, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     const auto& leg = legs.back();
                     EXPECT_EQ(leg.allowSmoothing, true);
                     // The fix is 5 NM along 045 from a point 6 NM north, so cutting the corner
                     // makes the path shorter than 6 + 5 = 11 NM but longer than 10.5.
                     EXPECT_LT(pathLength(leg.points), 11.0);
                     EXPECT_GT(pathLength(leg.points), 10.5);
                     const auto n = leg.points.size();
                     // The last segment must already lie on the 045 course, within 0.1 degree.
                     EXPECT_NEAR(angleDiff(azimuth(leg.points[n - 2], leg.points[n - 1]), 45), 0, 0.1);
                   }});
  cases.push_back({"CF with a turn side rides a circle tangent to track and course",
                   northAtB({Rec("CF").fix(move(move(kB, 90, 4), 180, 3)).course(180).turn("R")}), plain(), "CF",
                   kB, move(move(kB, 90, 4), 180, 3), std::nullopt, 1, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     // Track 000 and course 180 run parallel 4 NM apart, so the tangent circle has
                     // radius 2, centred 2 NM east of kB.
                     expectOnCircle(legs.back().points, 0, 60, move(kB, 90, 2), 2.0, 0.01);
                   }});
  cases.push_back({"CF with a circle too small falls back to a curve",
                   northAtB({Rec("CF").fix(move(move(kB, 90, 0.4), 180, 3)).course(180).turn("R")}), plain(), "CF",
                   kB, move(move(kB, 90, 0.4), 180, 3), std::nullopt, 1, 1e-9,
                   [](const std::vector<LegTrajectory>& legs) {
                     // A 0.4 NM offset would need a 0.2 NM circle, which is too small, so the
                     // fallback curve is drawn instead.
                     EXPECT_EQ(legs.back().points.size(), 91u);  // 180 degrees of turn: 90 steps
                   }});
  cases.push_back({"CF without fix coordinates flies 20 NM", northAtB({Rec("CF").course(90)}), plain(), "CF", kB,
                   move(kB, 90, 20), 20.0});
  cases.push_back({"RF turns clockwise around its centre",
                   {Rec("IF").fix(move(kArcCentre, 270, 3)), Rec("RF").fix(move(kArcCentre, 0, 3)).centre(kArcCentre).radius(3)},
                   plain(), "RF", move(kArcCentre, 270, 3), move(kArcCentre, 0, 3), 3 * std::numbers::pi / 2, 1, 0.005,
                   [](const std::vector<LegTrajectory>& legs) {
                     expectOnCircle(legs.back().points, 0, legs.back().points.size(), kArcCentre, 3, 1e-6);
                   }});
  cases.push_back({"RF with turn L goes the long way round",
                   {Rec("IF").fix(move(kArcCentre, 270, 3)),
                    Rec("RF").fix(move(kArcCentre, 0, 3)).centre(kArcCentre).radius(3).turn("L")},
                   plain(), "RF", move(kArcCentre, 270, 3), move(kArcCentre, 0, 3), 3 * 1.5 * std::numbers::pi, -1,
                   0.01});
  cases.push_back({"AF arcs at rho around the recommended navaid",
                   {Rec("IF").fix(move(kArcCentre, 200, 7)),
                    Rec("AF").fix(move(kArcCentre, 250, 7)).navaid(kArcCentre).rho(7)},
                   plain(), "AF", move(kArcCentre, 200, 7), move(kArcCentre, 250, 7), 7 * 50 * std::numbers::pi / 180,
                   1, 0.01});
  cases.push_back({"CD ends at its DME distance", northAtB({Rec("CD").course(0).navaid(move(kB, 90, 3)).dist(5)}),
                   plain(), "CD", kB, std::nullopt, std::nullopt, 0, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     // With the navaid 3 NM east and the leg flown north, 5 NM DME is reached
                     // sqrt(5^2 - 3^2) = 4 NM north of kB.
                     EXPECT_NEAR(nm(legs.back().endPoint, move(kB, 90, 3)), 5.0, 0.005);
                     EXPECT_NEAR(nm(kB, legs.back().endPoint), 4.0, 0.01);
                   }});
  // Without a navaid, the dist 7 is flown from the fix on 030.
  cases.push_back({"FD without a navaid flies its distance", northAtB({Rec("FD").fix(kB).course(30).dist(7)}),
                   plain(), "FD", kB, move(kB, 30, 7), 7.0});
  cases.push_back({"VD with no distance flies 20 NM", northAtB({Rec("VD").course(30)}), plain(), "VD", kB,
                   move(kB, 30, 20), 20.0});
  cases.push_back({"CR ends on the navaid's radial",
                   northAtB({Rec("CR").course(0).navaid(move(kB, 90, 10)).theta(300)}), plain(), "CR", kB,
                   std::nullopt, std::nullopt, 0, 0.01, [](const std::vector<LegTrajectory>& legs) {
                     const GeoPoint end = legs.back().endPoint;
                     // The end lies both on the navaid's 300 radial and on the 000 track from kB.
                     EXPECT_NEAR(angleDiff(azimuth(move(kB, 90, 10), end), 300), 0, 0.05);
                     EXPECT_NEAR(angleDiff(azimuth(kB, end), 0), 0, 0.05);
                   }});
  // Flying north never meets the 090 radial of a navaid that lies due east, so the leg falls back
  // to 20 NM.
  cases.push_back({"VR without a crossing flies 20 NM",
                   northAtB({Rec("VR").course(0).navaid(move(kB, 90, 10)).theta(90)}), plain(), "VR", kB,
                   move(kB, 0, 20), 20.0});
  cases.push_back({"CI onto a CF at 90 degrees turns 1 NM before the intercept",
                   northAtB({Rec("CI").course(0), Rec("CF").fix(move(kI, 90, 10)).course(arrival(kI, 90, 10))}),
                   plain(), "CF",
                   move(kI, 90, 1), move(kI, 90, 10), std::nullopt, 0, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     const LegTrajectory& ci = legs[legs.size() - 2];
                     EXPECT_EQ(ci.terminationCode, "CI_NO_SMOOTH");
                     expectNear(ci.endPoint, move(kI, 90, 1), 0.005, "CI end");
                     // The CI flying north turns right onto 090 on a 1 NM circle centred 1 NM
                     // south and 1 NM east of kI, ending 1 NM east of kI.
                     const GeoPoint centre = move(move(kI, 180, 1), 90, 1);
                     const std::size_t n = ci.points.size();
                     expectOnCircle(ci.points, n - 37, n, centre, 1.0, 0.005);
                   }});
  cases.push_back({"VI followed by TF turns directly to the fix",
                   northAtB({Rec("VI").course(0), Rec("TF").fix(move(kB, 90, 10))}), plain(), "TF", std::nullopt,
                   move(kB, 90, 10), std::nullopt, 0, 0.01, [](const std::vector<LegTrajectory>& legs) {
                     const LegTrajectory& vi = legs[legs.size() - 2];
                     // The VI does not intercept; it ends at the TF fix itself after turning more
                     // than 45 degrees.
                     EXPECT_EQ(vi.terminationCode, "VI_FALLBACK_DIRECT_NO_SMOOTH");
                     expectNear(vi.endPoint, move(kB, 90, 10), 1e-6, "VI end");
                     EXPECT_GT(netTurn(vi.points), 45);
                   }});
  // With no following leg to intercept, the CI flies 20 NM.
  cases.push_back({"CI as the last record flies 20 NM", northAtB({Rec("CI").course(20)}), plain(), "CI", kB,
                   move(kB, 20, 20), 20.0});
  cases.push_back({"CI meets the circle of a following RF",
                   northAtB({Rec("CI").course(0), Rec("RF").fix(move(kArcCentre, 0, 4)).centre(kArcCentre).radius(4)}),
                   plain(), "RF", std::nullopt, move(kArcCentre, 0, 4), std::nullopt, 0, 0.01,
                   [](const std::vector<LegTrajectory>& legs) {
                     const LegTrajectory& ci = legs[legs.size() - 2];
                     EXPECT_EQ(ci.terminationCode, "CI");
                     // The CI ends where its northbound course meets the RF's 4 NM circle around
                     // kArcCentre.
                     EXPECT_NEAR(nm(ci.endPoint, kArcCentre), 4.0, 0.005);
                   }});
  cases.push_back({"HM timed hold: 3.5 NM legs, 1.5 NM turns",
                   {Rec("IF").fix(kB), Rec("HM").fix(kB).course(0).minutes(1).turn("R")}, plain(), "HM_NO_SMOOTH", kB,
                   kB, 7 + 3 * std::numbers::pi, 1, 0.02, [](const std::vector<LegTrajectory>& legs) {
                     double east = 0;
                     for (const GeoPoint& p : legs.back().points) {
                       // The east offset of each point is distance times sin(azimuth). Right turns
                       // put the outbound leg 2 * 1.5 = 3 NM east of the inbound course.
                       east = std::max(east, nm(kB, p) * std::sin(azimuth(kB, p) * std::numbers::pi / 180));
                     }
                     EXPECT_NEAR(east, 3.0, 0.01);
                   }});
  cases.push_back({"HA without a distance uses 4 NM legs",
                   {Rec("IF").fix(kB), Rec("HA").fix(kB).course(90).turn("L")}, plain(), "HA_NO_SMOOTH", kB, kB,
                   8 + 3 * std::numbers::pi, -1, 0.02});
  cases.push_back({"PI goes out and comes back to its fix on the inbound course",
                   {Rec("IF").fix(move(kB, 180, 10)), Rec("TF").fix(kB), Rec("PI").fix(kB).course(0)}, plain(), "PI",
                   kB, kB, std::nullopt, 0, 1e-9, [](const std::vector<LegTrajectory>& legs) {
                     const auto& pts = legs.back().points;
                     const std::size_t n = pts.size();
                     // The return must end on the inbound 000 course within 0.5 degree, after an
                     // excursion between 5 and 9 NM from kB.
                     EXPECT_NEAR(angleDiff(azimuth(pts[n - 2], pts[n - 1]), 0), 0, 0.5);
                     double farthest = 0;
                     for (const GeoPoint& p : pts) farthest = std::max(farthest, nm(kB, p));
                     EXPECT_GT(farthest, 5.0);
                     EXPECT_LT(farthest, 9.0);
                   }});
  return cases;
}

TEST(Trajectory, EachTerminatorAgainstTheSphere) {
  for (const TerminatorCase& c : terminatorCases()) {
    SCOPED_TRACE(c.name);
    const BuildResult result = build(c.records, c.options);
    ASSERT_FALSE(result.legs.empty());
    const LegTrajectory& leg = result.legs.back();
    EXPECT_EQ(leg.terminationCode, c.code);
    if (c.start) expectNear(leg.points.front(), *c.start, c.tolerance, "start");
    if (c.end) {
      expectNear(leg.endPoint, *c.end, c.tolerance, "end point");
      expectNear(leg.points.back(), *c.end, c.tolerance, "last point");
    }
    if (c.lengthNm) {
      // Length is allowed twice the position tolerance, since the errors at both ends add up.
      EXPECT_NEAR(pathLength(leg.points), *c.lengthNm, c.tolerance * 2);
    }
    if (c.side != 0) {
      // A side is confirmed only when the net turn exceeds 10 degrees in that direction.
      EXPECT_GT(c.side * netTurn(leg.points), 10) << "net turn " << netTurn(leg.points);
    }
    if (c.extra) c.extra(result.legs);
  }
}

TEST(Trajectory, FlyByTurnsBetweenTrackLegs) {
  struct Case {
    std::string name;
    double turn, firstLength, secondLength;
    std::string description;
    std::optional<double> radius;  // none: the corner stays sharp
  };
  // The expected radius is 1.5 NM for long legs and 0.8 NM with a 2 NM leg. A fly-over
  // description, a 3 degree turn and a 178 degree turn each keep the corner sharp.
  const std::vector<Case> cases{
      {"90 degrees between long legs", 90, 10, 10, "", 1.5},
      {"exactly 3.75 NM still allows 1.5 NM", 90, 3.75, 10, "", 1.5},
      {"a 2 NM leg shrinks the radius", 90, 10, 2, "", 0.8},
      {"a fly-over fix keeps the corner", 90, 10, 10, "EY F", std::nullopt},
      {"3 degrees is not a turn", 3, 10, 10, "", std::nullopt},
      {"178 degrees is a reversal", 178, 10, 10, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The inbound leg runs north into the corner kA, and the outbound leaves it on the case's turn
    // bearing.
    const GeoPoint start = move(kA, 180, c.firstLength);
    const GeoPoint corner = kA;
    const GeoPoint end = move(corner, c.turn, c.secondLength);
    const BuildResult result =
        build({Rec("IF").fix(start), Rec("TF").fix(corner).desc(c.description), Rec("TF").fix(end)}, plain());
    ASSERT_EQ(result.legs.size(), 3u);
    const LegTrajectory &in = result.legs[1], &out = result.legs[2];
    bool cornerKept = false;
    // A sharp corner shows up as a point exactly at kA.
    for (const GeoPoint& p : in.points) cornerKept = cornerKept || nm(p, corner) < 1e-9;
    if (!c.radius) {
      EXPECT_TRUE(cornerKept);
      continue;
    }
    EXPECT_FALSE(cornerKept);
    const double r = *c.radius;
    // d = r tan(turn/2): for 90 degrees and 1.5 NM, d = 1.5, so the arc runs from 1.5 NM before kA
    // to 1.5 NM after it.
    const double d = r * std::tan(c.turn / 2 * std::numbers::pi / 180);
    const GeoPoint t1 = move(corner, 180, d), t2 = move(corner, c.turn, d);
    // The inbound track is 000 and the turns are to the right, so the centre lies r east of the
    // first tangent point.
    const GeoPoint centre = move(t1, 90, r);
    double nearestT1 = 1e9;
    for (const GeoPoint& p : in.points) nearestT1 = std::min(nearestT1, nm(p, t1));
    EXPECT_LT(nearestT1, 0.002) << "tangent point before";
    expectNear(in.points.back(), t2, 0.002, "tangent point after");
    // The arc is drawn at the end of the inbound leg, and the outbound leg starts exactly where it
    // stops.
    expectNear(out.points.front(), t2, 1e-9, "next leg start");
    double closest = 1e9;
    for (const GeoPoint& p : in.points) {
      const double fromCorner = nm(p, corner);
      closest = std::min(closest, fromCorner);
      // Only points near the corner are on the arc; the 0.02 NM margin covers the point at the
      // tangent itself.
      if (fromCorner < d + 0.02) {
        EXPECT_NEAR(nm(p, centre), r, 0.003);
      }
    }
    // The arc passes r / cos(turn / 2) - r from the corner.
    EXPECT_NEAR(closest, r / std::cos(c.turn / 2 * std::numbers::pi / 180) - r, 0.002);
    if (c.turn == 90 && r == 1.5) {
      // For 90 degrees, 1.5 / cos 45 - 1.5 = 2.121 - 1.5 = 0.621 NM.
      EXPECT_NEAR(closest, 0.621, 0.002);
    }
  }
}

TEST(Trajectory, ErrorsEndOneBuildOnly) {
  // In order: an RF with no earlier fix, a VI with nothing before it, an HF with no fix of its
  // own, and a VM with no position or reference at all.
  const std::vector<std::pair<std::vector<ArincRecord>, std::string>> cases{
      {{Rec("RF").fix(kB).centre(kArcCentre)}, "RF/AF 航段缺少前序定位点"},
      {{Rec("VI").course(10)}, "拦截航段缺少前序点"},
      {{Rec("IF").fix(kA), Rec("HF").course(0)}, "Hold 缺少基准点"},
      {{Rec("VM").course(10)}, "矢量航段彻底缺少前序点且无参考坐标"},
  };
  for (const auto& [records, message] : cases) {
    const BuildResult failed = buildProcedure(records, plain());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(*failed.error, message);
    EXPECT_TRUE(failed.legs.empty());
    // A good build right after each failure must still produce its three legs, so a failure leaves
    // nothing behind for the next build.
    const BuildResult good = buildProcedure(northAtB({Rec("TF").fix(kI)}), plain());
    EXPECT_FALSE(good.error);
    EXPECT_EQ(good.legs.size(), 3u);
  }
}

TEST(Trajectory, TransitionsSegmentsAndMissedApproach) {
  // Only the common legs and the selected transition are flown.
  ProcedureBuildOptions selected = plain();
  // " abc " must select transition ABC, so surrounding spaces and letter case are ignored.
  selected.selectedTransitionIdentifiers = {" abc "};
  const BuildResult filtered = build({Rec("IF").fix(kA), Rec("TF").fix(kB).transition("ALL"),
                                      Rec("TF").fix(kI).transition("ABC"), Rec("TF").fix(kArcCentre).transition("XYZ"),
                                      Rec("TF").fix(move(kI, 0, 5)).transition("none")},
                                     selected);
  std::vector<GeoPoint> ends;
  for (const LegTrajectory& leg : filtered.legs) ends.push_back(leg.endPoint);
  // Of the five records only the XYZ one is dropped, leaving four legs, with the ABC fix third and
  // the following record fourth.
  ASSERT_EQ(ends.size(), 4u);
  expectNear(ends[2], kI, 1e-9, "ABC leg");
  expectNear(ends[3], move(kI, 0, 5), 1e-9, "blank-transition leg after ABC");

  // The leg carrying M is solid, the ones after it dashed, until a new procedure.
  ProcedureBuildOptions approach = plain();
  approach.initialPos = kThreshold;
  approach.initialAltitude = 400;
  // The M in the second TF's description leaves that leg solid and dashes the CA and TF after it;
  // the OTHER procedure ends the dashing.
  const BuildResult missed = build({Rec("IF").fix(kA), Rec("TF").fix(kB).desc("E  M"), Rec("CA").course(0).alt(2000),
                                    Rec("TF").fix(kI), Rec("TF").fix(move(kB, 90, 5)).proc("OTHER")},
                                   approach);
  ASSERT_EQ(missed.legs.size(), 5u);
  const std::vector<bool> dashed{false, false, true, true, false};
  for (std::size_t i = 0; i < dashed.size(); ++i) EXPECT_EQ(missed.legs[i].isDashed, dashed[i]) << "leg " << i;
  // The missed-approach CA climbs from the initial 400 ft to 2000: 1600 / 318, about 5.03 NM.
  EXPECT_NEAR(pathLength(missed.legs[2].points), 1600.0 / 318, 0.01);
  // The new procedure starts over from the initial position and altitude.
  expectNear(missed.legs[4].points.front(), kThreshold, 1e-9, "segment restart");
  EXPECT_EQ(missed.legs[4].points.front().altitude, 400);
}

TEST(Trajectory, TrackAndPositionCarryOverOddLegs) {
  // A one-point leg keeps the track of the leg before it, so the DF still turns.
  const BuildResult onePoint =
      build(northAtB({Rec("IF").fix(kB), Rec("DF").fix(move(kB, 90, 8))}), plain());
  ASSERT_EQ(onePoint.legs.size(), 4u);
  EXPECT_GT(netTurn(onePoint.legs[3].points), 45);

  // A code outside the list moves the position to its fix without drawing.
  const BuildResult unknown = build({Rec("IF").fix(kA), Rec("XX").fix(kB), Rec("TF").fix(kI)}, plain());
  ASSERT_EQ(unknown.legs.size(), 2u);
  expectNear(unknown.legs[1].points.front(), kB, 1e-9, "TF after an unknown code");
}

TEST(Trajectory, CrossingsAcrossTheAntimeridian) {
  const GeoPoint west{10.0, 179.9, std::nullopt};
  // 12 NM east of 179.9 E crosses 180, so the navaid's longitude wraps to a negative value.
  const GeoPoint navaid = move(west, 90, 12);  // east of 180
  ASSERT_LT(navaid.lon, 0);
  const BuildResult result = build(
      {Rec("IF").fix(move(west, 270, 3)), Rec("TF").fix(west), Rec("CD").course(90).navaid(navaid).dist(5)}, plain());
  ASSERT_EQ(result.legs.size(), 3u);
  EXPECT_EQ(result.legs[2].terminationCode, "CD");
  EXPECT_NEAR(nm(result.legs[2].endPoint, navaid), 5.0, 0.01);
  // Flying 090 toward the navaid stops 5 NM short of it: 12 - 5 = 7 NM from west.
  EXPECT_NEAR(nm(west, result.legs[2].endPoint), 7.0, 0.01);
}

}  // namespace
}  // namespace vireo::trajectory::test
