#pragma once
// A synthetic, deterministic elevation model: land and sea follow the Natural Earth coast,
// relief comes from layered noise plus a few authored massifs in the demo region, and
// known airports sit at their published elevations.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "tile_math.hpp"
#include "world.hpp"

namespace vireo::map {

struct ElevationAnchor {
  LonLat position;
  double elevationM = 0;
};

struct Massif {
  LonLat centre;
  double radiusKm = 50;
  double peakM = 1500;
};

// Smooth deterministic noise in [0, 1] for surface texture (scale: about a tenth of a degree).
double textureNoise(double lon, double lat);

// The demo region: outside its authored massifs it is plains and hills.
inline constexpr GeoBox kDemoRegion{112.0, 27.0, 125.0, 43.0};

// The authored mountains of the demo region.
std::vector<Massif> demoMassifs();

class ElevationModel {
 public:
  // The coast field is asked for on the first height query.
  ElevationModel(std::function<const CoastDistanceField&()> coast, std::vector<ElevationAnchor> anchors,
                 std::vector<Massif> massifs = demoMassifs());
  // Metres above mean sea level (negative at sea).
  double heightAt(double lon, double lat) const;
  // Highest of a regular sampling of the box, for minimum-altitude grids.
  double maxHeightIn(const GeoBox& box, int samplesPerSide) const;

 private:
  double withAnchors(double lon, double lat, double h) const;
  std::function<const CoastDistanceField&()> coast_;
  std::vector<ElevationAnchor> anchors_;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> anchorCells_;  // half-degree cells
  std::vector<Massif> massifs_;
};

}  // namespace vireo::map
