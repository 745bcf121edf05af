// Precipitation radar from the synthetic atmosphere: a frame list every ten minutes (past
// frames and a short nowcast) and 512-pixel PNG tiles of reflectivity per frame.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "atmosphere.hpp"
#include "tile_cache.hpp"

namespace vireo::weather {

class RadarImagery {
 public:
  static constexpr std::int64_t kFrameStep = 600;
  static constexpr int kPastFrames = 13;
  static constexpr int kNowcastFrames = 3;
  static constexpr int kMaxZoom = 7;
  static constexpr int kTileSize = 512;
  static constexpr const char* kPathPrefix = "/radar-data/frames/";

  RadarImagery(const Atmosphere& atmosphere, std::size_t cacheBytes = 96u << 20);

  // Frame times at `now`: past frames ending at the last ten-minute mark, then the nowcast.
  static std::vector<std::int64_t> frameTimes(std::int64_t now);
  // The index document: `host`, `radar.past` and `radar.nowcast` of {time, path}.
  static nlohmann::json index(const std::string& host, std::int64_t now);

  // The PNG of one tile, nullopt when the frame is not listed at `now` or the tile is off the grid.
  std::optional<map::TileCache::Blob> tile(std::int64_t frame, int z, int x, int y, std::int64_t now);
  // The RGBA pixels of one tile (no cache).
  std::vector<std::uint8_t> render(std::int64_t frame, int z, int x, int y) const;

  map::TileCache::Stats cacheStats() const { return cache_.stats(); }

 private:
  const Atmosphere& atmosphere_;
  map::TileCache cache_;
};

// Reflectivity (dBZ) of a rain rate in mm/h, from Z = 200 R^1.6; -inf for no rain.
double reflectivityDbz(double rateMmH);

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
// The radar colour of a reflectivity; snow has its own scale. Transparent below the lowest echo.
Rgba radarColour(double dbz, bool snow);

}  // namespace vireo::weather
