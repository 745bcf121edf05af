// Procedure trajectories: ARINC 424 leg records in, flown polylines out.
// Pure computation on a 6371 km sphere; nothing outlives a call.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vireo::trajectory {

struct GeoPoint {
  double lat = 0;
  double lon = 0;
  std::optional<double> altitude;  // feet
};

// One leg record. Absent values are nullopt or empty text; a latitude or
// longitude of 0 counts as missing.
struct ArincRecord {
  std::optional<double> seqno;
  std::string routeType;
  std::string procedureIdentifier;
  std::string transitionIdentifier;
  std::string waypointIcaoCode;
  std::string waypointIdentifier;
  std::optional<double> waypointLatitude;
  std::optional<double> waypointLongitude;
  std::string waypointDescriptionCode;
  std::string turnDirection;
  std::optional<double> rnp;
  std::string pathTermination;
  std::string recommandedNavaid;
  std::optional<double> recommandedNavaidLatitude;
  std::optional<double> recommandedNavaidLongitude;
  std::optional<double> arcRadius;  // NM
  std::optional<double> theta;      // degrees
  std::optional<double> rho;        // NM
  std::optional<double> magneticCourse;
  std::optional<double> routeDistanceHoldingDistanceTime;  // NM, or minutes when distanceTime is T
  std::string distanceTime;
  std::string altitudeDescription;
  std::optional<double> altitude1;  // feet
  std::optional<double> altitude2;
  std::optional<double> transitionAltitude;
  std::string speedLimitDescription;
  std::optional<double> speedLimit;
  std::optional<double> verticalAngle;
  std::string centerWaypoint;
  std::optional<double> centerWaypointLatitude;
  std::optional<double> centerWaypointLongitude;
  std::string aircraftCategory;
};

enum class ProcedureKind { Sid, Star, Iap };

struct ProcedureBuildOptions {
  ProcedureKind procedureKind = ProcedureKind::Sid;
  std::vector<std::string> selectedTransitionIdentifiers;
  std::optional<GeoPoint> initialPos;
  std::optional<double> initialAltitude;  // feet; 0 when absent
  double magVar = 0;                      // degrees east, added to magnetic courses
  std::optional<double> runwayTrueHeading;
};

struct LegTrajectory {
  std::vector<GeoPoint> points;
  GeoPoint endPoint;
  bool isDashed = false;
  std::string terminationCode;
  std::optional<bool> allowSmoothing;
};

// Either the legs or the message of the error that ended the build.
struct BuildResult {
  std::vector<LegTrajectory> legs;
  std::optional<std::string> error;
};

BuildResult buildProcedure(const std::vector<ArincRecord>& records, const ProcedureBuildOptions& options);

// The error texts a build can end with.
inline constexpr const char* kErrorArcWithoutStart = "RF/AF 航段缺少前序定位点";
inline constexpr const char* kErrorInterceptWithoutStart = "拦截航段缺少前序点";
inline constexpr const char* kErrorHoldWithoutFix = "Hold 缺少基准点";
inline constexpr const char* kErrorCourseWithoutStart = "矢量航段彻底缺少前序点且无参考坐标";

}  // namespace vireo::trajectory
