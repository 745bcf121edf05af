#include <gtest/gtest.h>

#include "world.hpp"

namespace vireo::map {
namespace {

// Two unit squares side by side, quantised, sharing the arc x = 1 (used reversed by the second).
constexpr const char* kTopology = R"({
  "type": "Topology",
  "transform": {"scale": [1, 1], "translate": [10, 20]},
  "objects": {"countries": {"type": "GeometryCollection", "geometries": [
    {"type": "Polygon", "arcs": [[0, 1]]},
    {"type": "MultiPolygon", "arcs": [[[2, -1]]]}
  ]}},
  "arcs": [
    [[1, 0], [0, 1]],
    [[1, 1], [-1, 0], [0, -1], [1, 0]],
    [[1, 0], [1, 0], [0, 1], [-1, 0]]
  ]
})";

TEST(TopoJson, DecodesQuantisedArcsReversedReferencesAndSharedBorders) {
  const auto shapes = decodeTopology(kTopology, "countries");
  ASSERT_EQ(shapes.polygons.size(), 2u);
  const auto& west = shapes.polygons[0].rings.at(0);
  ASSERT_EQ(west.size(), 5u);  // arcs joined without repeating the joint
  EXPECT_DOUBLE_EQ(west.front().lon, 11);
  EXPECT_DOUBLE_EQ(west.front().lat, 20);
  EXPECT_DOUBLE_EQ(west.back().lon, 11);
  const auto& east = shapes.polygons[1];
  EXPECT_DOUBLE_EQ(east.box.west, 11);
  EXPECT_DOUBLE_EQ(east.box.east, 12);
  // The last point of the reversed shared arc is that arc's first point.
  EXPECT_DOUBLE_EQ(east.rings[0].back().lat, 20);
  ASSERT_EQ(shapes.sharedBorders.size(), 1u);
  EXPECT_DOUBLE_EQ(shapes.sharedBorders[0].box.west, 11);
  EXPECT_DOUBLE_EQ(shapes.sharedBorders[0].box.east, 11);
}

TEST(TopoJson, RejectsMalformedDocuments) {
  const char* bad[] = {"{", R"({"type":"FeatureCollection"})",
                       R"({"type":"Topology","objects":{"countries":{"type":"Polygon","arcs":[[7]]}},"arcs":[]})",
                       R"({"type":"Topology","objects":{},"arcs":[]})"};
  for (const char* doc : bad) EXPECT_THROW(decodeTopology(doc, "countries"), std::runtime_error) << doc;
}

TEST(CoastDistance, IsPositiveInsideLandAndNegativeOutside) {
  const auto shapes = decodeTopology(kTopology, "countries");
  const CoastDistanceField field(shapes.polygons, 0.25);
  EXPECT_TRUE(field.isLand(11.5, 20.5));
  EXPECT_TRUE(field.isLand(10.5, 20.5));
  EXPECT_FALSE(field.isLand(13.5, 20.5));
  EXPECT_LT(field.kmAt(15, 20.5), field.kmAt(13, 20.5));  // further out is further from the coast
}

}  // namespace
}  // namespace vireo::map
