/*
 * Computes a deterministic synthetic weather field from a seed and a time. The constructor draws
 * 48 pressure systems with fixed periods, sizes and drift speeds, and placeSystems places each one
 * within its current life at a given time, caching the result per thread. influence adds up, at
 * one point, the systems' Gaussian pressure footprints, their lowness and highness, and the
 * cold-front band and cold-side terms of each low. surfaceWind takes a geostrophic wind from the
 * gradient of that pressure field, and column collects the surface values that level turns into
 * upper winds, temperature, icing and turbulence. sample derives the surface weather (temperature,
 * humidity, clouds, precipitation, visibility, gusts) and can add the standard levels.
 */
#include "atmosphere.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vireo::weather {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEarthKm = 6371.0;
// Earth's rotation rate, rad/s, for the Coriolis term.
constexpr double kOmega = 7.2921e-5;
constexpr double kMsToKt = 1.943844;
constexpr double kFtPerM = 3.28084;
constexpr int kSystemCount = 48;

double rad(double deg) { return deg * kPi / 180.0; }
double deg(double r) { return r * 180.0 / kPi; }
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
// Zero slope at 0 and 1, so noise stays smooth across lattice cells.
double smoothstep(double x) { return x * x * (3 - 2 * x); }

// The same input always yields the same output, so the whole field depends only on the seed, the
// keys and the time.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
// Uniform in [0, 1) from a key.
double unit(std::uint64_t key) { return static_cast<double>(mix(key) >> 11) * 0x1.0p-53; }
// Combines two values into one key; swapping a and b gives a different key. unit above keeps the
// top 53 bits and scales them by 2^-53 into [0, 1).
std::uint64_t key(std::uint64_t a, std::uint64_t b) { return mix(a ^ mix(b)); }

// Great-circle distance, km.
double distanceKm(double lat1, double lon1, double lat2, double lon2) {
  const double dlat = rad(lat2 - lat1), dlon = rad(lon2 - lon1);
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(rad(lat1)) * std::cos(rad(lat2)) * std::sin(dlon / 2) * std::sin(dlon / 2);
  // Haversine form; min(1, a) keeps rounding error from pushing asin past its domain.
  return 2 * kEarthKm * std::asin(std::sqrt(std::min(1.0, a)));
}

// A weak subtropical ridge and subpolar trough under the moving systems (hPa).
double beltHpa(double lat) {
  const double a = std::abs(lat);
  // At 32° this is about +5 hPa (the trough term is negligible there); at 62° it is about -6 hPa.
  return 5.0 * std::exp(-std::pow((a - 32.0) / 12.0, 2)) - 6.0 * std::exp(-std::pow((a - 62.0) / 10.0, 2));
}

// Day of year as a fraction of the year (0 = 1 January).
double yearFraction(double time) {
  const double days = time / 86400.0;
  const double year = 365.2425;
  // Adding 10,000 years keeps the fmod argument positive for times before 1970, since fmod keeps
  // the sign of a negative input.
  return std::fmod(days - 0.0 + 10000 * year, year) / year;
}

}  // namespace

void windFromComponents(double u, double v, double& dirDeg, double& speed) {
  speed = std::hypot(u, v);
  // Gives the direction the wind comes from: u = 0, v = -5 (blowing south) gives atan2(0, 5) = 0°,
  // a north wind.
  dirDeg = std::fmod(deg(std::atan2(-u, -v)) + 360.0, 360.0);
}

Atmosphere::Atmosphere(std::uint64_t seed) : seed_(seed) {
  systems_.reserve(kSystemCount);
  for (int i = 0; i < kSystemCount; ++i) {
    const std::uint64_t k = key(seed, static_cast<std::uint64_t>(i));
    // Indices 2, 5, ..., 47 are highs: 16 highs and 32 lows.
    const bool low = i % 3 != 2;  // two lows for each high
    System s{};
    s.key = k;
    // A life lasts 4 to 9 days; the phase offsets where in its life each system is at time 0.
    s.periodS = (4.0 + 5.0 * unit(k + 1)) * 86400.0;
    s.phase = unit(k + 2);
    // Lows deepen by 8 to 32 hPa, highs build by 6 to 22 hPa.
    s.amplitudeHpa = low ? -(8.0 + 24.0 * unit(k + 3)) : 6.0 + 16.0 * unit(k + 3);
    s.radiusKm = low ? 500.0 + 900.0 * unit(k + 4) : 900.0 + 1200.0 * unit(k + 4);
    s.speedEastKmH = low ? 25.0 + 35.0 * unit(k + 5) : 8.0 + 20.0 * unit(k + 5);
    s.speedNorthKmH = low ? 3.0 + 6.0 * unit(k + 6) : -2.0 + 4.0 * unit(k + 6);
    systems_.push_back(s);
  }
}

// The returned reference points into a per-thread cache that a call for another atmosphere, seed
// or time replaces. column and sample keep it while calling code that asks for the same time,
// which hits the cache.
const std::vector<Atmosphere::Placed>& Atmosphere::placeSystems(double time) const {
  struct Last {
    const Atmosphere* atmosphere = nullptr;
    std::uint64_t seed = 0;
    double time = 0;
    std::vector<Placed> systems;
  };
  thread_local Last last;
  if (last.atmosphere != this || last.seed != seed_ || last.time != time || last.systems.empty()) {
    last.systems = computePlaceSystems(time);
    last.atmosphere = this;
    last.seed = seed_;
    last.time = time;
  }
  return last.systems;
}

std::vector<Atmosphere::Placed> Atmosphere::computePlaceSystems(double time) const {
  std::vector<Placed> out;
  out.reserve(systems_.size());
  for (const System& s : systems_) {
    // The integer part of cycle counts lives and the fraction is the age; each new life draws a
    // new position from its own key.
    const double cycle = time / s.periodS + s.phase;
    const double born = std::floor(cycle);
    const double age = cycle - born;  // 0..1 through the life
    // Going through int64 lets lives before the epoch (negative born) still get distinct keys.
    const std::uint64_t life = key(s.key, static_cast<std::uint64_t>(static_cast<std::int64_t>(born)));
    const bool low = s.amplitudeHpa < 0;
    // Lows form on the mid-latitude tracks, highs in the subtropics; either hemisphere.
    const double hemisphere = unit(life + 1) < 0.62 ? 1.0 : -1.0;
    const double lat0 = low ? 32.0 + 30.0 * unit(life + 2) : 22.0 + 23.0 * unit(life + 2);
    const double lon0 = 360.0 * unit(life + 3) - 180.0;
    const double hours = age * s.periodS / 3600.0;
    // Latitude is capped at 80°; the speeds come from the constructor's ranges.
    const double lat = hemisphere * std::min(80.0, lat0 + s.speedNorthKmH * hours / 111.2);
    // Kilometres eastward become degrees of longitude; cos is held at 0.2 or more so systems near
    // the poles do not spin round.
    const double lon = lon0 + s.speedEastKmH * hours / (111.2 * std::max(0.2, std::cos(rad(lat))));
    Placed p{};
    p.lat = lat;
    p.lon = std::remainder(lon, 360.0);
    p.amplitude = s.amplitudeHpa;
    p.radiusKm = s.radiusKm;
    // Grows, matures and fills: zero at birth and death, so the field stays continuous.
    p.envelope = std::pow(std::sin(kPi * age), 2);
    p.low = low;
    // The cold front trails towards the equator and west of the low.
    p.frontBearing = hemisphere > 0 ? 215.0 : 325.0;
    out.push_back(p);
  }
  return out;
}

Atmosphere::Influence Atmosphere::influence(const std::vector<Placed>& systems, double lat, double lon) const {
  Influence in{};
  for (const Placed& p : systems) {
    if (p.envelope <= 0) continue;
    // The great-circle distance is at least the latitude difference: skip far systems cheaply.
    if (rad(std::abs(lat - p.lat)) * kEarthKm > 4.5 * p.radiusKm) continue;
    const double d = distanceKm(lat, lon, p.lat, p.lon);
    if (d > 4.5 * p.radiusKm) continue;
    // At one radius g is about 0.61; beyond 4.5 radii, where g is below 0.0001, systems are
    // ignored.
    const double g = std::exp(-0.5 * (d / p.radiusKm) * (d / p.radiusKm));
    in.pressure += p.envelope * p.amplitude * g;
    // Lowness grows with depth up to 20 hPa, after which it stays full.
    if (p.low) in.lowness += p.envelope * g * std::min(1.0, -p.amplitude / 20.0);
    else in.highness += p.envelope * g;
    if (!p.low) continue;
    // Local east/north offsets from the low (km), then the distance to the front line.
    const double x = rad(std::remainder(lon - p.lon, 360.0)) * kEarthKm * std::cos(rad(0.5 * (lat + p.lat)));
    const double y = rad(lat - p.lat) * kEarthKm;
    const double bx = std::sin(rad(p.frontBearing)), by = std::cos(rad(p.frontBearing));
    const double along = x * bx + y * by;
    const double length = 2.2 * p.radiusKm;
    // Only points within 200 km of the segment's span along the front are affected.
    if (along < -200 || along > length + 200) continue;
    const double across = x * by - y * bx;  // positive on the west (cold) side in the north
    // Falls linearly over 200 km past either end: along = length + 100 or along = -100 both give
    // 0.5.
    const double fade = clamp01(1.0 - std::max(0.0, along - length) / 200.0) * clamp01(1.0 + std::min(0.0, along) / 200.0);
    // 140 km to either side of the front the band is e^-1 of its peak.
    const double band = std::exp(-(across / 140.0) * (across / 140.0));
    // Lows 15 hPa deep or deeper give full front strength.
    const double strength = p.envelope * fade * std::min(1.0, -p.amplitude / 15.0);
    in.front = std::max(in.front, strength * band);
    const double side = (lat >= 0 ? 1.0 : -1.0) * std::tanh(across / 250.0);
    // Adds up over all lows and fades with distance from the front on a 900 km scale.
    in.coldSide += strength * std::max(0.0, side) * std::exp(-std::abs(across) / 900.0);
  }
  return in;
}

// Smooth value noise in -1..1 over the sphere, drifting eastward with time.
double Atmosphere::noise(double lat, double lon, double time, double scaleKm, std::uint64_t channel) const {
  const double drift = time / 3600.0 * 30.0;  // km eastward per hour
  const double cl = std::cos(rad(lat));
  // Sampling a 3-D lattice at the point's position on the sphere leaves no seam at the
  // antimeridian or the poles. Time shifts x and y by the drift and z by 0.35 cells a day, so the
  // pattern also changes shape.
  const double x = (kEarthKm * cl * std::cos(rad(lon)) + drift * 0.7) / scaleKm;
  const double y = (kEarthKm * cl * std::sin(rad(lon)) + drift * 0.7) / scaleKm;
  const double z = (kEarthKm * std::sin(rad(lat))) / scaleKm + time / 86400.0 * 0.35;
  const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  const double tx = smoothstep(x - fx), ty = smoothstep(y - fy), tz = smoothstep(z - fz);
  const auto corner = [&](int dx, int dy, int dz) {
    // Casting through int64 gives negative lattice coordinates their own keys.
    const auto ix = static_cast<std::uint64_t>(static_cast<std::int64_t>(fx) + dx);
    const auto iy = static_cast<std::uint64_t>(static_cast<std::int64_t>(fy) + dy);
    const auto iz = static_cast<std::uint64_t>(static_cast<std::int64_t>(fz) + dz);
    // The channel separates independent noise fields drawn from the same seed.
    return 2.0 * unit(key(key(seed_ ^ channel, ix), key(iy, iz))) - 1.0;
  };
  const auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
  const double x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), tx), x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), tx);
  const double x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), tx), x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), tx);
  // Trilinear blend of corner values in [-1, 1) with smoothstep weights, so the result stays in
  // that range.
  return lerp(lerp(x00, x10, ty), lerp(x01, x11, ty), tz);
}

double Atmosphere::pressure(double latDeg, double lonDeg, double time) const {
  return 1012.0 + beltHpa(latDeg) + influence(placeSystems(time), latDeg, lonDeg).pressure;
}

void Atmosphere::surfaceWind(const std::vector<Placed>& systems, double lat, double lon, double& u, double& v) const {
  const double stepKm = 60.0;
  const double dLat = stepKm / 111.2;
  // A degree of longitude shortens towards the poles; cos is held at 0.05 or more so dLon stays
  // finite.
  const double dLon = stepKm / (111.2 * std::max(0.05, std::cos(rad(lat))));
  const auto p = [&](double la, double lo) { return beltHpa(la) + influence(systems, la, lo).pressure; };
  // hPa times 100 gives Pa, divided by the 120 km span of the centred difference.
  const double dpdx = (p(lat, lon + dLon) - p(lat, lon - dLon)) * 100.0 / (2 * stepKm * 1000.0);  // Pa/m
  const double dpdy = (p(lat + dLat, lon) - p(lat - dLat, lon)) * 100.0 / (2 * stepKm * 1000.0);
  // Geostrophic balance; near the equator the Coriolis term is held at its 15° value.
  const double s = std::sin(rad(lat));
  // 0.26 is about sin 15°, so |f| never falls below its 15° value and the wind stays bounded near
  // the equator.
  const double f = 2 * kOmega * (s >= 0 ? std::max(s, 0.26) : std::min(s, -0.26));
  const double rho = 1.2;
  // Geostrophic wind: u = -(dp/dy)/(ρf) and v = (dp/dx)/(ρf).
  double ug = -dpdy / (rho * f), vg = dpdx / (rho * f);
  // Friction: slower and turned towards low pressure (left in the north, right in the south).
  const double turn = rad(lat >= 0 ? 25.0 : -25.0);
  // Rotates the geostrophic wind by 25° and cuts it to 60%.
  const double us = 0.6 * (ug * std::cos(turn) - vg * std::sin(turn));
  const double vs = 0.6 * (ug * std::sin(turn) + vg * std::cos(turn));
  // Trade winds in the tropics.
  const double trade = -5.0 * std::exp(-std::pow(lat / 18.0, 2));
  u = us + trade;
  // 1.5 m/s towards the equator: v is negative (southward) in the north and positive in the south.
  v = vs - 1.5 * std::exp(-std::pow(lat / 18.0, 2)) * (lat >= 0 ? 1.0 : -1.0);
  const double speed = std::hypot(u, v), cap = 32.0;  // m/s
  // Both components are scaled together, keeping the direction while capping the speed at 32 m/s.
  if (speed > cap) u *= cap / speed, v *= cap / speed;
}

double Atmosphere::seaLevelTemp(double lat, double lon, double time, double coldSide) const {
  const double a = std::abs(lat);
  // Annual mean: 27 °C at the equator, 7.2 °C at 60°.
  const double annual = 27.0 - 0.0055 * a * a;
  // Warmest about 20 July in the north and 20 January in the south; larger swings poleward.
  const double season = std::cos(2 * kPi * (yearFraction(time) - 0.55)) * (lat >= 0 ? 1.0 : -1.0);
  // No seasonal swing within 5° of the equator; at 45° it is 11.2 °C.
  const double swing = 0.28 * std::max(0.0, a - 5.0);
  return annual + swing * season + 3.0 * noise(lat, lon, time, 900.0, 11) - 5.0 * coldSide;
}

// Collects the surface values that every level shares, so sample computes them once for all
// standard levels.
Atmosphere::Column Atmosphere::column(double latDeg, double lonDeg, std::int64_t time) const {
  const double t = static_cast<double>(time);
  const auto& systems = placeSystems(t);
  const Influence in = influence(systems, latDeg, lonDeg);
  Column c;
  c.latDeg = latDeg;
  c.lonDeg = lonDeg;
  c.time = time;
  c.mslPressureHpa = 1012.0 + beltHpa(latDeg) + in.pressure;
  c.seaLevelTempK = seaLevelTemp(latDeg, lonDeg, t, in.coldSide) + 273.15;
  surfaceWind(systems, latDeg, lonDeg, c.surfaceU, c.surfaceV);
  c.lowness = in.lowness;
  c.front = in.front;
  return c;
}

LevelState Atmosphere::level(double latDeg, double lonDeg, std::int64_t time, int pressureHpa) const {
  return level(column(latDeg, lonDeg, time), pressureHpa);
}

LevelState Atmosphere::level(const Column& c, int pressureHpa) const {
  const double latDeg = c.latDeg, lonDeg = c.lonDeg;
  const double t = static_cast<double>(c.time);
  const double msl = c.mslPressureHpa;
  const double t0 = c.seaLevelTempK;
  LevelState out;
  out.pressureHpa = pressureHpa;
  // Barometric formula with a 6.5 K/km lapse rate; the ratio is clamped so pressures above sea
  // level give 0 m. With 288.15 K and 1013.25 hPa, 500 hPa gives about 5,570 m.
  const double zM = t0 / 0.0065 * (1.0 - std::pow(std::clamp(pressureHpa / msl, 0.05, 1.0), 0.190263));
  out.altitudeFt = zM * kFtPerM;
  // The tropopause falls from 16.5 km at the equator to 9 km at the poles; above it the
  // temperature stays constant.
  const double tropopauseM = 16500.0 - 7500.0 * std::abs(latDeg) / 90.0;
  out.tempC = t0 - 273.15 - 6.5 * std::min(zM, tropopauseM) / 1000.0;
  double u = c.surfaceU, v = c.surfaceV;
  // Undo the friction near the ground, grow with height, and add the jet stream.
  const double km = zM / 1000.0;
  // From 1.4 at the ground (about reversing the 0.6 friction cut) up to 2.72 at 11 km and above.
  const double grow = 1.4 + 0.12 * std::min(km, 11.0);
  const double season = std::cos(2 * kPi * (yearFraction(t) - 0.05)) * (latDeg >= 0 ? 1.0 : -1.0);  // winter +1
  // In local winter the jet sits near 33° at 50 m/s, in summer near 47° at 20 m/s, peaking at 10.5
  // km.
  const double jetLat = 40.0 - 7.0 * season;
  const double jet = (35.0 + 15.0 * season) * std::exp(-std::pow((std::abs(latDeg) - jetLat) / 9.0, 2)) *
                     std::exp(-std::pow((km - 10.5) / 4.0, 2));
  // Each pressure level uses its own noise channel.
  u = u * grow + jet + 10.0 * noise(latDeg, lonDeg, t, 1500.0, 21 + static_cast<std::uint64_t>(pressureHpa));
  v = v * grow + 6.0 * noise(latDeg, lonDeg, t, 1500.0, 31 + static_cast<std::uint64_t>(pressureHpa));
  double dir = 0, speed = 0;
  windFromComponents(u, v, dir, speed);
  out.windDirDeg = dir;
  out.windSpeedKt = speed * kMsToKt;
  // Icing in moist air between 0 and -20 °C; turbulence from the jet's shear and from convection.
  const double moisture = clamp01(0.5 + 0.4 * noise(latDeg, lonDeg, t, 700.0, 7) + 0.5 * c.lowness + 0.6 * c.front);
  // Greatest at -8 °C, 1/3 at 0 °C and 0 at -20 °C; zero outside that range.
  const double coldEnough = out.tempC <= 0 && out.tempC >= -20 ? 1.0 - std::abs(out.tempC + 8.0) / 12.0 : 0.0;
  // Icing needs moisture above 0.55 and is fully weighted at 0.9.
  out.icing = clamp01(coldEnough * clamp01((moisture - 0.55) / 0.35));
  // A 50 m/s jet gives a shear of 1 at 9 km.
  const double shear = jet / 50.0 * std::exp(-std::pow((km - 9.0) / 2.5, 2));
  // Fronts add most of their turbulence below 9 km.
  out.turbulence = clamp01(0.8 * shear + 0.5 * c.front * (km < 9 ? 1.0 : 0.3) + 0.15 * std::max(0.0, noise(latDeg, lonDeg, t, 300.0, 41)));
  return out;
}

AtmosphereState Atmosphere::sample(double latDeg, double lonDeg, std::int64_t time, double elevationFt,
                                   bool withLevels) const {
  const double t = static_cast<double>(time);
  const auto& systems = placeSystems(t);
  const Influence in = influence(systems, latDeg, lonDeg);
  AtmosphereState s;
  s.mslPressureHpa = 1012.0 + beltHpa(latDeg) + in.pressure;

  double u = 0, v = 0;
  surfaceWind(systems, latDeg, lonDeg, u, v);
  double dir = 0, speed = 0;
  windFromComponents(u, v, dir, speed);
  s.windDirDeg = dir;
  s.windSpeedKt = speed * kMsToKt * (1.0 + 0.15 * noise(latDeg, lonDeg, t, 150.0, 3));

  // Local solar time drives the daily cycle.
  const double solarHour = std::fmod(t / 3600.0 + lonDeg / 15.0 + 48.0, 24.0);
  // Solar hour 15 gives +1 and solar hour 3 gives -1.
  const double daytime = std::cos(2 * kPi * (solarHour - 15.0) / 24.0);  // +1 mid-afternoon, -1 before dawn

  const double humidity = clamp01(0.48 + 0.32 * noise(latDeg, lonDeg, t, 600.0, 5) + 0.45 * in.lowness +
                                  0.6 * in.front - 0.3 * in.highness + 0.1 * noise(latDeg, lonDeg, t, 120.0, 6));
  // Zero at humidity 0.35, full at 0.85.
  const double cloudiness = clamp01((humidity - 0.35) / 0.5);
  const double elevationM = elevationFt / kFtPerM;
  // The daily swing is ±4.5 °C in clear air and ±1.8 °C under full cloud.
  s.tempC = seaLevelTemp(latDeg, lonDeg, t, in.coldSide) + 4.5 * (1.0 - 0.6 * cloudiness) * daytime -
            6.5 * elevationM / 1000.0;
  // Saturated air gives 0.4 °C at any hour; humidity 0.5 in mid-afternoon gives 7.9 °C.
  const double spread = 0.4 + (1.0 - humidity) * 15.0 * (0.75 + 0.25 * daytime);
  s.dewpointC = s.tempC - spread;
  // 13 °C at sea level puts the freezing level at 2 km, about 6,560 ft.
  s.freezingLevelFt = std::max(0.0, elevationFt + s.tempC / 6.5 * 1000.0 * kFtPerM);

  // Convection: warm, moist afternoons.
  s.capeJkg = std::max(0.0, (s.tempC - 14.0) * 160.0 * clamp01((humidity - 0.4) / 0.5) * (0.55 + 0.45 * daytime));

  // Precipitation from large-scale ascent, fronts and showers.
  const double stratiform = std::max(0.0, humidity - 0.74) * 14.0 + 5.0 * in.front * clamp01(humidity * 1.4);
  // Showers begin above 600 J/kg; 1,500 J/kg gives up to 1 mm/h, scaled by noise.
  const double showers = s.capeJkg > 600 ? (s.capeJkg - 600.0) / 900.0 * clamp01(0.5 + noise(latDeg, lonDeg, t, 60.0, 9)) : 0.0;
  s.precipMmH = stratiform + showers;
  // Rates of 0.15 mm/h or less count as dry and are reset to 0.
  if (s.precipMmH > 0.15) {
    const double aloft = s.tempC + 4.0 * in.front;  // a warm nose above the cold side of a front
    // The checks run in order: snow at -1 °C or colder, freezing rain just above that when a front
    // warms the air aloft, snow below 1 °C, drizzle for light rain without showers, otherwise
    // rain.
    if (s.tempC <= -1.0) s.precipitation = Precipitation::Snow;
    else if (s.tempC < 0.5 && aloft > 1.5) s.precipitation = Precipitation::FreezingRain;
    else if (s.tempC < 1.0) s.precipitation = Precipitation::Snow;
    else if (s.precipMmH < 0.6 && showers == 0.0) s.precipitation = Precipitation::Drizzle;
    else s.precipitation = Precipitation::Rain;
  } else {
    s.precipMmH = 0;
  }
  // Needs both high CAPE and showers over 0.4 mm/h.
  s.thunderstorm = s.capeJkg > 1300 && showers > 0.4;

  // Sky: a low deck from the dew point spread, a middle deck in moist air, towers in convection.
  if (cloudiness > 0.08) {
    CloudDeck low;
    // 1 to 8 oktas; the base rises 410 ft per degree of spread, never below 200 ft.
    low.oktas = std::clamp(static_cast<int>(std::lround(cloudiness * 8.0)), 1, 8);
    low.baseFt = std::max(200.0, spread * 410.0);
    low.convective = s.capeJkg > 500 && cloudiness > 0.3;
    s.clouds.push_back(low);
  }
  if (humidity > 0.55) {
    CloudDeck mid;
    mid.oktas = std::clamp(static_cast<int>(std::lround((humidity - 0.45) * 12.0)), 1, 8);
    mid.baseFt = 8000.0 + 4000.0 * (0.5 + 0.5 * noise(latDeg, lonDeg, t, 400.0, 13));
    // A mid deck is added only if there is no low deck or its base is at least 1,000 ft above it,
    // so the lower deck always comes first.
    if (s.clouds.empty() || mid.baseFt > s.clouds.front().baseFt + 1000) s.clouds.push_back(mid);
  }

  // Visibility: haze in humid air, cut by precipitation; fog in near-saturated calm air.
  double vis = 30000.0 * (1.0 - 0.85 * std::pow(humidity, 4));
  if (s.precipitation == Precipitation::Snow) vis = std::min(vis, 6000.0 / (1.0 + 1.5 * s.precipMmH));
  else if (s.precipitation != Precipitation::None) vis = std::min(vis, 14000.0 / (1.0 + 0.9 * s.precipMmH));
  if (s.thunderstorm) vis = std::min(vis, 4000.0);
  const double calm = clamp01(1.0 - s.windSpeedKt / 8.0);
  // Fog needs a spread under 1.2 °C, wind under about 6.4 kt and a time away from the afternoon.
  if (spread < 1.2 && calm > 0.2 && daytime < 0.3) {
    s.fog = true;
    vis = std::min(vis, 100.0 + 700.0 * (spread / 1.2) + 300.0 * (1.0 - calm));
  }
  s.visibilityM = std::max(50.0, vis);
  // Fog, mist and haze exclude one another, checked in that order.
  s.mist = !s.fog && s.visibilityM >= 1000 && s.visibilityM <= 5000 && spread < 3.0;
  s.haze = !s.fog && !s.mist && s.visibilityM <= 5000 && s.precipitation == Precipitation::None;
  // Fog under a low deck below 500 ft makes that deck overcast.
  if (s.fog && !s.clouds.empty() && s.clouds.front().baseFt < 500) s.clouds.front().oktas = 8;

  // Gusts in a well-mixed afternoon or in showers.
  const double gustiness = 0.25 + 0.25 * std::max(0.0, daytime) + (s.thunderstorm ? 0.5 : 0.0) + 0.1 * noise(latDeg, lonDeg, t, 80.0, 17);
  // No gust below 12 kt; a gust is the mean speed times (1 + gustiness).
  if (s.windSpeedKt >= 12) s.gustKt = s.windSpeedKt * (1.0 + gustiness);

  if (withLevels) {
    // The systems for this time are already cached, so the column reuses them.
    const Column c = column(latDeg, lonDeg, time);
    for (std::size_t i = 0; i < kStandardLevels.size(); ++i) s.levels[i] = level(c, kStandardLevels[i]);
  }
  return s;
}

}  // namespace vireo::weather
