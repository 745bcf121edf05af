#pragma once
// Vector tile encoding (and a small decoder used by tests and tools).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace vireo::map {

struct Point {
  double x = 0;
  double y = 0;
};
using Ring = std::vector<Point>;
using Polygon = std::vector<Ring>;  // exterior first, then holes

using PropValue = std::variant<std::string, double, std::int64_t, bool>;
using Properties = std::vector<std::pair<std::string, PropValue>>;

// One layer of a tile. Geometry is given in the tile's pixel space (0..extent) and clipped
// to the extent plus a buffer, so features crossing tile edges join up when drawn.
class MvtLayer {
 public:
  explicit MvtLayer(std::string name, std::uint32_t extent = 4096, std::uint32_t buffer = 64);

  void addPoint(Point p, const Properties& props);
  void addLine(const std::vector<Point>& line, const Properties& props);
  // Each polygon's exterior is wound clockwise on screen and its holes the other way,
  // whatever the input winding.
  void addPolygons(const std::vector<Polygon>& polygons, const Properties& props);

  const std::string& name() const { return name_; }
  bool empty() const { return features_.empty(); }
  std::size_t featureCount() const { return features_.size(); }
  std::string encode() const;

 private:
  struct Feature {
    int type;
    std::vector<std::uint32_t> tags;
    std::vector<std::uint32_t> geometry;
  };
  std::vector<std::uint32_t> tagsFor(const Properties& props);

  std::string name_;
  std::uint32_t extent_;
  double lo_, hi_;
  std::vector<Feature> features_;
  std::vector<std::string> keys_;
  std::unordered_map<std::string, std::uint32_t> keyIndex_;
  std::vector<PropValue> values_;
  std::map<PropValue, std::uint32_t> valueIndex_;
};

// Concatenates encoded layers into one tile; empty layers are left out.
std::string encodeTile(const std::vector<MvtLayer>& layers);

// Clipping helpers, exposed for tests.
std::vector<std::vector<Point>> clipLine(const std::vector<Point>& line, double lo, double hi);
Ring clipRing(const Ring& ring, double lo, double hi);
double signedArea(const Ring& ring);

// Decoded form of a tile, for checks and tools.
struct DecodedFeature {
  int type = 0;  // 1 point, 2 line, 3 polygon
  std::map<std::string, PropValue> props;
  std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> parts;  // rings or lines
};
struct DecodedLayer {
  std::string name;
  std::uint32_t extent = 4096;
  std::vector<DecodedFeature> features;
};
// Throws std::runtime_error on malformed input.
std::vector<DecodedLayer> decodeTile(std::string_view data);

}  // namespace vireo::map
