/*
 * Tests place loading and lookup. encode writes records in the length-prefixed, delta-coded form
 * that decodePlaces reads. PlaceIndex answers queries by bounding box and minimum population,
 * returning places in population order with a rank. minPopulationAt lowers the threshold as the
 * zoom increases.
 */
#include <gtest/gtest.h>

#include <protozero/pbf_writer.hpp>
#include <protozero/varint.hpp>

#include <cmath>

#include "places.hpp"

namespace vireo::map {
namespace {

struct Record {
  const char* name;
  std::uint32_t population;
  double lon, lat;
};

// Records as the package writes them: length-prefixed, coordinates as deltas in 1e-5 degrees.
std::string encode(const std::vector<Record>& records) {
  std::string out;
  // These hold the previous record's coordinates in units of 1e-5 degrees, so the first record's
  // delta is taken from zero. For example, 121.5 gives 12150000 and then 121.47 gives a delta of
  // -3000.
  std::int64_t lon = 0, lat = 0;
  for (const auto& r : records) {
    std::string msg;
    protozero::pbf_writer w(msg);
    w.add_sint64(1, 1);
    w.add_string(2, r.name);
    w.add_string(7, "PPL");
    w.add_uint64(9, r.population);
    const auto x = std::llround(r.lon * 1e5), y = std::llround(r.lat * 1e5);
    w.add_sint64(10, x - lon);
    w.add_sint64(11, y - lat);
    lon = x, lat = y;
    // A varint byte count comes before each message so the reader can find where each record ends.
    protozero::add_varint_to_buffer(&out, msg.size());
    out += msg;
  }
  return out;
}

TEST(Places, DecodesDeltaCoordinatesAndRanksByPopulation) {
  const std::string pbf =
      encode({{"Small", 1200, 121.5, 31.2}, {"Big", 2'000'000, 121.47, 31.23}, {"West", 50'000, -3.7, 40.4}});
  const auto places = decodePlaces(pbf);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_NEAR(places[2].pos.lon, -3.7, 1e-9);
  EXPECT_NEAR(places[2].pos.lat, 40.4, 1e-9);

  const PlaceIndex index(places);
  // The box is west, south, east, north, and the last argument is the minimum population. Results
  // come largest first, so Big has rank 1.
  const auto all = index.query({-180, -90, 180, 90}, 0);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name, "Big");
  EXPECT_EQ(all[0]->rank, 1u);
  EXPECT_EQ(all[2]->name, "Small");

  const auto china = index.query({120, 30, 123, 32}, 0);
  ASSERT_EQ(china.size(), 2u);
  // A minimum of 10000 drops Small (1200), which leaves only Big inside the box.
  EXPECT_EQ(index.query({120, 30, 123, 32}, 10'000).size(), 1u);
}

TEST(Places, RejectsMalformedRecords) {
  const std::string good = encode({{"Town", 5000, 10, 50}});
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"length past the end", good.substr(0, good.size() - 3)},
      {"record without a name", encode({{"", 5000, 10, 50}})},
      {"coordinates off the globe", encode({{"Nowhere", 5000, 200, 50}})},
  };
  for (const auto& c : cases) EXPECT_THROW(decodePlaces(c.data), std::runtime_error) << c.name;
}

TEST(Places, MorePlacesAsTheMapZoomsIn) {
  // The threshold must never rise as z grows, and it reaches zero at zoom 11.
  for (int z = 1; z <= 11; ++z) EXPECT_LE(minPopulationAt(z), minPopulationAt(z - 1)) << z;
  EXPECT_EQ(minPopulationAt(11), 0u);
  EXPECT_GE(minPopulationAt(2), 1'000'000u);
}

}  // namespace
}  // namespace vireo::map
