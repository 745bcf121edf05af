/*
 * Tests the vector tile code: features added to an MvtLayer go through encodeTile and are read
 * back with decodeTile. clipLine cuts lines at a buffered tile edge. The tests also cover polygon
 * winding, the dropping of features outside the buffer or without area, and the rejection of
 * malformed input.
 */
#include <gtest/gtest.h>

#include "mvt.hpp"

namespace vireo::map {
namespace {

// Checks that exactly one layer was decoded and returns it.
const DecodedLayer& only(const std::vector<DecodedLayer>& layers) {
  EXPECT_EQ(layers.size(), 1u);
  return layers.front();
}

TEST(Mvt, RoundTripsGeometryAndEveryPropertyType) {
  MvtLayer layer("things");
  // The point's coordinates are rounded on encoding: 100.4 becomes 100 and 200.6 becomes 201, as
  // the check below expects.
  layer.addPoint({100.4, 200.6}, {{"name", std::string("ZSPD")}, {"rank", std::int64_t{-3}}, {"f", 2.5}, {"ok", true}});
  layer.addLine({{0, 0}, {10, 0}, {10, 10}}, {{"name", std::string("A593")}});
  const auto decoded = decodeTile(encodeTile({layer}));
  const auto& l = only(decoded);
  EXPECT_EQ(l.name, "things");
  // 4096 is the extent a layer has when none is given.
  EXPECT_EQ(l.extent, 4096u);
  ASSERT_EQ(l.features.size(), 2u);
  const auto& p = l.features[0];
  // Type 1 is a point and type 2 is a line, following the vector tile geometry types.
  EXPECT_EQ(p.type, 1);
  EXPECT_EQ(std::get<std::string>(p.props.at("name")), "ZSPD");
  EXPECT_EQ(std::get<std::int64_t>(p.props.at("rank")), -3);
  EXPECT_EQ(std::get<double>(p.props.at("f")), 2.5);
  EXPECT_TRUE(std::get<bool>(p.props.at("ok")));
  EXPECT_EQ(p.parts.at(0).at(0), (std::pair<std::int32_t, std::int32_t>{100, 201}));
  const auto& line = l.features[1];
  EXPECT_EQ(line.type, 2);
  EXPECT_EQ(line.parts.at(0), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {10, 0}, {10, 10}}));
}

TEST(Mvt, ClipsLinesAtTheBufferedEdgeAndSplitsThem) {
  struct Case {
    const char* what;
    std::vector<Point> line;
    std::size_t parts;
  };
  const Case cases[] = {
      {"inside", {{10, 10}, {20, 20}}, 1},
      {"outside", {{-500, -500}, {-400, -400}}, 0},
      {"leaves and comes back", {{100, 100}, {100, 9000}, {200, 9000}, {200, 100}}, 2},
      {"crosses", {{-1000, 2000}, {6000, 2000}}, 1},
  };
  for (const auto& c : cases) {
    // The bounds -64 and 4160 are the 4096 extent widened by 64 on each side. The third line goes
    // past y 4160 and comes back, so it splits into two pieces.
    EXPECT_EQ(clipLine(c.line, -64, 4160).size(), c.parts) << c.what;
  }
  const auto crossing = clipLine({{-1000, 2000}, {6000, 2000}}, -64, 4160).at(0);
  // The crossing line is cut exactly where it meets each buffer edge.
  EXPECT_NEAR(crossing.front().x, -64, 1e-9);
  EXPECT_NEAR(crossing.back().x, 4160, 1e-9);
}

TEST(Mvt, PolygonsAreWoundExteriorClockwiseOnScreenAndHolesTheOtherWay) {
  MvtLayer layer("water");
  // Both rings given counter-clockwise on screen.
  const Ring outer{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}};
  const Ring hole{{20, 20}, {20, 80}, {80, 80}, {80, 20}, {20, 20}};
  // The encoder has to reverse both rings, so the exterior decodes with positive signedArea and
  // the hole with negative.
  layer.addPolygons({{outer, hole}}, {});
  const auto f = only(decodeTile(encodeTile({layer}))).features.at(0);
  ASSERT_EQ(f.parts.size(), 2u);
  auto area = [](const std::vector<std::pair<std::int32_t, std::int32_t>>& r) {
    Ring ring;
    for (auto [x, y] : r) ring.push_back({double(x), double(y)});
    return signedArea(ring);
  };
  EXPECT_GT(area(f.parts[0]), 0);
  EXPECT_LT(area(f.parts[1]), 0);
}

TEST(Mvt, DropsWhatLiesBeyondTheBuffer) {
  MvtLayer layer("x");
  layer.addPoint({-100, 10}, {});
  // This point lies past the -64 edge and this polygon lies wholly outside the buffer. The next
  // polygon's points are collinear, so it has no area.
  layer.addPolygons({{{{-900, -900}, {-800, -900}, {-800, -800}, {-900, -900}}}}, {});
  layer.addPolygons({{{{10, 10}, {20, 10}, {30, 10}, {10, 10}}}}, {});  // no area
  EXPECT_TRUE(layer.empty());
  // A tile whose layers are all empty encodes to an empty string.
  EXPECT_TRUE(encodeTile({layer}).empty());
}

TEST(Mvt, RejectsMalformedTiles) {
  // These bytes cannot be parsed as a tile, so decodeTile must throw.
  EXPECT_THROW(decodeTile(std::string("\x1a\x05\x0a\x03", 4)), std::runtime_error);
}

}  // namespace
}  // namespace vireo::map
