#pragma once
// The enroute map style document (version 8) that the backend serves.
#include <nlohmann/json.hpp>
#include <string>

namespace vireo::map {

// Where the style's sources, glyphs and sprite are fetched from.
struct ResourceUrls {
  std::string base;  // scheme://host[:port], no trailing slash
  std::string vectorTiles(const std::string& set) const { return base + "/map-data/tiles/" + set + "/{z}/{x}/{y}.pbf"; }
  std::string glyphs() const { return base + "/map-data/fonts/{fontstack}/{range}.pbf"; }
  std::string sprite() const { return base + "/map-data/sprite/sprite"; }
  std::string relief() const { return base + "/map-data/raster/relief/{z}/{x}/{y}.png"; }
  std::string imagery() const { return base + "/map-data/imagery/tile/{z}/{y}/{x}"; }
  std::string demTileJson() const { return base + "/map-data/terrain/dem.json"; }
  std::string demTiles() const { return base + "/map-data/terrain/dem/{z}/{x}/{y}.png"; }
  std::string terrarium() const { return base + "/map-data/terrain/terrarium/{z}/{x}/{y}.png"; }
};

inline constexpr int kDemMaxZoom = 12;
inline constexpr int kReliefMaxZoom = 10;
inline constexpr int kImageryMaxZoom = 19;

nlohmann::json buildStyle(const ResourceUrls& urls);
nlohmann::json buildDemTileJson(const ResourceUrls& urls);

}  // namespace vireo::map
