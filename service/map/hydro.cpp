/*
 * Reads GSHHG binned netCDF files into river lines and lake polygons with bounding boxes. NcFile
 * owns one open netCDF handle, reads one-dimensional variables and raises std::runtime_error
 * prefixed with the file path. BinGrid loads the bin layout that both files share and turns packed
 * 16-bit offsets inside a bin into longitude and latitude. readRivers makes every segment with at
 * least two points a line. readLakes groups level-2 segment pieces by polygon id, stitches them
 * into closed rings and sorts the lakes by area. HydroBasemap reads two resolutions when it is
 * constructed.
 */
#include "hydro.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace vireo::map {
namespace {

// Copying is deleted, so nc_close runs once for each successful nc_open.
class NcFile {
 public:
  explicit NcFile(const std::filesystem::path& path) : path_(path) {
    if (const int rc = nc_open(path.c_str(), NC_NOWRITE, &id_); rc != NC_NOERR)
      throw std::runtime_error("cannot read " + path.string() + ": " + nc_strerror(rc));
  }
  ~NcFile() { nc_close(id_); }
  NcFile(const NcFile&) = delete;
  NcFile& operator=(const NcFile&) = delete;

  template <typename T>
  std::vector<T> array(const char* name) const {
    int var = 0, ndims = 0;
    check(nc_inq_varid(id_, name, &var), name);
    check(nc_inq_varndims(id_, var, &ndims), name);
    if (ndims != 1) fail(std::string(name) + " is not one-dimensional");
    int dim = 0;
    std::size_t len = 0;
    check(nc_inq_vardimid(id_, var, &dim), name);
    check(nc_inq_dimlen(id_, dim, &len), name);
    std::vector<T> out(len);
    // An empty variable returns at once without a read call.
    if (len == 0) return out;
    if constexpr (std::is_same_v<T, int>) check(nc_get_var_int(id_, var, out.data()), name);
    else if constexpr (std::is_same_v<T, short>) check(nc_get_var_short(id_, var, out.data()), name);
    else check(nc_get_var_double(id_, var, out.data()), name);
    return out;
  }
  int scalar(const char* name) const {
    // Read as an int array that must hold exactly one element.
    const auto v = array<int>(name);
    if (v.size() != 1) fail(std::string(name) + " is not a scalar");
    return v[0];
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(path_.string() + ": " + what);
  }

 private:
  void check(int rc, const char* name) const {
    if (rc != NC_NOERR) fail(std::string(name) + ": " + nc_strerror(rc));
  }
  std::filesystem::path path_;
  int id_ = -1;
};

// The bin grid shared by every binned file: bins run west to east, then north to south.
struct BinGrid {
  // Converted from minutes to degrees, so 60 minutes gives 1.0.
  double binDeg;
  int columns;
  std::vector<int> firstSegment;
  std::vector<short> segmentCount;
  std::vector<short> relLon, relLat;

  explicit BinGrid(const NcFile& f)
      : binDeg(f.scalar("Bin_size_in_minutes") / 60.0),
        columns(f.scalar("N_bins_in_360_longitude_range")),
        firstSegment(f.array<int>("Id_of_first_segment_in_a_bin")),
        segmentCount(f.array<short>("N_segments_in_a_bin")),
        relLon(f.array<short>("Relative_longitude_from_SW_corner_of_bin")),
        relLat(f.array<short>("Relative_latitude_from_SW_corner_of_bin")) {
    // Segment and point arrays must be pairwise the same length, and the bin size and column count
    // must be positive. Later indexing relies on this.
    if (binDeg <= 0 || columns <= 0 || firstSegment.size() != segmentCount.size() || relLon.size() != relLat.size())
      f.fail("inconsistent bin arrays");
  }

  // Points [first, first + count) of bin `bin`, in degrees with longitudes in -180..180.
  std::vector<LonLat> points(const NcFile& f, std::size_t bin, long first, long count) const {
    // The requested run must lie inside the point arrays, so a corrupt segment index fails with
    // the file name instead of reading out of range.
    if (first < 0 || count < 0 || std::size_t(first + count) > relLon.size()) f.fail("segment outside the point arrays");
    // Bins are numbered row by row from the north-west. With binDeg 20 and 18 columns, bin 19 is
    // column 1 and row 1, so west = 20 and north = 70.
    const double west = double(bin % std::size_t(columns)) * binDeg;
    const double north = 90.0 - double(bin / std::size_t(columns)) * binDeg;
    // Offsets are stored as short. The cast to uint16_t below restores 0..65535, and that range is
    // scaled to span one whole bin.
    const double scale = binDeg / 65535.0;
    // Bins at 180 degrees east or beyond are shifted by -360, so a bin with west 200 yields
    // longitudes from -160.
    const double shift = west >= 180.0 ? -360.0 : 0.0;
    std::vector<LonLat> out;
    out.reserve(std::size_t(count));
    for (long i = first; i < first + count; ++i)
      out.push_back({west + shift + std::uint16_t(relLon[std::size_t(i)]) * scale,
                     north - binDeg + std::uint16_t(relLat[std::size_t(i)]) * scale});
    return out;
  }
};

GeoBox boxOf(const std::vector<LonLat>& pts) {
  // Starts inverted so that the first point sets all four sides. An empty list keeps this inverted
  // box.
  GeoBox b{180, 90, -180, -90};
  for (const auto& p : pts) {
    b.west = std::min(b.west, p.lon);
    b.east = std::max(b.east, p.lon);
    b.south = std::min(b.south, p.lat);
    b.north = std::max(b.north, p.lat);
  }
  return b;
}

std::vector<RiverLine> readRivers(const std::filesystem::path& path) {
  const NcFile f(path);
  const BinGrid grid(f);
  const auto npts = f.array<short>("N_points_for_a_segment");
  const auto level = f.array<short>("Hierarchial_level_of_a_segment");
  const auto firstPoint = f.array<int>("Id_of_first_point_in_a_segment");
  if (npts.size() != level.size() || npts.size() != firstPoint.size()) f.fail("inconsistent segment arrays");
  std::vector<RiverLine> out;
  for (std::size_t bin = 0; bin < grid.firstSegment.size(); ++bin) {
    for (int s = grid.firstSegment[bin]; s < grid.firstSegment[bin] + grid.segmentCount[bin]; ++s) {
      if (s < 0 || std::size_t(s) >= npts.size()) f.fail("bin refers to a missing segment");
      // Segments with fewer than two points cannot form a line and are skipped.
      if (npts[std::size_t(s)] < 2) continue;
      auto pts = grid.points(f, bin, firstPoint[std::size_t(s)], npts[std::size_t(s)]);
      const GeoBox box = boxOf(pts);
      out.push_back({level[std::size_t(s)], {std::move(pts), box}});
    }
  }
  return out;
}

// Joins open pieces of one ring end to start; pieces that do not close a ring are dropped.
std::vector<GeoRing> stitchRings(std::vector<std::vector<LonLat>> pieces) {
  // Endpoints are rounded to 1e-5 degrees, so two ends that differ only by floating-point noise
  // count as the same point.
  auto key = [](LonLat p) { return std::pair{std::lround(p.lon * 1e5), std::lround(p.lat * 1e5)}; };
  std::vector<GeoRing> rings;
  // Only one piece is kept per start key. A later piece with the same start replaces the earlier
  // one in this map.
  std::map<std::pair<long, long>, std::size_t> byStart;
  std::vector<bool> used(pieces.size(), false);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // Pieces must be non-empty. A piece whose ends already meet is a ring as it is.
    if (key(pieces[i].front()) == key(pieces[i].back())) {
      rings.push_back(std::move(pieces[i]));
      used[i] = true;
    } else {
      byStart[key(pieces[i].front())] = i;
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    GeoRing ring = pieces[i];
    const auto start = key(ring.front());
    bool closed = false;
    // At most one extension per piece, which bounds the loop even when the links form a cycle.
    for (std::size_t guard = 0; guard < pieces.size(); ++guard) {
      if (key(ring.back()) == start) {
        closed = true;
        break;
      }
      auto it = byStart.find(key(ring.back()));
      // With no unused piece starting at the current end, the ring stays open and is dropped
      // below.
      if (it == byStart.end() || used[it->second]) break;
      used[it->second] = true;
      const auto& next = pieces[it->second];
      // The first point of the next piece repeats the current end, so it is skipped.
      ring.insert(ring.end(), next.begin() + 1, next.end());
    }
    // A closed ring needs at least three distinct points plus the repeated closing point.
    if (closed && ring.size() >= 4) rings.push_back(std::move(ring));
  }
  return rings;
}

std::vector<Lake> readLakes(const std::filesystem::path& path) {
  const NcFile f(path);
  const BinGrid grid(f);
  const auto info = f.array<int>("Embedded_npts_levels_exit_entry_for_a_segment");
  const auto firstPoint = f.array<int>("Id_of_first_point_in_a_segment");
  const auto polygonId = f.array<int>("Id_of_GSHHS_ID");
  const auto area = f.array<double>("The_km_squared_area_of_polygons");
  if (info.size() != firstPoint.size() || info.size() != polygonId.size()) f.fail("inconsistent segment arrays");
  std::unordered_map<int, std::vector<std::vector<LonLat>>> pieces;
  for (std::size_t bin = 0; bin < grid.firstSegment.size(); ++bin) {
    for (int s = grid.firstSegment[bin]; s < grid.firstSegment[bin] + grid.segmentCount[bin]; ++s) {
      if (s < 0 || std::size_t(s) >= info.size()) f.fail("bin refers to a missing segment");
      const int packed = info[std::size_t(s)];
      // Bits 6-8 hold the level and bits 9 upward hold the point count. For example, packed 2688 =
      // (5 << 9) | (2 << 6) gives level 2 and count 5.
      const int level = (packed >> 6) & 7, count = packed >> 9;
      if (level != 2 || count < 2) continue;
      // Pieces are grouped by polygon id, because the bins cut one lake into several segments.
      pieces[polygonId[std::size_t(s)]].push_back(grid.points(f, bin, firstPoint[std::size_t(s)], count));
    }
  }
  std::vector<Lake> lakes;
  for (auto& [id, list] : pieces) {
    // Ids outside the area table get 0 km², which sorts them last.
    const double km2 = id >= 0 && std::size_t(id) < area.size() ? area[std::size_t(id)] : 0.0;
    // Each stitched ring becomes its own single-ring Lake, and all of them carry the polygon's
    // area.
    for (auto& ring : stitchRings(std::move(list))) {
      const GeoBox box = boxOf(ring);
      lakes.push_back({km2, {{std::move(ring)}, box}});
    }
  }
  // Largest first, so a tile that stops early keeps the lakes that matter.
  std::sort(lakes.begin(), lakes.end(), [](const Lake& a, const Lake& b) { return a.areaKm2 > b.areaKm2; });
  return lakes;
}

}  // namespace

HydroLayer readGshhg(const std::filesystem::path& dir, char resolution) {
  const std::string r(1, resolution);
  // The file names are built from the resolution letter. Rivers are read before lakes, so a
  // missing river file fails first.
  return {readRivers(dir / ("binned_river_" + r + ".nc")), readLakes(dir / ("binned_GSHHS_" + r + ".nc"))};
}

// Both resolutions load here, so any read error propagates out of the constructor.
HydroBasemap::HydroBasemap(const std::filesystem::path& dir)
    : low_(readGshhg(dir, 'l')), intermediate_(readGshhg(dir, 'i')) {}

int riverMinZoom(int level) {
  static constexpr int kMinZoom[] = {6, 3, 5, 6, 8, 8, 9, 10, 7, 9, 10};
  // Levels 0-10 index the table, and any other level gets 99.
  return level >= 0 && level <= 10 ? kMinZoom[level] : 99;
}

const char* riverClass(int level) {
  // Levels of 8 and above are canals. Levels of 3 and below, negative ones included, are rivers.
  // Levels 4-7 are streams.
  if (level >= 8) return "canal";
  if (level <= 3) return "river";
  return "stream";
}

}  // namespace vireo::map
