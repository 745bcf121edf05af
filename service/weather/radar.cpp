/*
 * Turns the synthetic atmosphere's rain rates into radar tiles. frameTimes fixes the list of
 * frames on the ten-minute grid, index publishes that list with paths, and tile checks each
 * request against the same list before rendering through the cache sized by cacheBytes. render
 * samples the model on a 65 by 65 lattice per tile, interpolates the rain rate bilinearly for each
 * pixel and takes the snow flag from the nearest lattice point. It then maps rate to dBZ and dBZ
 * to a colour on the rain or snow ramp, with alpha rising over the weakest echoes.
 */
#include "radar.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "png.hpp"
#include "tile_math.hpp"

namespace vireo::weather {

namespace {

// One colour stop: at is the position on the 0..1 echo scale, and r, g and b give the colour at
// that position.
struct Stop {
  double at;
  std::uint8_t r, g, b;
};

// The legend's colours, over the echo range below.
constexpr std::array<Stop, 7> kRain = {{{0.00, 0x74, 0xf3, 0x6d},
                                        {0.14, 0x1f, 0x7b, 0x2f},
                                        {0.30, 0xf7, 0xf4, 0x5f},
                                        {0.44, 0xff, 0x9d, 0x2b},
                                        {0.58, 0xff, 0x3f, 0x2f},
                                        {0.76, 0xff, 0x2f, 0x98},
                                        {1.00, 0x9f, 0x52, 0xff}}};
constexpr std::array<Stop, 4> kSnow = {{{0.00, 0xd6, 0xf1, 0xff},
                                        {0.30, 0x8f, 0xc8, 0xff},
                                        {0.60, 0x3f, 0x7f, 0xf0},
                                        {1.00, 0x1c, 0x2f, 0xa8}}};
// Echoes below kMinDbz draw nothing, and kMaxDbz maps to the end of each ramp; for example 35 dBZ
// gives t = (35 - 5) / 60 = 0.5.
constexpr double kMinDbz = 5.0, kMaxDbz = 65.0;
// Samples of the model per tile side; pixels between them are interpolated.
constexpr int kLattice = 64;

// Searches from stop 1 for the first stop at or beyond t, so a and b are always neighbouring stops
// (this needs N >= 2), and mixes them linearly. With the rain ramp, t = 0.22 lies between 0.14 and
// 0.30, which gives f = 0.5.
template <std::size_t N>
Rgba ramp(const std::array<Stop, N>& stops, double t) {
  t = std::clamp(t, 0.0, 1.0);
  std::size_t i = 1;
  while (i + 1 < N && stops[i].at < t) ++i;
  const Stop& a = stops[i - 1];
  const Stop& b = stops[i];
  // Guards against two stops at the same position, which would divide by zero.
  const double f = b.at > a.at ? std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0) : 0.0;
  const auto mixc = [f](std::uint8_t x, std::uint8_t y) {
    // The channels are promoted to int, so y - x can be negative; the rounded result stays between
    // the two endpoints.
    return static_cast<std::uint8_t>(std::lround(x + (y - x) * f));
  };
  return {mixc(a.r, b.r), mixc(a.g, b.g), mixc(a.b, b.b), 255};
}

}  // namespace

double reflectivityDbz(double rateMmH) {
  // The negated test also catches NaN and zero; the -inf result then fails radarColour's
  // threshold.
  if (!(rateMmH > 0)) return -INFINITY;
  // For example, 1 mm/h gives 10 log10(200) ≈ 23 dBZ, and 10 mm/h gives about 39 dBZ.
  return 10.0 * std::log10(200.0 * std::pow(rateMmH, 1.6));
}

Rgba radarColour(double dbz, bool snow) {
  // NaN and -inf fall through here as well and return the default, fully transparent colour.
  if (!(dbz >= kMinDbz)) return {};
  const double t = (dbz - kMinDbz) / (kMaxDbz - kMinDbz);
  Rgba c = snow ? ramp(kSnow, t) : ramp(kRain, t);
  // The faintest echoes fade in over the first 5 dBZ.
  c.a = static_cast<std::uint8_t>(std::lround(225.0 * std::clamp((dbz - kMinDbz) / 5.0, 0.35, 1.0)));
  return c;
}

RadarImagery::RadarImagery(const Atmosphere& atmosphere, std::size_t cacheBytes)
    : atmosphere_(atmosphere), cache_(cacheBytes, 2) {}

std::vector<std::int64_t> RadarImagery::frameTimes(std::int64_t now) {
  // Floors now to the previous multiple of kFrameStep; the double modulo keeps negative times
  // right, so now = -1 gives last = -600 rather than 0.
  const std::int64_t last = now - ((now % kFrameStep) + kFrameStep) % kFrameStep;
  std::vector<std::int64_t> out;
  // Oldest first: the past frames end at last, and the nowcast frames follow after it.
  for (int i = kPastFrames - 1; i >= 0; --i) out.push_back(last - i * kFrameStep);
  for (int i = 1; i <= kNowcastFrames; ++i) out.push_back(last + i * kFrameStep);
  return out;
}

nlohmann::json RadarImagery::index(const std::string& host, std::int64_t now) {
  const auto times = frameTimes(now);
  nlohmann::json past = nlohmann::json::array(), nowcast = nlohmann::json::array();
  for (std::size_t i = 0; i < times.size(); ++i) {
    // The first kPastFrames entries go to the past list and the rest to the nowcast, matching the
    // order frameTimes produces.
    nlohmann::json frame{{"time", times[i]}, {"path", kPathPrefix + std::to_string(times[i])}};
    (static_cast<int>(i) < kPastFrames ? past : nowcast).push_back(std::move(frame));
  }
  return {{"version", "2.0"},
          {"generated", now},
          {"host", host},
          {"radar", {{"past", past}, {"nowcast", nowcast}}}};
}

std::vector<std::uint8_t> RadarImagery::render(std::int64_t frame, int z, int x, int y) const {
  // Rain rate and snow flag on a lattice over the tile (one more sample than cells per side).
  constexpr int n = kLattice + 1;
  std::vector<double> rate(n * n);
  std::vector<std::uint8_t> snow(n * n);
  // A zoom level has 2^z tiles per side, so the tile index plus a lattice fraction, divided by the
  // scale, gives a normalised Mercator coordinate.
  const double scale = std::ldexp(1.0, z);
  for (int j = 0; j < n; ++j) {
    const double lat = map::latFromMercY((y + static_cast<double>(j) / kLattice) / scale);
    for (int i = 0; i < n; ++i) {
      const double lon = map::lonFromMercX((x + static_cast<double>(i) / kLattice) / scale);
      const auto s = atmosphere_.sample(lat, lon, frame, 0, false);
      rate[j * n + i] = s.precipMmH;
      snow[j * n + i] = s.precipitation == Precipitation::Snow;
    }
  }
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kTileSize) * kTileSize * 4);
  // 512 / 64 = 8 pixels per lattice cell.
  constexpr double cell = static_cast<double>(kTileSize) / kLattice;
  for (int py = 0; py < kTileSize; ++py) {
    // Pixels are sampled at their centres, so py = 0 gives fy = 0.0625. The min keeps j + 1 inside
    // the 65-sample lattice.
    const double fy = (py + 0.5) / cell;
    const int j = std::min(kLattice - 1, static_cast<int>(fy));
    const double ty = fy - j;
    for (int px = 0; px < kTileSize; ++px) {
      const double fx = (px + 0.5) / cell;
      const int i = std::min(kLattice - 1, static_cast<int>(fx));
      const double tx = fx - i;
      // Bilinear mix of the four surrounding lattice rates; the rate is interpolated before
      // conversion to dBZ.
      const double r = (rate[j * n + i] * (1 - tx) + rate[j * n + i + 1] * tx) * (1 - ty) +
                       (rate[(j + 1) * n + i] * (1 - tx) + rate[(j + 1) * n + i + 1] * tx) * ty;
      // The snow flag is not averaged: it is taken from the nearest corner, rounding tx and ty at
      // 0.5.
      const int ni = i + (tx >= 0.5), nj = j + (ty >= 0.5);
      const Rgba c = radarColour(reflectivityDbz(r), snow[nj * n + ni] != 0);
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(py) * kTileSize + px) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  }
  return rgba;
}

std::optional<map::TileCache::Blob> RadarImagery::tile(std::int64_t frame, int z, int x, int y, std::int64_t now) {
  // Off-grid tiles and frames missing from the current list are rejected before the cache is
  // touched, so only listed frames are ever rendered.
  if (!map::isValidTile({z, x, y}, kMaxZoom)) return std::nullopt;
  const auto times = frameTimes(now);
  if (std::find(times.begin(), times.end(), frame) == times.end()) return std::nullopt;
  // The key carries the frame as well as z/x/y, so each frame's tiles are cached under separate
  // keys; the lambda renders the tile and encodes it as PNG for that key.
  const std::string key = std::to_string(frame) + "/" + std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
  return cache_.get(key, [&]() -> std::optional<std::string> {
    map::Image image{kTileSize, kTileSize, 4, render(frame, z, x, y)};
    return map::encodePng(image);
  });
}

}  // namespace vireo::weather
