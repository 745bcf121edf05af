/*
 * Decodes populated places from a length-prefixed protobuf stream and indexes them for label
 * queries by box and minimum population. PlaceIndex sorts places by population once, assigns ranks
 * and files each place's index into a one-degree cell. Because cell lists keep that order, query()
 * can stop scanning a cell at the first place below the population cut, then return the hits most
 * populous first.
 */
#include "places.hpp"

#include <protozero/pbf_reader.hpp>
#include <protozero/varint.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "world.hpp"

namespace vireo::map {
namespace {

constexpr int kCellCols = 360, kCellRows = 180;

// Maps a position to a cell of the 360 by 180 grid, clamping edges: lon 180 lands in column 359.
// Lon -0.5, lat 51.5 gives column 179, row 141, index 141*360+179 = 50939.
std::size_t cellOf(LonLat p) {
  const int col = std::clamp(static_cast<int>(std::floor(p.lon + 180)), 0, kCellCols - 1);
  const int row = std::clamp(static_cast<int>(std::floor(p.lat + 90)), 0, kCellRows - 1);
  return std::size_t(row) * kCellCols + std::size_t(col);
}

}  // namespace

std::vector<Place> decodePlaces(std::string_view pbf) {
  std::vector<Place> out;
  // Declared outside the record loop because coordinates are deltas that accumulate across
  // records.
  std::int64_t lon = 0, lat = 0;
  const char* data = pbf.data();
  const char* end = data + pbf.size();
  try {
    while (data < end) {
      const std::uint64_t len = protozero::decode_varint(&data, end);
      if (len > std::uint64_t(end - data)) throw std::runtime_error("record runs past the end");
      protozero::pbf_reader msg(data, std::size_t(len));
      data += len;
      Place p;
      while (msg.next()) {
        switch (msg.tag()) {
          case 2: p.name = msg.get_string(); break;
          case 7: p.featureCode = msg.get_string(); break;
          // Populations above the 32-bit range are clamped to UINT32_MAX.
          case 9: p.population = static_cast<std::uint32_t>(std::min<std::uint64_t>(msg.get_uint64(), UINT32_MAX)); break;
          case 10: lon += msg.get_sint64(); break;
          case 11: lat += msg.get_sint64(); break;
          default: msg.skip();
        }
      }
      p.pos = {double(lon) / 1e5, double(lat) / 1e5};
      if (p.name.empty() || std::fabs(p.pos.lon) > 180 || std::fabs(p.pos.lat) > 90)
        throw std::runtime_error("record " + std::to_string(out.size() + 1) + " has no name or lies off the globe");
      out.push_back(std::move(p));
    }
  } catch (const protozero::exception& e) {
    throw std::runtime_error(std::string("malformed place record: ") + e.what());
  }
  return out;
}

std::uint32_t minPopulationAt(int zoom) {
  static constexpr std::uint32_t kByZoom[] = {5'000'000, 5'000'000, 5'000'000, 2'000'000, 1'000'000, 500'000,
                                              200'000,   100'000,   50'000,    20'000,    10'000};
  // Negative zooms use the world-scale cut; zoom 7 gives 100,000; zoom 11 and above give 0,
  // admitting every place.
  return zoom < 0 ? kByZoom[0] : zoom < 11 ? kByZoom[zoom] : 0;
}

PlaceIndex::PlaceIndex(std::vector<Place> places) : places_(std::move(places)), cells_(kCellCols * kCellRows) {
  // Stable sort keeps input order among equal populations. Since indexes are then pushed in
  // ascending order, every cell list runs from most to least populous.
  std::stable_sort(places_.begin(), places_.end(), [](const Place& a, const Place& b) { return a.population > b.population; });
  for (std::uint32_t i = 0; i < places_.size(); ++i) {
    places_[i].rank = i + 1;
    cells_[cellOf(places_[i].pos)].push_back(i);
  }
}

PlaceIndex PlaceIndex::fromPackage(const std::filesystem::path& packageDir) {
  const auto path = packageDir / "cities.pbf";
  try {
    // Errors are prefixed with the file path.
    return PlaceIndex(decodePlaces(readFile(path)));
  } catch (const std::runtime_error& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

std::vector<const Place*> PlaceIndex::query(const GeoBox& box, std::uint32_t minPopulation) const {
  std::vector<std::uint32_t> hits;
  // The cell range is clamped to the grid, so boxes reaching past the globe still scan only valid
  // cells.
  const int c0 = std::max(0, static_cast<int>(std::floor(box.west + 180)));
  const int c1 = std::min(kCellCols - 1, static_cast<int>(std::floor(box.east + 180)));
  const int r0 = std::max(0, static_cast<int>(std::floor(box.south + 90)));
  const int r1 = std::min(kCellRows - 1, static_cast<int>(std::floor(box.north + 90)));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (std::uint32_t i : cells_[std::size_t(r) * kCellCols + std::size_t(c)]) {
        const Place& p = places_[i];
        if (p.population < minPopulation) break;  // cells are in population order
        // Cells cover whole degrees, so places in the edge cells are checked against the exact
        // box.
        if (box.contains(p.pos)) hits.push_back(i);
      }
  // Ascending indexes mean descending population. The returned pointers refer into places_ and
  // live as long as this index.
  std::sort(hits.begin(), hits.end());
  std::vector<const Place*> out;
  out.reserve(hits.size());
  for (auto i : hits) out.push_back(&places_[i]);
  return out;
}

}  // namespace vireo::map
