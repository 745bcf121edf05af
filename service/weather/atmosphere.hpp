// The service's synthetic atmosphere: a deterministic function of the seed, the
// place and the UTC time, continuous in both. Moving highs and lows (each with a
// trailing front) make the pressure field; the surface wind follows it, the
// temperature follows latitude, season, time of day and elevation, and humidity
// drives cloud, precipitation and visibility.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vireo::weather {

enum class Precipitation { None, Drizzle, Rain, Snow, FreezingRain };

struct CloudDeck {
  int oktas = 0;        // 1..8
  double baseFt = 0;    // above the ground
  bool convective = false;
};

// One standard pressure level.
struct LevelState {
  int pressureHpa = 0;
  double altitudeFt = 0;   // above mean sea level
  double tempC = 0;
  double windDirDeg = 0;   // from, true
  double windSpeedKt = 0;
  double icing = 0;        // 0 none .. 1 severe
  double turbulence = 0;   // 0 none .. 1 severe
};

inline constexpr std::array<int, 7> kStandardLevels = {850, 700, 600, 500, 300, 250, 200};

struct AtmosphereState {
  double mslPressureHpa = 1013.25;
  double tempC = 15, dewpointC = 10;      // at the ground
  double windDirDeg = 0, windSpeedKt = 0, gustKt = 0;  // gustKt 0 when not gusty
  double visibilityM = 10000;
  std::vector<CloudDeck> clouds;          // lowest first
  double precipMmH = 0;
  Precipitation precipitation = Precipitation::None;
  bool thunderstorm = false;
  bool fog = false, mist = false, haze = false;
  double capeJkg = 0;
  double freezingLevelFt = 0;             // above mean sea level
  std::array<LevelState, kStandardLevels.size()> levels{};
};

class Atmosphere {
 public:
  explicit Atmosphere(std::uint64_t seed);

  std::uint64_t seed() const { return seed_; }

  // The state at a place (degrees) and time (epoch seconds); `elevationFt` is the ground.
  // Without `withLevels` the standard levels are left empty (the surface costs far less).
  AtmosphereState sample(double latDeg, double lonDeg, std::int64_t time, double elevationFt = 0,
                         bool withLevels = true) const;
  // What every pressure level at a place shares (sea level pressure and temperature, the
  // surface wind, moisture sources): the costly part of a level, worked out once for all levels.
  struct Column {
    double latDeg = 0, lonDeg = 0;
    std::int64_t time = 0;
    double mslPressureHpa = 0, seaLevelTempK = 0;
    double surfaceU = 0, surfaceV = 0;  // m/s, before the growth with height
    double lowness = 0, front = 0;
  };
  Column column(double latDeg, double lonDeg, std::int64_t time) const;
  // One pressure level (hPa, any value from 1000 to 100) at a place and time.
  LevelState level(double latDeg, double lonDeg, std::int64_t time, int pressureHpa) const;
  LevelState level(const Column& column, int pressureHpa) const;
  // Mean sea level pressure alone (hPa).
  double pressure(double latDeg, double lonDeg, double time) const;

 private:
  struct System {
    double periodS, phase;     // life cycle: the system exists for one period, then is reborn elsewhere
    double amplitudeHpa;       // negative for a low
    double radiusKm;
    double speedEastKmH, speedNorthKmH;
    std::uint64_t key;
  };
  struct Placed {
    double lat, lon, amplitude, radiusKm, envelope, frontBearing;
    bool low;
  };
  struct Influence {
    double pressure, lowness, highness, front, coldSide;
  };

  // The systems at a time; the last answer is kept per thread, since a grid or a station's
  // levels ask for the same time many times in a row.
  const std::vector<Placed>& placeSystems(double time) const;
  std::vector<Placed> computePlaceSystems(double time) const;
  Influence influence(const std::vector<Placed>& systems, double lat, double lon) const;
  double noise(double lat, double lon, double time, double scaleKm, std::uint64_t channel) const;
  void surfaceWind(const std::vector<Placed>& systems, double lat, double lon, double& u, double& v) const;
  double seaLevelTemp(double lat, double lon, double time, double coldSide) const;

  std::uint64_t seed_;
  std::vector<System> systems_;
};

// Wind direction (degrees from, 0..360) and speed from eastward and northward components.
void windFromComponents(double u, double v, double& dirDeg, double& speed);

}  // namespace vireo::weather
