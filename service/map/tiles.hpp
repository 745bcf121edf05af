#pragma once
// Vector tile generators, one per layer set.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "elevation.hpp"
#include "mvt.hpp"
#include "hydro.hpp"
#include "navdata.hpp"
#include "places.hpp"
#include "tile_math.hpp"
#include "world.hpp"

namespace vireo::map {

struct LayerSet {
  std::string name;
  int minZoom;
  int maxZoom;
};

// The layer sets the style refers to, with the zoom range each is generated for.
const std::vector<LayerSet>& layerSets();
const LayerSet* findLayerSet(const std::string& name);

struct TileSources {
  const WorldBasemap& world;
  const PlaceIndex& places;
  const HydroBasemap& hydro;
  const NavDataSource& nav;
  const std::vector<AirspaceFeature>& airspaces;
  const ElevationModel& elevation;
};

// Grid minimum off-route altitude of the one-degree cell whose south-west corner is given,
// in hundreds of feet: highest terrain plus 1000 ft (2000 ft above 5000 ft), rounded up.
int gridMoraHundredsFt(const ElevationModel& model, int lonDeg, int latDeg);

class TileGenerator {
 public:
  explicit TileGenerator(TileSources sources) : src_(sources) {}
  // Encoded tile, or nullopt for an unknown set or a tile outside the set's range.
  std::optional<std::string> generate(const std::string& set, const TileId& tile) const;
  // The basemap's rivers and its place labels, each alone (the benchmark times them apart).
  MvtLayer waterwayLayer(const TileId& tile) const;
  MvtLayer placeLayer(const TileId& tile) const;

 private:
  std::string basemap(const TileId& tile) const;
  std::string enroute(const TileId& tile) const;
  std::string airspace(const TileId& tile) const;
  std::string amm(const TileId& tile) const;
  int moraFor(int lonDeg, int latDeg) const;
  TileSources src_;
  mutable std::mutex moraMutex_;
  mutable std::map<std::pair<int, int>, int> mora_;
};

}  // namespace vireo::map
