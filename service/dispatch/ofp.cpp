/*
 * Computes an operational flight plan for a route and aircraft: a vertical profile, a navigation
 * log piece by piece, fuel figures and weights. Planner measures cumulative route distances, takes
 * the cruise speed from the cost index and fixes the climb, cruise and descent profile once.
 * computeOfp then flies the route repeatedly until the trip fuel settles. It checks the weights
 * against the aircraft's limits, throwing PilotError when one is exceeded, and builds the reply
 * JSON. The wind, temperature and declination of each log piece are cached inside Planner on the
 * first pass. nearestAlternate picks the nearest IFR airport within 400 NM of the destination.
 */
#include "ofp.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vireo/geo/magnetic.hpp>

#include "geo.hpp"
#include "messages.hpp"
#include "request_fields.hpp"

namespace vireo::dispatch {

using nlohmann::json;
namespace geo = service::geo;

namespace {

// About 3280.84 feet per kilometre; it converts altitude to kilometres for the declination model.
constexpr double kFeetPerKm = 1000 / 0.3048;

// Rounds to the nearest multiple of step; for example, round(12.346, 0.01) gives 12.35.
double round(double value, double step) { return std::round(value / step) * step; }

// Solves the wind triangle. The headwind is the wind component along the track, and the crosswind
// share of TAS shortens the along-track airspeed by sqrt(1 - r²). For example, TAS 450 kt with a
// 30 kt wind straight on the nose gives 420 kt.
double groundSpeed(double tasKt, double trackDeg, const AirConditions& air) {
  const double relative = geo::toRad(air.windFromDeg - trackDeg);
  const double headwind = air.windKt * std::cos(relative);
  const double crossRatio = std::clamp(air.windKt * std::sin(relative) / tasKt, -0.95, 0.95);
  return std::max(30.0, tasKt * std::sqrt(1 - crossRatio * crossRatio) - headwind);
}

std::string windText(const AirConditions& air) {
  char text[16];
  // Both 0° and 360° print as 360. For example, a 15 kt wind from 0.2° gives "360/015".
  const int direction = static_cast<int>(std::lround(air.windFromDeg)) % 360;
  std::snprintf(text, sizeof text, "%03d/%03d", std::clamp(direction == 0 ? 360 : direction, 0, 360),
                std::clamp(static_cast<int>(std::lround(air.windKt)), 0, 999));
  return text;
}

enum class Phase { Climb, Cruise, Descent };

const char* phaseName(Phase p) { return p == Phase::Climb ? "climb" : p == Phase::Descent ? "descent" : "cruise"; }

struct Profile {
  double levelFt = 0;
  std::string cappedBy;
  // The distances, in NM from the first route point, of the top of climb and the top of descent.
  double tocNm = 0, todNm = 0;
};

// One flight along the route for a take-off weight: the navigation-log rows and the trip fuel.
struct Flown {
  json rows = json::array();
  double tripKg = 0, hours = 0;
};

class Planner {
 public:
  // cumulative_[i] is the distance from the first point to route point i, so the last entry equals
  // total_.
  Planner(const OfpInput& in, const Atmosphere& atmosphere) : in_(in), atm_(atmosphere), fam_(*in.aircraft->family) {
    // profile() reads route[1] and the second-to-last point, so the route must have at least two
    // points.
    for (std::size_t i = 0; i + 1 < in.route.size(); ++i) {
      const RoutePoint &a = in.route[i], &b = in.route[i + 1];
      cumulative_.push_back(total_);
      total_ += geo::distanceNm(a.lat, a.lon, b.lat, b.lon);
    }
    cumulative_.push_back(total_);
    t0_ = in.departureTimeMs / 1000;
    year_ = vireo::geo::decimalYear(std::chrono::system_clock::time_point(std::chrono::milliseconds(in.departureTimeMs)));
    speed_ = cruiseSpeed(in.costIndex);
    // profile() runs last because it needs total_ and t0_.
    profile_ = profile();
  }

  double totalNm() const { return total_; }
  const Profile& vertical() const { return profile_; }
  double cruiseSpeedValue() const { return speed_; }

  // Cruise Mach (or true airspeed) for a cost index.
  double cruiseSpeed(double costIndex) const {
    // The cost index is clamped to 0–200 and mapped linearly between the low and high speeds. For
    // example, CI 50 gives f = 0.25, so a Mach 0.76–0.80 family cruises at Mach 0.77. A family
    // with machLow of 0 uses true airspeed in knots instead.
    const double f = std::clamp(costIndex, 0.0, 200.0) / 200;
    return fam_.machLow > 0 ? fam_.machLow + (fam_.machHigh - fam_.machLow) * f : fam_.tasLowKt + (fam_.tasHighKt - fam_.tasLowKt) * f;
  }

  double cruiseFuelFlow(double weightKg) const {
    const double base = fuelFlowAt(fam_.cruiseFuelLightKgH, fam_.cruiseFuelHeavyKgH, *in_.aircraft, weightKg);
    const double slowest = fam_.machLow > 0 ? fam_.machLow : fam_.tasLowKt;
    // Fuel flow grows with the square of the speed over the slowest speed, so CI 0 gives a factor
    // of 1.
    const double speedFactor = slowest > 0 ? std::pow(speed_ / slowest, 2) : 1;
    // Each 10,000 ft below the optimum level adds lowLevelFuelFactor. For example, a factor of 0.1
    // with cruise at 29,000 ft and optimum at 35,000 ft gives 1.06.
    const double lowFactor = 1 + fam_.lowLevelFuelFactor * std::max(0.0, fam_.optimumFt - profile_.levelFt) / 10000;
    return base * speedFactor * lowFactor;
  }

  // Cruise flow without the speed and level factors. computeOfp uses it for the minimum
  // contingency.
  double holdingFuelFlow(double weightKg) const {
    return fuelFlowAt(fam_.cruiseFuelLightKgH, fam_.cruiseFuelHeavyKgH, *in_.aircraft, weightKg);
  }

  Flown fly(double takeoffWeightKg, double takeoffFuelKg) const {
    Flown out;
    // The route points plus TOC and TOD cut the legs into pieces, so each piece lies wholly in one
    // phase.
    std::vector<double> marks(cumulative_.begin(), cumulative_.end());
    marks.push_back(profile_.tocNm);
    marks.push_back(profile_.todNm);
    std::sort(marks.begin(), marks.end());
    double weight = takeoffWeightKg, fuel = takeoffFuelKg, hours = 0;
    int segment = 0;
    for (std::size_t leg = 0; leg + 1 < in_.route.size(); ++leg) {
      const double start = cumulative_[leg], end = cumulative_[leg + 1], length = end - start;
      std::vector<double> cuts = {start};
      for (double m : marks)
        if (m > start + 1e-6 && m < end - 1e-6) cuts.push_back(m);
      cuts.push_back(end);
      for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        const double sa = cuts[c], sb = cuts[c + 1], distance = sb - sa;
        const RoutePoint &from = in_.route[leg], &to = in_.route[leg + 1];
        double aLat = 0, aLon = 0, bLat = 0, bLon = 0, mLat = 0, mLon = 0;
        const auto at = [&](double s, double& lat, double& lon) {
          // Positions are taken along the leg's great circle, as a fraction of the leg's length; a
          // zero-length leg uses its start point.
          geo::intermediatePoint(from.lat, from.lon, to.lat, to.lon, length > 0 ? (s - start) / length : 0, lat, lon);
        };
        at(sa, aLat, aLon);
        at(sb, bLat, bLon);
        at((sa + sb) / 2, mLat, mLon);
        // A piece ending at or before TOC is climb, and one starting at or after TOD is descent.
        // Because TOC and TOD are cuts, no piece straddles them.
        const Phase phase = sb <= profile_.tocNm + 1e-6 ? Phase::Climb : sa >= profile_.todNm - 1e-6 ? Phase::Descent : Phase::Cruise;
        const double altitude = altitudeAt((sa + sb) / 2);
        // The air of a piece is looked up on the first pass; later passes (other take-off
        // weights) reach it within seconds of the same time.
        if (air_.size() <= static_cast<std::size_t>(segment)) {
          // Air is sampled at the piece's midpoint and at departure time plus the hours flown so
          // far. Later passes reuse it by piece number, which works because every pass cuts the
          // same pieces.
          air_.push_back(atm_.at(mLat, mLon, altitude, t0_ + static_cast<std::int64_t>(hours * 3600)));
          // Declination is taken at the start of the piece, at its altitude in kilometres, for the
          // decimal year of departure.
          declination_.push_back(vireo::geo::magneticDeclination(aLat, aLon, altitudeAt(sa) / kFeetPerKm, year_));
        }
        const AirConditions air = air_[static_cast<std::size_t>(segment)];
        const double declination = declination_[static_cast<std::size_t>(segment)];
        const double track = distance > 0 ? geo::bearingDeg(aLat, aLon, bLat, bLon) : 0;
        double tas = 0, flow = 0;
        switch (phase) {
          case Phase::Climb:
            tas = fam_.climb.tasKt;
            flow = fuelFlowAt(fam_.climb.fuelLightKgH, fam_.climb.fuelHeavyKgH, *in_.aircraft, weight);
            break;
          case Phase::Descent:
            tas = fam_.descent.tasKt;
            flow = fuelFlowAt(fam_.descent.fuelLightKgH, fam_.descent.fuelHeavyKgH, *in_.aircraft, weight);
            break;
          case Phase::Cruise:
            // Converts Mach to TAS using a speed of sound of 38.967854·√T kt. For example, Mach
            // 0.78 at −56.5 °C (216.65 K) gives about 447 kt.
            tas = fam_.machLow > 0 ? speed_ * 38.967854 * std::sqrt(air.tempC + 273.15) : speed_;
            flow = cruiseFuelFlow(weight);
            break;
        }
        const double gs = groundSpeed(tas, track, air);
        // Time is in hours. Weight and fuel fall by each burn, so later pieces are flown lighter.
        const double time = distance / gs, burn = flow * time;
        hours += time;
        weight -= burn;
        fuel -= burn;
        out.tripKg += burn;
        // Segment numbers start at 1 and count pieces, not route legs.
        out.rows.push_back({{"segment", ++segment},
                            {"from_waypoint", nameAt(sa, from.ident)},
                            {"to_waypoint", nameAt(sb, to.ident)},
                            {"phase", phaseName(phase)},
                            {"distance", round(distance, 0.01)},
                            {"true_track", round(track, 0.1)},
                            {"magnetic_track", round(geo::normalizeBearing(track - declination), 0.1)},
                            {"magnetic_variation", round(declination, 0.1)},
                            {"wind", windText(air)},
                            {"wind_direction", round(air.windFromDeg, 1)},
                            {"wind_speed", round(air.windKt, 1)},
                            {"temperature", round(air.tempC, 0.1)},
                            {"altitude_ft", round(altitude, 1)},
                            {"tas", round(tas, 0.1)},
                            {"ground_speed", round(gs, 0.1)},
                            {"time", round(time, 0.0001)},
                            {"fuel_burn", round(burn, 0.1)},
                            {"fuel_remaining", round(fuel, 0.1)},
                            {"from_laty", aLat}, {"from_lonx", aLon}, {"to_laty", bLat}, {"to_lonx", bLon}});
      }
    }
    out.hours = hours;
    return out;
  }

 private:
  std::string nameAt(double s, const std::string& waypoint) const {
    // TOC and TOD replace a waypoint name only when they lie strictly inside the route.
    if (std::abs(s - profile_.tocNm) < 1e-6 && profile_.tocNm > 0 && profile_.tocNm < total_) return "TOC";
    if (std::abs(s - profile_.todNm) < 1e-6 && profile_.todNm > 0 && profile_.todNm < total_) return "TOD";
    return waypoint;
  }

  double altitudeAt(double s) const {
    const double dep = in_.departure.elevationFt, arr = in_.destination.elevationFt, level = profile_.levelFt;
    // Altitude is linear in distance: from departure elevation up to the level over tocNm, and
    // from the level down to destination elevation after todNm.
    if (s <= profile_.tocNm) return profile_.tocNm > 0 ? dep + (level - dep) * s / profile_.tocNm : level;
    if (s >= profile_.todNm) {
      const double span = total_ - profile_.todNm;
      return span > 0 ? level - (level - arr) * (s - profile_.todNm) / span : arr;
    }
    return level;
  }

  Profile profile() const {
    Profile p;
    const double dep = in_.departure.elevationFt, arr = in_.destination.elevationFt;
    p.levelFt = in_.cruiseAltitudeFt;
    p.cappedBy = "requested";
    // A requested level above the family ceiling is lowered to the ceiling.
    if (p.levelFt > fam_.ceilingFt) {
      p.levelFt = fam_.ceilingFt;
      p.cappedBy = "ceiling";
    }
    // Climb and descent may take at most 85 % of the route.
    const double a = fam_.climb.tasKt / (fam_.climb.verticalFpm * 60), b = fam_.descent.tasKt / (fam_.descent.verticalFpm * 60);
    // Solves a(L − dep) + b(L − arr) = 0.85·total for L and rounds it down to 1,000 ft. For
    // example, with a = 0.00233, b = 0.00333, a 200 NM route and sea-level airports, L is 30,000
    // ft.
    const double lengthCap = std::floor((0.85 * total_ + dep * a + arr * b) / (a + b) / 1000) * 1000;
    if (p.levelFt > lengthCap) {
      // Never below 1,000 ft above the higher airport, even if that exceeds the length cap.
      p.levelFt = std::max(lengthCap, std::max(dep, arr) + 1000);
      p.cappedBy = "route length";
    }
    const RoutePoint &first = in_.route.front(), &second = in_.route[1];
    const RoutePoint &last = in_.route.back(), &beforeLast = in_.route[in_.route.size() - 2];
    // Climb and descent times follow from the vertical rates. Multiplied by the ground speed on
    // the first or last leg, with the air at mid-altitude, they give the TOC and descent
    // distances.
    const double climbHours = std::max(0.0, p.levelFt - dep) / fam_.climb.verticalFpm / 60;
    const double descentHours = std::max(0.0, p.levelFt - arr) / fam_.descent.verticalFpm / 60;
    const AirConditions climbAir = atm_.at(first.lat, first.lon, (dep + p.levelFt) / 2, t0_);
    const AirConditions descentAir =
        atm_.at(last.lat, last.lon, (arr + p.levelFt) / 2, t0_ + static_cast<std::int64_t>(total_ / fam_.climb.tasKt * 3600));
    p.tocNm = climbHours * groundSpeed(fam_.climb.tasKt, geo::bearingDeg(first.lat, first.lon, second.lat, second.lon), climbAir);
    const double descentNm =
        descentHours * groundSpeed(fam_.descent.tasKt, geo::bearingDeg(beforeLast.lat, beforeLast.lon, last.lat, last.lon), descentAir);
    if (p.tocNm + descentNm > total_) {
      // Too short to level off: climb and descent meet.
      p.tocNm = total_ * p.tocNm / (p.tocNm + descentNm);
      p.todNm = p.tocNm;
    } else {
      p.todNm = total_ - descentNm;
    }
    return p;
  }

  const OfpInput& in_;
  const Atmosphere& atm_;
  const Family& fam_;
  std::vector<double> cumulative_;
  double total_ = 0;
  std::int64_t t0_ = 0;
  double year_ = 2026;
  double speed_ = 0;
  Profile profile_;
  // These caches are mutable so that the const fly can fill them; the first call fixes them for
  // later calls.
  mutable std::vector<AirConditions> air_;
  mutable std::vector<double> declination_;
};

}  // namespace

// An unknown policy gives nullopt, and computeOfp then uses 5 %.
std::optional<double> contingencyShare(const std::string& policy) {
  if (policy == "minimum") return 0.03;
  if (policy == "economy") return 0.04;
  if (policy == "standard") return 0.05;
  if (policy == "conservative") return 0.10;
  return std::nullopt;
}

json computeOfp(const OfpInput& in, const Atmosphere& atmosphere) {
  const AircraftPerformance& aircraft = *in.aircraft;
  const Planner planner(in, atmosphere);
  const double share = contingencyShare(in.fuelPolicy).value_or(0.05);
  const double passengerWeight = in.passengers * in.avgPassengerWeight;
  // A positive payload overrides passengers plus cargo.
  const double payload = in.payload > 0 ? in.payload : passengerWeight + in.cargoWeight;
  const double zfw = aircraft.emptyKg + payload;

  // The trip burn depends on the take-off weight, which depends on the trip: a few rounds settle it.
  double trip = 0, contingency = 0;
  Flown flown;
  // Each round takes the contingency from the previous trip; the first round starts with a trip of
  // 0, so it carries only the holding minimum. The loop stops after 6 rounds, or earlier once the
  // trip changes by less than 0.05 kg.
  for (int round = 0; round < 6; ++round) {
    const double landing = zfw + contingency + in.alternateFuel + in.reserveFuel + in.extraFuel;
    // The contingency is the larger of the policy share of the trip and the minimum holding time
    // at landing weight. For example, 5 % of an 8,000 kg trip is 400 kg.
    contingency = std::max(share * trip, kContingencyMinimumHours * planner.holdingFuelFlow(landing));
    const double takeoffFuel = trip + contingency + in.alternateFuel + in.reserveFuel + in.extraFuel;
    flown = planner.fly(zfw + takeoffFuel, takeoffFuel);
    const bool settled = std::abs(flown.tripKg - trip) < 0.05;
    trip = flown.tripKg;
    if (settled) break;
  }
  const double landingWeightBeforeCheck = zfw + contingency + in.alternateFuel + in.reserveFuel + in.extraFuel;
  // Recomputed from the final trip so that the contingency matches the reported trip; the log rows
  // come from the last pass flown.
  contingency = std::max(share * trip, kContingencyMinimumHours * planner.holdingFuelFlow(landingWeightBeforeCheck));
  // Minimum fuel excludes taxi and extra fuel; block fuel adds both. Take-off weight leaves out
  // taxi fuel, and landing weight is take-off weight minus the trip.
  const double minimum = trip + contingency + in.alternateFuel + in.reserveFuel;
  const double block = in.taxiFuel + minimum + in.extraFuel;
  const double takeoff = zfw + block - in.taxiFuel;
  const double landing = takeoff - trip;

  const auto check = [](Message message, double value, double max) {
    // A 0.5 kg tolerance absorbs rounding. The message shows whole kilograms, and the details
    // carry the value to 0.1 kg.
    if (value > max + 0.5)
      throw PilotError(message, {{"value", std::to_string(std::lround(value))}, {"max", std::to_string(std::lround(max))}},
                       {{"value", round(value, 0.1)}, {"max", max}});
  };
  // The checks run in this order, so when several limits are exceeded only the first one is
  // reported.
  check(Message::ZeroFuelWeightExceeded, zfw, aircraft.maxZeroFuelKg);
  check(Message::FuelCapacityExceeded, block, aircraft.fuelCapacityKg);
  check(Message::TakeoffWeightExceeded, takeoff, aircraft.maxTakeoffKg);
  check(Message::LandingWeightExceeded, landing, aircraft.maxLandingKg);

  json route = json::array();
  std::string routeText;
  for (const RoutePoint& p : in.route) {
    route.push_back({{"ident", p.ident}, {"waypoint_id", p.ident}, {"lonx", p.lon}, {"laty", p.lat}});
    // The space-joined identifiers are used only when the input gives no route string.
    routeText += (routeText.empty() ? "" : " ") + p.ident;
  }
  const std::string when = service::isoTime(in.departureTimeMs);
  const Family& fam = *aircraft.family;
  json cruise = {{"level_ft", planner.vertical().levelFt},
                 {"requested_ft", in.cruiseAltitudeFt},
                 {"capped_by", planner.vertical().cappedBy},
                 {"top_of_climb_nm", round(planner.vertical().tocNm, 0.01)},
                 {"top_of_descent_nm", round(planner.vertical().todNm, 0.01)}};
  // Mach for families that fly by Mach, otherwise TAS in knots.
  if (fam.machLow > 0) cruise["mach"] = round(planner.cruiseSpeedValue(), 0.001);
  else cruise["tas_kt"] = round(planner.cruiseSpeedValue(), 0.1);
  // date takes the first 10 characters of the ISO time and utc_time takes HHMM, so a time of form
  // "YYYY-MM-DDTHH:MM…" gives date "YYYY-MM-DD" and utc_time "HHMM".
  return {{"flight_number", in.flightNumber},
          {"callsign", in.callsign},
          {"aircraft_reg", in.aircraftReg},
          {"aircraft_type", aircraft.type},
          {"aircraft_family", fam.name},
          {"departure_icao", in.departure.ident},
          {"destination_icao", in.destination.ident},
          {"alternate_icao", in.alternate},
          {"cost_index", in.costIndex},
          {"fuel_policy", in.fuelPolicy},
          {"flight_rules", in.flightRules},
          {"date", when.substr(0, 10)},
          {"utc_time", when.substr(11, 2) + when.substr(14, 2)},
          {"departure_time", when},
          {"route_string", in.routeString.empty() ? routeText : in.routeString},
          {"route_distance", round(planner.totalNm(), 0.01)},
          {"route", std::move(route)},
          {"cruise", std::move(cruise)},
          {"atmosphere", atmosphere.name()},
          {"summary", {{"total_distance", round(planner.totalNm(), 0.01)}, {"total_time", round(flown.hours, 0.0001)},
                       {"total_fuel", round(block, 0.1)}}},
          {"fuel_breakdown",
           {{"taxi_fuel", round(in.taxiFuel, 0.1)},
            {"trip_fuel", round(trip, 0.1)},
            {"contingency_fuel", round(contingency, 0.1)},
            {"alternate_fuel", round(in.alternateFuel, 0.1)},
            {"final_reserve_fuel", round(in.reserveFuel, 0.1)},
            {"extra_fuel", round(in.extraFuel, 0.1)},
            {"minimum_fuel", round(minimum, 0.1)},
            {"block_fuel", round(block, 0.1)}}},
          {"weight",
           {{"zfw", round(zfw, 0.1)},
            {"payload", round(payload, 0.1)},
            {"takeoff_weight", round(takeoff, 0.1)},
            {"landing_weight", round(landing, 0.1)},
            {"landing_max_weight", aircraft.maxLandingKg},
            {"max_zero_fuel_weight", aircraft.maxZeroFuelKg},
            {"max_takeoff_weight", aircraft.maxTakeoffKg},
            {"cargo", round(in.cargoWeight, 0.1)},
            {"passenger_number", in.passengers},
            {"passenger_weight", round(passengerWeight, 0.1)}}},
          {"details", std::move(flown.rows)}};
}

std::string nearestAlternate(const NavData& nav, const AirportInfo& destination, const AircraftPerformance& aircraft) {
  // Starting bestDistance at the range means no airport 400 NM or farther qualifies; if none is
  // found, the result is an empty string.
  constexpr double kRangeNm = 400;
  std::string best;
  double bestDistance = kRangeNm;
  for (const AirportInfo& a : nav.airports()) {
    if (a.ident == destination.ident || !a.ifr) continue;
    // A runway length of 0 means it is unknown, which does not exclude the airport.
    if (a.longestRunwayFt > 0 && a.longestRunwayFt < aircraft.family->alternateRunwayFt) continue;
    const double d = geo::distanceNm(destination.lat, destination.lon, a.lat, a.lon);
    // The strict comparison keeps the airport read first when two are equally distant.
    if (d < bestDistance) {
      bestDistance = d;
      best = a.ident;
    }
  }
  return best;
}

}  // namespace vireo::dispatch
