#pragma once
// What the charts of one airport show, read from the navigation database: the airport, its
// runways paired end to end, frequencies, nearby navaids and its terminal procedures with the
// paths the trajectory module flies for them.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
#include <vireo/trajectory/trajectory.hpp>

#include "db.hpp"
#include "procedures/procedure_service.hpp"

namespace vireo::charts {

struct RunwayEnd {
  std::string designator;  // "16L"
  double lat = 0, lon = 0;  // threshold
  std::optional<double> trueBearing, magneticBearing, lengthFt, widthFt, elevationFt;
  std::string localizer;
};

// A runway strip: one end with a threshold, and the opposite end when the data has it. When
// it has not, `farLat`/`farLon` come from the first end's bearing and length.
struct Runway {
  RunwayEnd first;
  std::optional<RunwayEnd> second;
  double farLat = 0, farLon = 0;
  double lengthFt = 0, widthFt = 0;
};

struct Frequency {
  std::string type, callsign;
  double mhz = 0;
  std::string units;
};

struct Navaid {
  enum class Kind { Vor, Ndb } kind = Kind::Vor;
  std::string ident, name, navaidClass;
  double lat = 0, lon = 0;
  std::optional<double> frequency;
};

// One flown variant of a procedure: for one runway, and one enroute transition or none.
struct ProcedureRoute {
  std::string runway;      // "RW16L"
  std::string transition;  // "" for the procedure's own route
  std::vector<nlohmann::json> legs;
  std::vector<trajectory::LegTrajectory> flown;  // empty when the build failed
};

struct Procedure {
  std::string kind;  // SID, STAR, APP
  std::string ident;
  std::vector<std::string> runways;  // "RW16L", in the airport's runway order
  std::vector<ProcedureRoute> routes;
};

struct AirportData {
  std::string icao, iata, name, municipality, country;
  double lat = 0, lon = 0;
  std::optional<double> elevationFt, transitionAltitude, transitionLevel, speedLimit, speedLimitAltitude;
  std::vector<Runway> runways;
  std::vector<std::string> runwaysWithoutPosition;  // designators the data places nowhere
  std::vector<Frequency> frequencies;
  std::vector<Navaid> navaids;  // within about 60 NM
  std::vector<Procedure> procedures;
  std::string dataStamp;  // when the navigation data were imported
  double magneticDeclination = 0;  // degrees east at the airport

  const Procedure* procedure(const std::string& kind, const std::string& ident) const;
  const RunwayEnd* runwayEnd(const std::string& key) const;  // "RW16L" or "16L"
};

// "RW16L", "16L" -> "16L"; empty when it is not a runway designator.
std::string runwayDesignator(const std::string& key);
// The opposite end's designator: 16L -> 34R, 9 -> 27, 36 -> 18.
std::string reciprocalDesignator(const std::string& designator);

// nullopt when the airport is unknown. `procedures` composes the legs per runway.
std::optional<AirportData> loadAirportData(service::Database& db, service::ProcedureService& procedures,
                                           const std::string& icao);

// The trajectory module's record of a served leg (snake-case fields).
trajectory::ArincRecord arincRecordOf(const nlohmann::json& leg);

}  // namespace vireo::charts
