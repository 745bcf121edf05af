#pragma once
// The Natural Earth basemap (land, country boundaries) decoded from TopoJSON, and a
// land/sea distance field derived from it for the elevation model and the rasters.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tile_math.hpp"

namespace vireo::map {

using GeoRing = std::vector<LonLat>;

struct GeoPolygon {
  std::vector<GeoRing> rings;  // exterior first
  GeoBox box;
};

struct GeoLine {
  std::vector<LonLat> points;
  GeoBox box;
};

// Shapes of one TopoJSON document.
struct TopologyShapes {
  std::vector<GeoPolygon> polygons;     // every polygon of the named object
  std::vector<GeoLine> sharedBorders;   // arcs used by two different geometries
};

// Decodes object `objectName` of a TopoJSON topology (quantised or not). Throws
// std::runtime_error on malformed input.
TopologyShapes decodeTopology(std::string_view json, const std::string& objectName);

// Signed distance to the coast on a regular lon/lat grid: positive on land, negative at sea,
// in kilometres.
class CoastDistanceField {
 public:
  CoastDistanceField(const std::vector<GeoPolygon>& land, double cellDegrees);
  double kmAt(double lon, double lat) const;  // bilinear
  bool isLand(double lon, double lat) const { return kmAt(lon, lat) > 0; }

 private:
  double at(long col, long row) const;
  double cell_;
  long cols_, rows_;
  std::vector<float> km_;
};

class WorldBasemap {
 public:
  // Reads land-110m.json and countries-50m.json from `atlasDir` (the world-atlas package).
  explicit WorldBasemap(const std::filesystem::path& atlasDir);

  const std::vector<GeoPolygon>& landFor(int zoom) const { return zoom < 3 ? land110_ : land50_; }
  const std::vector<GeoLine>& countryBorders() const { return borders_; }
  // Built on first use: the raster and terrain tiles need it, the vector tiles do not.
  const CoastDistanceField& coast() const;

 private:
  std::vector<GeoPolygon> land110_;
  std::vector<GeoPolygon> land50_;
  std::vector<GeoLine> borders_;
  mutable std::once_flag coastOnce_;
  mutable std::unique_ptr<CoastDistanceField> coast_;
};

// Reads a whole file; throws std::runtime_error naming the path when it cannot.
std::string readFile(const std::filesystem::path& path);

}  // namespace vireo::map
