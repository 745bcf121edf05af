#include "vireo/trajectory/json_codec.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "vireo/trajectory/trajectory.hpp"

namespace vireo::trajectory {

namespace {

using nlohmann::json;

struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Absent and null are the same; anything else must have the right type.
void readText(const json& object, const char* name, std::string& out, const std::string& where) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return;
  if (!it->is_string()) throw DecodeError(where + "member '" + name + "' must be a string");
  out = it->get<std::string>();
}

void readNumber(const json& object, const char* name, std::optional<double>& out, const std::string& where) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null()) return;
  if (!it->is_number()) throw DecodeError(where + "member '" + name + "' must be a number");
  out = it->get<double>();
}

void readCoordinate(const json& object, const char* name, std::optional<double>& out, const std::string& where,
                    double limit) {
  readNumber(object, name, out, where);
  if (out && std::abs(*out) > limit) {
    const std::string bound = limit == 90 ? "90" : "180";
    throw DecodeError(where + "member '" + name + "' must be between -" + bound + " and " + bound);
  }
}

void checkTextOrNumber(const json& object, const char* name, const std::string& where) {
  const auto it = object.find(name);
  if (it == object.end() || it->is_null() || it->is_string() || it->is_number()) return;
  throw DecodeError(where + "member '" + name + "' must be a string or a number");
}

ArincRecord readRecord(const json& item, std::size_t index) {
  const std::string where = "record " + std::to_string(index) + ": ";
  if (!item.is_object()) throw DecodeError(where + "must be an object");
  ArincRecord r;
  readNumber(item, "seqno", r.seqno, where);
  readText(item, "routeType", r.routeType, where);
  readText(item, "procedureIdentifier", r.procedureIdentifier, where);
  readText(item, "transitionIdentifier", r.transitionIdentifier, where);
  readText(item, "waypointIcaoCode", r.waypointIcaoCode, where);
  readText(item, "waypointIdentifier", r.waypointIdentifier, where);
  readCoordinate(item, "waypointLatitude", r.waypointLatitude, where, 90);
  readCoordinate(item, "waypointLongitude", r.waypointLongitude, where, 180);
  readText(item, "waypointDescriptionCode", r.waypointDescriptionCode, where);
  readText(item, "turnDirection", r.turnDirection, where);
  readNumber(item, "rnp", r.rnp, where);
  readText(item, "pathTermination", r.pathTermination, where);
  readText(item, "recommandedNavaid", r.recommandedNavaid, where);
  readCoordinate(item, "recommandedNavaidLatitude", r.recommandedNavaidLatitude, where, 90);
  readCoordinate(item, "recommandedNavaidLongitude", r.recommandedNavaidLongitude, where, 180);
  readNumber(item, "arcRadius", r.arcRadius, where);
  readNumber(item, "theta", r.theta, where);
  readNumber(item, "rho", r.rho, where);
  readNumber(item, "magneticCourse", r.magneticCourse, where);
  readNumber(item, "routeDistanceHoldingDistanceTime", r.routeDistanceHoldingDistanceTime, where);
  readText(item, "distanceTime", r.distanceTime, where);
  readText(item, "altitudeDescription", r.altitudeDescription, where);
  readNumber(item, "altitude1", r.altitude1, where);
  readNumber(item, "altitude2", r.altitude2, where);
  readNumber(item, "transitionAltitude", r.transitionAltitude, where);
  readText(item, "speedLimitDescription", r.speedLimitDescription, where);
  readNumber(item, "speedLimit", r.speedLimit, where);
  readNumber(item, "verticalAngle", r.verticalAngle, where);
  readText(item, "centerWaypoint", r.centerWaypoint, where);
  readCoordinate(item, "centerWaypointLatitude", r.centerWaypointLatitude, where, 90);
  readCoordinate(item, "centerWaypointLongitude", r.centerWaypointLongitude, where, 180);
  readText(item, "aircraftCategory", r.aircraftCategory, where);
  // Accepted and unused.
  std::string unused;
  readText(item, "areaCode", unused, where);
  readText(item, "airportIdentifier", unused, where);
  checkTextOrNumber(item, "id", where);
  checkTextOrNumber(item, "recommandedId", where);
  checkTextOrNumber(item, "centerId", where);
  return r;
}

std::vector<ArincRecord> readRecords(std::string_view text) {
  const json doc = json::parse(text);
  if (!doc.is_array()) throw DecodeError("records must be an array");
  std::vector<ArincRecord> records;
  records.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) records.push_back(readRecord(doc[i], i));
  return records;
}

ProcedureBuildOptions readOptions(std::string_view text) {
  const json doc = json::parse(text);
  if (!doc.is_object()) throw DecodeError("options must be an object");
  ProcedureBuildOptions o;
  const auto kind = doc.find("procedureKind");
  if (kind == doc.end() || kind->is_null()) throw DecodeError("missing member 'procedureKind'");
  if (!kind->is_string()) throw DecodeError("member 'procedureKind' must be a string");
  const std::string& k = kind->get_ref<const std::string&>();
  if (k == "SID") o.procedureKind = ProcedureKind::Sid;
  else if (k == "STAR") o.procedureKind = ProcedureKind::Star;
  else if (k == "IAP") o.procedureKind = ProcedureKind::Iap;
  else throw DecodeError("member 'procedureKind' must be SID, STAR or IAP, not '" + k + "'");

  const auto selected = doc.find("selectedTransitionIdentifiers");
  if (selected != doc.end() && !selected->is_null()) {
    if (!selected->is_array()) throw DecodeError("member 'selectedTransitionIdentifiers' must be an array of strings");
    for (const json& s : *selected) {
      if (!s.is_string()) throw DecodeError("member 'selectedTransitionIdentifiers' must be an array of strings");
      o.selectedTransitionIdentifiers.push_back(s.get<std::string>());
    }
  }
  const auto pos = doc.find("initialPos");
  if (pos != doc.end() && !pos->is_null()) {
    if (!pos->is_object()) throw DecodeError("member 'initialPos' must be an object");
    std::optional<double> lat, lon;
    readCoordinate(*pos, "lat", lat, "initialPos: ", 90);
    readCoordinate(*pos, "lon", lon, "initialPos: ", 180);
    if (!lat || !lon) throw DecodeError("initialPos: members 'lat' and 'lon' are required");
    o.initialPos = GeoPoint{*lat, *lon, std::nullopt};
  }
  readNumber(doc, "initialAltitude", o.initialAltitude, "");
  std::optional<double> magVar;
  readNumber(doc, "magVar", magVar, "");
  o.magVar = magVar.value_or(0);
  readNumber(doc, "runwayTrueHeading", o.runwayTrueHeading, "");
  return o;
}

// The answer is written straight into text: it is most of the work of a
// build, and a document tree of every point would cost more than the geometry.
class AnswerWriter {
 public:
  void number(double v) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) throw std::runtime_error("cannot write a number");
    out_.append(buffer, end);
  }
  void point(const GeoPoint& p, std::size_t leg) {
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon)) {
      throw std::runtime_error("leg " + std::to_string(leg) + " has a point that is not a number");
    }
    out_ += "{\"lat\":";
    number(p.lat);
    out_ += ",\"lon\":";
    number(p.lon);
    if (p.altitude && std::isfinite(*p.altitude)) {
      out_ += ",\"altitude\":";
      number(*p.altitude);
    }
    out_ += '}';
  }
  void legs(const std::vector<LegTrajectory>& legs) {
    std::size_t points = 0;
    for (const LegTrajectory& leg : legs) points += leg.points.size() + 1;
    out_.reserve(64 + points * 64);
    out_ += "{\"ok\":[";
    for (std::size_t i = 0; i < legs.size(); ++i) {
      const LegTrajectory& leg = legs[i];
      if (i > 0) out_ += ',';
      out_ += "{\"points\":[";
      for (std::size_t k = 0; k < leg.points.size(); ++k) {
        if (k > 0) out_ += ',';
        point(leg.points[k], i);
      }
      out_ += "],\"endPoint\":";
      point(leg.endPoint, i);
      out_ += ",\"isDashed\":";
      out_ += leg.isDashed ? "true" : "false";
      out_ += ",\"terminationCode\":";
      out_ += json(leg.terminationCode).dump(-1, ' ', false, json::error_handler_t::replace);
      if (leg.allowSmoothing) {
        out_ += ",\"allowSmoothing\":";
        out_ += *leg.allowSmoothing ? "true" : "false";
      }
      out_ += '}';
    }
    out_ += "]}";
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

std::string errorAnswer(const std::string& message) { return json{{"error", message}}.dump(); }

}  // namespace

std::string buildProcedureJson(std::string_view recordsJson, std::string_view optionsJson) {
  std::vector<ArincRecord> records;
  ProcedureBuildOptions options;
  try {
    records = readRecords(recordsJson);
  } catch (const std::exception& e) {
    return errorAnswer(std::string("Failed to deserialize records: ") + e.what());
  }
  try {
    options = readOptions(optionsJson);
  } catch (const std::exception& e) {
    return errorAnswer(std::string("Failed to deserialize options: ") + e.what());
  }
  BuildResult result = buildProcedure(records, options);
  if (result.error) return errorAnswer(*result.error);
  try {
    AnswerWriter writer;
    writer.legs(result.legs);
    return writer.take();
  } catch (const std::exception& e) {
    return errorAnswer(std::string("Failed to serialize result: ") + e.what());
  }
}

}  // namespace vireo::trajectory
