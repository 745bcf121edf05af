/*
 * Decodes the records JSON array and the options JSON object with rapidjson, validates each member
 * into ArincRecord and ProcedureBuildOptions, then runs buildProcedure. A failed check throws
 * DecodeError; decodeAndBuild catches it and turns it into the result's error text, prefixed by
 * which input failed. decodeAndBuild also rejects results with non-finite coordinates. The two
 * public functions share that result: one writes every point as JSON, the other writes a small
 * JSON header plus a flat array of doubles.
 */
#include "vireo/trajectory/json_codec.hpp"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <utility>

#include "vireo/trajectory/trajectory.hpp"

namespace vireo::trajectory {

namespace {

using rapidjson::Value;

// decodeAndBuild catches only this type; any other exception thrown while reading passes through
// to the caller.
struct DecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A read-only stream over the text: rapidjson's own streams need a
// NUL-terminated text or add a call per character.
class ViewStream {
 public:
  using Ch = char;
  // At the end of the text, Peek and Take yield '\0', which the parser reads as end of input.
  explicit ViewStream(std::string_view text) : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}
  Ch Peek() const { return at_ == end_ ? '\0' : *at_; }
  Ch Take() { return at_ == end_ ? '\0' : *at_++; }
  // Tell supplies the offset that parse puts into its error message.
  std::size_t Tell() const { return static_cast<std::size_t>(at_ - begin_); }
  // Never written to.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  const char* begin_;
  const char* at_;
  const char* end_;
};

// ORs every byte together, so the high bit stays clear only if every byte is below 0x80; empty
// text counts as ASCII.
bool isAscii(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Iterative parsing keeps deeply nested input off the (small) WebAssembly
// stack. Text that is all ASCII needs no UTF-8 check.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

// Leaves the parsed tree in doc for the caller. On failure it throws a message such as "parse
// error at offset 12: " followed by rapidjson's English description.
void parse(rapidjson::Document& doc, std::string_view text) {
  ViewStream stream(text);
  if (isAscii(text)) doc.ParseStream<kParseFlags>(stream);
  else doc.ParseStream<kParseFlags | rapidjson::kParseValidateEncodingFlag>(stream);
  if (doc.HasParseError()) {
    throw DecodeError("parse error at offset " + std::to_string(doc.GetErrorOffset()) + ": " +
                      rapidjson::GetParseError_En(doc.GetParseError()));
  }
}

// ---- Records: one pass over each object's members, dispatched by name.

enum class Kind : std::uint8_t { Text, Number, Latitude, Longitude, TextOrNumber };

// Entries with both member pointers null are only type-checked. Text kinds fill `text`, and
// numeric kinds fill `number`.
struct Field {
  std::string_view name;
  Kind kind;
  std::string ArincRecord::*text = nullptr;  // null: checked, not kept
  std::optional<double> ArincRecord::*number = nullptr;
};

// In the order errors are reported, whatever the order of the text.
const std::array kRecordFields{
    Field{"seqno", Kind::Number, nullptr, &ArincRecord::seqno},
    Field{"routeType", Kind::Text, &ArincRecord::routeType},
    Field{"procedureIdentifier", Kind::Text, &ArincRecord::procedureIdentifier},
    Field{"transitionIdentifier", Kind::Text, &ArincRecord::transitionIdentifier},
    Field{"waypointIcaoCode", Kind::Text, &ArincRecord::waypointIcaoCode},
    Field{"waypointIdentifier", Kind::Text, &ArincRecord::waypointIdentifier},
    Field{"waypointLatitude", Kind::Latitude, nullptr, &ArincRecord::waypointLatitude},
    Field{"waypointLongitude", Kind::Longitude, nullptr, &ArincRecord::waypointLongitude},
    Field{"waypointDescriptionCode", Kind::Text, &ArincRecord::waypointDescriptionCode},
    Field{"turnDirection", Kind::Text, &ArincRecord::turnDirection},
    Field{"rnp", Kind::Number, nullptr, &ArincRecord::rnp},
    Field{"pathTermination", Kind::Text, &ArincRecord::pathTermination},
    Field{"recommandedNavaid", Kind::Text, &ArincRecord::recommandedNavaid},
    Field{"recommandedNavaidLatitude", Kind::Latitude, nullptr, &ArincRecord::recommandedNavaidLatitude},
    Field{"recommandedNavaidLongitude", Kind::Longitude, nullptr, &ArincRecord::recommandedNavaidLongitude},
    Field{"arcRadius", Kind::Number, nullptr, &ArincRecord::arcRadius},
    Field{"theta", Kind::Number, nullptr, &ArincRecord::theta},
    Field{"rho", Kind::Number, nullptr, &ArincRecord::rho},
    Field{"magneticCourse", Kind::Number, nullptr, &ArincRecord::magneticCourse},
    Field{"routeDistanceHoldingDistanceTime", Kind::Number, nullptr, &ArincRecord::routeDistanceHoldingDistanceTime},
    Field{"distanceTime", Kind::Text, &ArincRecord::distanceTime},
    Field{"altitudeDescription", Kind::Text, &ArincRecord::altitudeDescription},
    Field{"altitude1", Kind::Number, nullptr, &ArincRecord::altitude1},
    Field{"altitude2", Kind::Number, nullptr, &ArincRecord::altitude2},
    Field{"transitionAltitude", Kind::Number, nullptr, &ArincRecord::transitionAltitude},
    Field{"speedLimitDescription", Kind::Text, &ArincRecord::speedLimitDescription},
    Field{"speedLimit", Kind::Number, nullptr, &ArincRecord::speedLimit},
    Field{"verticalAngle", Kind::Number, nullptr, &ArincRecord::verticalAngle},
    Field{"centerWaypoint", Kind::Text, &ArincRecord::centerWaypoint},
    Field{"centerWaypointLatitude", Kind::Latitude, nullptr, &ArincRecord::centerWaypointLatitude},
    Field{"centerWaypointLongitude", Kind::Longitude, nullptr, &ArincRecord::centerWaypointLongitude},
    Field{"aircraftCategory", Kind::Text, &ArincRecord::aircraftCategory},
    // Accepted and unused.
    Field{"areaCode", Kind::Text},
    Field{"airportIdentifier", Kind::Text},
    Field{"id", Kind::TextOrNumber},
    Field{"recommandedId", Kind::TextOrNumber},
    Field{"centerId", Kind::TextOrNumber},
};
// readRecord tracks type failures in a 64-bit mask with one bit per table position.
static_assert(kRecordFields.size() <= 64, "one bit per field");

// Index into kRecordFields, or -1 for a member the builder does not read.
int recordFieldIndex(std::string_view name) {
  // Built on the first call: a permutation of table indices sorted by name, so that lookups can
  // binary-search without reordering the table.
  static const auto byName = [] {
    std::array<std::uint8_t, kRecordFields.size()> order{};
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    std::sort(order.begin(), order.end(),
              [](std::uint8_t a, std::uint8_t b) { return kRecordFields[a].name < kRecordFields[b].name; });
    return order;
  }();
  const auto it = std::lower_bound(byName.begin(), byName.end(), name,
                                   [](std::uint8_t i, std::string_view n) { return kRecordFields[i].name < n; });
  // lower_bound returns the first name not less than the key, so equality must still be checked
  // before accepting it.
  return it != byName.end() && kRecordFields[*it].name == name ? *it : -1;
}

// Latitude, Longitude and Number all fall to the default.
const char* typeRule(Kind kind) {
  switch (kind) {
    case Kind::Text: return "must be a string";
    case Kind::TextOrNumber: return "must be a string or a number";
    default: return "must be a number";
  }
}

std::string recordPrefix(std::size_t index) { return "record " + std::to_string(index) + ": "; }

// Only reached for Latitude or Longitude, since outOfRange is false for every other kind.
std::string rangeRule(Kind kind) {
  return kind == Kind::Latitude ? "must be between -90 and 90" : "must be between -180 and 180";
}

// Absent values pass. The bounds are inclusive: 90 and -180 are accepted, 90.5 is not.
bool outOfRange(Kind kind, const std::optional<double>& value) {
  if (!value) return false;
  if (kind == Kind::Latitude) return std::abs(*value) > 90;
  if (kind == Kind::Longitude) return std::abs(*value) > 180;
  return false;
}

// Works in two passes. The first walks the object's members in text order, storing values and
// marking type failures. The second walks kRecordFields in table order, so that the reported error
// does not depend on member order. For example, with "theta":"x" before "seqno":"y", the seqno
// error is reported.
ArincRecord readRecord(const Value& item, std::size_t index) {
  if (!item.IsObject()) throw DecodeError(recordPrefix(index) + "must be an object");
  ArincRecord r;
  std::uint64_t wrongType = 0;
  for (auto m = item.MemberBegin(); m != item.MemberEnd(); ++m) {
    const int i = recordFieldIndex(std::string_view(m->name.GetString(), m->name.GetStringLength()));
    if (i < 0) continue;
    const Field& f = kRecordFields[static_cast<std::size_t>(i)];
    const Value& v = m->value;
    // A repeated member replaces the earlier one; null is the same as absent.
    const std::uint64_t bit = std::uint64_t{1} << i;
    // A later valid repeat erases an earlier bad one: {"rnp":"a","rnp":1} yields rnp = 1 with no
    // error.
    wrongType &= ~bit;
    // Clearing before the null check is what lets a later null make the member absent again.
    if (f.text) (r.*f.text).clear();
    if (f.number) (r.*f.number).reset();
    if (v.IsNull()) continue;
    bool ok = false;
    switch (f.kind) {
      case Kind::Text:
        ok = v.IsString();
        // Unused text fields have no target, so their string is only type-checked.
        if (ok && f.text) (r.*f.text).assign(v.GetString(), v.GetStringLength());
        break;
      case Kind::TextOrNumber: ok = v.IsString() || v.IsNumber(); break;
      case Kind::Number:
      case Kind::Latitude:
      case Kind::Longitude:
        ok = v.IsNumber();
        if (ok) r.*f.number = v.GetDouble();
        break;
    }
    if (!ok) wrongType |= bit;
  }
  for (std::size_t i = 0; i < kRecordFields.size(); ++i) {
    const Field& f = kRecordFields[i];
    const char* rule = nullptr;
    std::string range;
    if (wrongType & (std::uint64_t{1} << i)) {
      rule = typeRule(f.kind);
    } else if (f.number && outOfRange(f.kind, r.*f.number)) {
      range = rangeRule(f.kind);
      // The message is built from the local string, which stays alive until the throw copies it.
      rule = range.c_str();
    }
    // Gives, for example, "record 3: member 'waypointLatitude' must be between -90 and 90", with
    // zero-based record numbers.
    if (rule) throw DecodeError(recordPrefix(index) + "member '" + std::string(f.name) + "' " + rule);
  }
  return r;
}

// An empty array gives an empty vector, which still goes to buildProcedure. The first bad record
// stops the read.
std::vector<ArincRecord> readRecords(std::string_view text) {
  rapidjson::Document doc;
  parse(doc, text);
  if (!doc.IsArray()) throw DecodeError("records must be an array");
  std::vector<ArincRecord> records;
  records.reserve(doc.Size());
  for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) records.push_back(readRecord(doc[i], i));
  return records;
}

// ---- Options: a handful of members, looked up by name.

// The member's value, or null when absent or JSON null; the last one wins
// when a name repeats.
const Value* member(const Value& object, std::string_view name) {
  const Value* found = nullptr;
  for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m) {
    if (std::string_view(m->name.GetString(), m->name.GetStringLength()) == name) found = &m->value;
  }
  return found && !found->IsNull() ? found : nullptr;
}

// Leaves `out` untouched when the member is absent or null. `where` prefixes the error, for
// example "initialPos: ".
void readNumber(const Value& object, std::string_view name, std::optional<double>& out, const std::string& where) {
  const Value* v = member(object, name);
  if (!v) return;
  if (!v->IsNumber()) throw DecodeError(where + "member '" + std::string(name) + "' must be a number");
  out = v->GetDouble();
}

void readCoordinate(const Value& object, std::string_view name, std::optional<double>& out, const std::string& where,
                    Kind kind) {
  readNumber(object, name, out, where);
  if (outOfRange(kind, out)) throw DecodeError(where + "member '" + std::string(name) + "' " + rangeRule(kind));
}

// procedureKind is the only required member and must match SID, STAR or IAP exactly, case
// included. The remaining members are optional and are checked in the order written, so the first
// failure in that order is the one reported.
ProcedureBuildOptions readOptions(std::string_view text) {
  rapidjson::Document doc;
  parse(doc, text);
  if (!doc.IsObject()) throw DecodeError("options must be an object");
  ProcedureBuildOptions o;
  const Value* kind = member(doc, "procedureKind");
  if (!kind) throw DecodeError("missing member 'procedureKind'");
  if (!kind->IsString()) throw DecodeError("member 'procedureKind' must be a string");
  const std::string k(kind->GetString(), kind->GetStringLength());
  if (k == "SID") o.procedureKind = ProcedureKind::Sid;
  else if (k == "STAR") o.procedureKind = ProcedureKind::Star;
  else if (k == "IAP") o.procedureKind = ProcedureKind::Iap;
  else throw DecodeError("member 'procedureKind' must be SID, STAR or IAP, not '" + k + "'");

  if (const Value* selected = member(doc, "selectedTransitionIdentifiers")) {
    constexpr const char* kRule = "member 'selectedTransitionIdentifiers' must be an array of strings";
    if (!selected->IsArray()) throw DecodeError(kRule);
    for (const Value& s : selected->GetArray()) {
      if (!s.IsString()) throw DecodeError(kRule);
      o.selectedTransitionIdentifiers.emplace_back(s.GetString(), s.GetStringLength());
    }
  }
  if (const Value* pos = member(doc, "initialPos")) {
    if (!pos->IsObject()) throw DecodeError("member 'initialPos' must be an object");
    std::optional<double> lat, lon;
    readCoordinate(*pos, "lat", lat, "initialPos: ", Kind::Latitude);
    readCoordinate(*pos, "lon", lon, "initialPos: ", Kind::Longitude);
    // Range checks run first, so an out-of-range lat is reported even when lon is missing.
    if (!lat || !lon) throw DecodeError("initialPos: members 'lat' and 'lon' are required");
    o.initialPos = GeoPoint{*lat, *lon, std::nullopt};
  }
  // An absent initialAltitude stays nullopt here; only magVar is given a default of 0.
  readNumber(doc, "initialAltitude", o.initialAltitude, "");
  std::optional<double> magVar;
  readNumber(doc, "magVar", magVar, "");
  o.magVar = magVar.value_or(0);
  readNumber(doc, "runwayTrueHeading", o.runwayTrueHeading, "");
  return o;
}

// Reads both inputs and builds; a reading failure comes back as the error.
BuildResult decodeAndBuild(std::string_view recordsJson, std::string_view optionsJson) {
  std::vector<ArincRecord> records;
  ProcedureBuildOptions options;
  BuildResult failed;
  try {
    records = readRecords(recordsJson);
  } catch (const DecodeError& e) {
    failed.error = std::string("Failed to deserialize records: ") + e.what();
    return failed;
  }
  try {
    options = readOptions(optionsJson);
  } catch (const DecodeError& e) {
    failed.error = std::string("Failed to deserialize options: ") + e.what();
    return failed;
  }
  BuildResult result = buildProcedure(records, options);
  if (!result.error) {
    for (std::size_t i = 0; i < result.legs.size(); ++i) {
      const LegTrajectory& leg = result.legs[i];
      const auto finite = [](const GeoPoint& p) { return std::isfinite(p.lat) && std::isfinite(p.lon); };
      if (!finite(leg.endPoint) || !std::all_of(leg.points.begin(), leg.points.end(), finite)) {
        result.legs.clear();
        result.error = "Failed to serialize result: leg " + std::to_string(i) + " has a point that is not a number";
        break;
      }
    }
  }
  return result;
}

// ---- Answers.

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Produces {"error":"..."}, with the message escaped by rapidjson's Writer.
std::string errorAnswer(const std::string& message) {
  rapidjson::StringBuffer text;
  Writer w(text);
  w.StartObject();
  w.Key("error");
  w.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
  w.EndObject();
  return {text.GetString(), text.GetSize()};
}

// Written after the point data in both answers. allowSmoothing is left out entirely when it is
// unknown.
void writeLegProperties(Writer& w, const LegTrajectory& leg) {
  w.Key("isDashed");
  w.Bool(leg.isDashed);
  w.Key("terminationCode");
  w.String(leg.terminationCode.data(), static_cast<rapidjson::SizeType>(leg.terminationCode.size()));
  if (leg.allowSmoothing) {
    w.Key("allowSmoothing");
    w.Bool(*leg.allowSmoothing);
  }
}

// Ten decimals (0.01 mm of latitude), trailing zeros dropped: much faster
// than shortest round-trip formatting and the same on every platform.
void writeNumber(Writer& w, double v) {
  const double magnitude = std::abs(v);
  if (!(magnitude < 1e8)) {
    w.Double(v);
    return;
  }
  constexpr std::uint64_t kScale = 10'000'000'000ULL;
  const auto scaled = static_cast<std::uint64_t>(std::llround(magnitude * 1e10));
  char out[32];
  std::size_t n = 0;
  // A negative value that rounds to zero gets no sign, so -1e-11 is written as "0", never "-0".
  if (v < 0 && scaled != 0) out[n++] = '-';
  char digits[24];
  int count = 0;
  std::uint64_t whole = scaled / kScale;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) out[n++] = digits[--count];
  std::uint64_t fraction = scaled % kScale;
  if (fraction != 0) {
    // Trailing zeros are stripped but leading ones are kept. For 0.05, the fraction is 500000000;
    // stripping eight zeros leaves 5 with places = 2, and the loop fills right to left, giving
    // "0.05".
    int places = 10;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --places;
    }
    out[n++] = '.';
    for (int i = places - 1; i >= 0; --i) {
      out[n + static_cast<std::size_t>(i)] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    n += static_cast<std::size_t>(places);
  }
  // The text is inserted as-is but typed as a number. At most 20 characters are used: a sign,
  // eight whole digits, a point and ten decimals.
  w.RawValue(out, n, rapidjson::kNumberType);
}

// Altitude is written only when present and finite; lat and lon are always written.
void writePoint(Writer& w, const GeoPoint& p) {
  w.StartObject();
  w.Key("lat");
  writeNumber(w, p.lat);
  w.Key("lon");
  writeNumber(w, p.lon);
  if (p.altitude && std::isfinite(*p.altitude)) {
    w.Key("altitude");
    writeNumber(w, *p.altitude);
  }
  w.EndObject();
}

}  // namespace

// Each leg becomes {"points":[...],"endPoint":{...}} followed by its properties. An error of any
// kind becomes the errorAnswer text instead.
std::string buildProcedureJson(std::string_view recordsJson, std::string_view optionsJson) {
  const BuildResult result = decodeAndBuild(recordsJson, optionsJson);
  if (result.error) return errorAnswer(*result.error);
  rapidjson::StringBuffer text;
  Writer w(text);
  w.StartObject();
  w.Key("ok");
  w.StartArray();
  for (const LegTrajectory& leg : result.legs) {
    w.StartObject();
    w.Key("points");
    w.StartArray();
    for (const GeoPoint& p : leg.points) writePoint(w, p);
    w.EndArray();
    w.Key("endPoint");
    writePoint(w, leg.endPoint);
    writeLegProperties(w, leg);
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return {text.GetString(), text.GetSize()};
}

// The header carries each leg's point count, not its points. A reader splits coordinates by
// walking the header in order: each leg takes (count + 1) × 3 doubles, with the last triple being
// its end point. Two legs with 3 and 0 points give (4 + 1) × 3 = 15 doubles.
CompactAnswer buildProcedureCompact(std::string_view recordsJson, std::string_view optionsJson) {
  const BuildResult result = decodeAndBuild(recordsJson, optionsJson);
  CompactAnswer answer;
  if (result.error) {
    answer.header = errorAnswer(*result.error);
    return answer;
  }
  std::size_t points = 0;
  for (const LegTrajectory& leg : result.legs) points += leg.points.size() + 1;
  answer.coordinates.reserve(points * 3);
  const auto add = [&answer](const GeoPoint& p) {
    // An absent or non-finite altitude becomes NaN, so every triple keeps its three slots.
    const double altitude = p.altitude && std::isfinite(*p.altitude) ? *p.altitude : std::numeric_limits<double>::quiet_NaN();
    answer.coordinates.insert(answer.coordinates.end(), {p.lat, p.lon, altitude});
  };
  rapidjson::StringBuffer text;
  Writer w(text);
  w.StartObject();
  w.Key("ok");
  w.StartArray();
  for (const LegTrajectory& leg : result.legs) {
    w.StartObject();
    w.Key("points");
    // This count excludes the end point, which always follows the leg's points in coordinates.
    w.Uint64(leg.points.size());
    writeLegProperties(w, leg);
    w.EndObject();
    for (const GeoPoint& p : leg.points) add(p);
    add(leg.endPoint);
  }
  w.EndArray();
  w.EndObject();
  answer.header.assign(text.GetString(), text.GetSize());
  return answer;
}

}  // namespace vireo::trajectory
