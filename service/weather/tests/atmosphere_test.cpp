#include "atmosphere.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

namespace vireo::weather {
namespace {

constexpr std::int64_t kNow = 1797400800;  // 2026-12-16 06:00 UTC

struct Place {
  double lat, lon;
};

std::vector<Place> places(int count, unsigned seed = 7) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> lat(-70, 70), lon(-180, 180);
  std::vector<Place> out;
  for (int i = 0; i < count; ++i) out.push_back({lat(rng), lon(rng)});
  return out;
}

TEST(Atmosphere, SameSeedAndTimeGiveTheSameState) {
  const Atmosphere a(17), b(17), c(18);
  int differs = 0;
  for (const auto& p : places(50)) {
    const auto x = a.sample(p.lat, p.lon, kNow), y = b.sample(p.lat, p.lon, kNow), z = c.sample(p.lat, p.lon, kNow);
    EXPECT_EQ(x.mslPressureHpa, y.mslPressureHpa);
    EXPECT_EQ(x.tempC, y.tempC);
    EXPECT_EQ(x.windDirDeg, y.windDirDeg);
    EXPECT_EQ(x.levels[3].windSpeedKt, y.levels[3].windSpeedKt);
    if (x.mslPressureHpa != z.mslPressureHpa) ++differs;
  }
  EXPECT_GT(differs, 40);  // another seed is another atmosphere
}

// A minute or a kilometre apart the state moves a little, including when systems are reborn.
TEST(Atmosphere, ContinuousInTimeAndSpace) {
  const Atmosphere a(17);
  double worstPressure = 0, worstTemp = 0, worstWind = 0;
  for (const auto& p : places(40)) {
    for (std::int64_t t = kNow; t < kNow + 9 * 86400; t += 7 * 3600 + 17) {
      const auto s = a.sample(p.lat, p.lon, t, 0, false);
      for (const auto& n : {a.sample(p.lat, p.lon, t + 60, 0, false), a.sample(p.lat + 0.009, p.lon, t, 0, false)}) {
        worstPressure = std::max(worstPressure, std::abs(n.mslPressureHpa - s.mslPressureHpa));
        worstTemp = std::max(worstTemp, std::abs(n.tempC - s.tempC));
        const double du = n.windSpeedKt * std::sin(n.windDirDeg * M_PI / 180) - s.windSpeedKt * std::sin(s.windDirDeg * M_PI / 180);
        const double dv = n.windSpeedKt * std::cos(n.windDirDeg * M_PI / 180) - s.windSpeedKt * std::cos(s.windDirDeg * M_PI / 180);
        worstWind = std::max(worstWind, std::hypot(du, dv));
      }
    }
  }
  EXPECT_LT(worstPressure, 0.3);
  EXPECT_LT(worstTemp, 0.3);
  EXPECT_LT(worstWind, 2.0);
}

// Outside the tropics the wind keeps low pressure on its left in the north and on its right in
// the south (turned somewhat towards the low by friction).
TEST(Atmosphere, SurfaceWindFollowsThePressureField) {
  const Atmosphere a(17);
  int agree = 0, total = 0;
  for (const auto& p : places(600, 11)) {
    if (std::abs(p.lat) < 25) continue;
    const auto s = a.sample(p.lat, p.lon, kNow, 0, false);
    const double d = 0.5;
    const double gx = (a.pressure(p.lat, p.lon + d / std::cos(p.lat * M_PI / 180), kNow) -
                       a.pressure(p.lat, p.lon - d / std::cos(p.lat * M_PI / 180), kNow));
    const double gy = a.pressure(p.lat + d, p.lon, kNow) - a.pressure(p.lat - d, p.lon, kNow);
    if (std::hypot(gx, gy) < 0.3 || s.windSpeedKt < 5) continue;
    // Wind blows towards (dir + 180); its left is the direction rotated +90° counterclockwise.
    const double to = (s.windDirDeg + 180) * M_PI / 180;
    const double u = std::sin(to), v = std::cos(to);
    const double leftX = -v, leftY = u;
    const double towardsLowOnLeft = -(gx * leftX + gy * leftY);  // > 0 when pressure falls to the left
    ++total;
    if ((p.lat > 0) == (towardsLowOnLeft > 0)) ++agree;
  }
  ASSERT_GT(total, 100);
  EXPECT_GT(agree, total * 9 / 10);
}

TEST(Atmosphere, SeasonsDayAndHeight) {
  const Atmosphere a(17);
  constexpr std::int64_t kJuly = 1784073600, kJanuary = 1768435200;  // 15 Jul / 15 Jan 2026, 00 UTC
  double north = 0, south = 0, afternoon = 0, dawn = 0;
  for (const auto& p : places(100, 3)) {
    const double lat = 40 + std::abs(p.lat) / 5;
    north += a.sample(lat, p.lon, kJuly, 0, false).tempC - a.sample(lat, p.lon, kJanuary, 0, false).tempC;
    south += a.sample(-lat, p.lon, kJanuary, 0, false).tempC - a.sample(-lat, p.lon, kJuly, 0, false).tempC;
    // 15:00 and 05:00 local solar time at this longitude.
    const auto at = [&](double solarHour) {
      return kJuly + static_cast<std::int64_t>(std::fmod(solarHour - p.lon / 15.0 + 48.0, 24.0) * 3600);
    };
    afternoon += a.sample(lat, p.lon, at(15), 0, false).tempC;
    dawn += a.sample(lat, p.lon, at(5), 0, false).tempC;
  }
  EXPECT_GT(north / 100, 10);
  EXPECT_GT(south / 100, 10);
  EXPECT_GT((afternoon - dawn) / 100, 3);

  for (const auto& p : places(30, 5)) {
    const auto s = a.sample(p.lat, p.lon, kNow, 2000);
    for (std::size_t i = 1; i < s.levels.size(); ++i) {
      EXPECT_GT(s.levels[i].altitudeFt, s.levels[i - 1].altitudeFt);
      EXPECT_LE(s.levels[i].tempC, s.levels[i - 1].tempC + 1e-9);
      EXPECT_GE(s.levels[i].icing, 0.0);
      EXPECT_LE(s.levels[i].turbulence, 1.0);
    }
    if (s.tempC > 0) {
      EXPECT_GT(s.freezingLevelFt, 2000);
    }
    const auto direct = a.level(p.lat, p.lon, kNow, 500);
    EXPECT_DOUBLE_EQ(direct.windSpeedKt, s.levels[3].windSpeedKt);
  }
}

// Over the globe and a few days every kind of weather occurs, in sensible proportions.
TEST(Atmosphere, ProducesVariedWeather) {
  const Atmosphere a(17);
  int rain = 0, snow = 0, thunder = 0, fog = 0, overcast = 0, n = 0;
  for (const auto& p : places(400, 9)) {
    for (std::int64_t t = kNow; t < kNow + 4 * 86400; t += 6 * 3600 + 1234) {
      const auto s = a.sample(p.lat, p.lon, t, 0, false);
      ++n;
      rain += s.precipitation == Precipitation::Rain || s.precipitation == Precipitation::Drizzle;
      snow += s.precipitation == Precipitation::Snow;
      thunder += s.thunderstorm;
      fog += s.fog;
      overcast += !s.clouds.empty() && s.clouds.front().oktas == 8;
      EXPECT_GT(s.visibilityM, 0);
      EXPECT_LE(s.dewpointC, s.tempC);
    }
  }
  for (int count : {rain, snow, thunder, fog, overcast}) {
    EXPECT_GT(count, 0);
    EXPECT_LT(count, n / 2);
  }
}

// Places asked in turn at different times and of different atmospheres each get their own
// state, the same as asked alone on a fresh thread (the systems of the last time are reused).
TEST(Atmosphere, InterleavedTimesAndAtmospheresGiveTheirOwnStates) {
  const Atmosphere a(17), c(18);
  struct Ask {
    const Atmosphere* atmosphere;
    std::int64_t time;
  };
  const std::vector<Ask> asks = {{&a, kNow}, {&a, kNow + 7200}, {&c, kNow}, {&a, kNow}, {&c, kNow + 7200}, {&a, kNow + 7200}};
  const auto alone = [](const Ask& ask, double lat, double lon) {
    AtmosphereState state;
    std::thread([&] { state = ask.atmosphere->sample(lat, lon, ask.time); }).join();
    return state;
  };
  for (const auto& p : places(6)) {
    for (const Ask& ask : asks) {
      const auto interleaved = ask.atmosphere->sample(p.lat, p.lon, ask.time);
      const auto reference = alone(ask, p.lat, p.lon);
      EXPECT_EQ(interleaved.mslPressureHpa, reference.mslPressureHpa);
      EXPECT_EQ(interleaved.windSpeedKt, reference.windSpeedKt);
      EXPECT_EQ(interleaved.levels[3].windSpeedKt, reference.levels[3].windSpeedKt);
      EXPECT_EQ(ask.atmosphere->level(p.lat, p.lon, ask.time, 500).windDirDeg, reference.levels[3].windDirDeg);
    }
  }
}

}  // namespace
}  // namespace vireo::weather
