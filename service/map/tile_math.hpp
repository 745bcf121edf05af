#pragma once
// Web-Mercator tile arithmetic shared by every tile generator.
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

namespace vireo::map {

inline constexpr int kMaxZoom = 22;
inline constexpr double kMaxLatitude = 85.0511287798066;

struct LonLat {
  double lon = 0;
  double lat = 0;
};

struct TileId {
  int z = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const TileId&, const TileId&) = default;
};

// Geographic bounds of an area (degrees).
struct GeoBox {
  double west = 0, south = 0, east = 0, north = 0;
  bool intersects(const GeoBox& o) const {
    return west <= o.east && o.west <= east && south <= o.north && o.south <= north;
  }
  bool contains(LonLat p) const { return p.lon >= west && p.lon <= east && p.lat >= south && p.lat <= north; }
  GeoBox expanded(double deg) const { return {west - deg, south - deg, east + deg, north + deg}; }
};

// A tile address is valid when z is within the served range and x, y lie on the zoom's grid.
inline bool isValidTile(const TileId& t, int maxZoom = kMaxZoom) {
  if (t.z < 0 || t.z > maxZoom) return false;
  const std::int64_t n = std::int64_t{1} << t.z;
  return t.x >= 0 && t.y >= 0 && t.x < n && t.y < n;
}

// Normalised mercator coordinates: x and y in [0, 1], y growing southwards.
inline double mercX(double lon) { return (lon + 180.0) / 360.0; }
inline double mercY(double lat) {
  const double clamped = std::fmax(-kMaxLatitude, std::fmin(kMaxLatitude, lat));
  const double phi = clamped * std::numbers::pi / 180.0;
  return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0;
}
inline double lonFromMercX(double x) { return x * 360.0 - 180.0; }
inline double latFromMercY(double y) {
  const double n = std::numbers::pi * (1.0 - 2.0 * y);
  return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

inline GeoBox tileBounds(const TileId& t) {
  const double n = std::ldexp(1.0, t.z);
  return {lonFromMercX(t.x / n), latFromMercY((t.y + 1) / n), lonFromMercX((t.x + 1) / n),
          latFromMercY(t.y / n)};
}

// Projects geographic coordinates into a tile's own pixel space of the given extent.
struct TileProjection {
  TileId tile;
  double extent = 4096;
  double px(double lon) const { return (mercX(lon) * std::ldexp(1.0, tile.z) - tile.x) * extent; }
  double py(double lat) const { return (mercY(lat) * std::ldexp(1.0, tile.z) - tile.y) * extent; }
};

// Parses "z/x/y" path pieces; nullopt for anything but plain non-negative integers.
std::optional<int> parseTileNumber(const std::string& text);

}  // namespace vireo::map
