/*
 * Decodes TopoJSON land and country shapes and derives a signed land/sea distance grid from them.
 * Topology turns the arcs table into absolute lon/lat points. decodeTopology stitches arc
 * references into polygon rings and notes which geometries use each arc, so that arcs used by two
 * geometries become border lines. CoastDistanceField rasterises the polygons with an even-odd
 * scanline fill, then runs two chamfer passes for each side to get kilometres to the nearest cell
 * of the other kind. WorldBasemap decodes its files in the constructor and builds the distance
 * field only on the first coast() call.
 */
#include "world.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vireo::map {
namespace {

using nlohmann::json;

GeoBox boxOf(const std::vector<LonLat>& pts) {
  // The sides start inverted so that the first point sets all four. With no points the box stays
  // inverted, with west 1e9 above east -1e9.
  GeoBox b{1e9, 1e9, -1e9, -1e9};
  for (const auto& p : pts) {
    b.west = std::min(b.west, p.lon);
    b.east = std::max(b.east, p.lon);
    b.south = std::min(b.south, p.lat);
    b.north = std::max(b.north, p.lat);
  }
  return b;
}

struct Topology {
  std::vector<std::vector<LonLat>> arcs;

  explicit Topology(const json& doc) {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    // In a quantised topology each position is an integer delta from the previous one in the same
    // arc, so x and y accumulate and restart at each arc. For example, with scale 0.01 and
    // translate -180, the deltas 100 then 5 give longitudes -179 then -178.95.
    const bool quantised = doc.contains("transform");
    if (quantised) {
      const auto& t = doc.at("transform");
      sx = t.at("scale").at(0).get<double>();
      sy = t.at("scale").at(1).get<double>();
      tx = t.at("translate").at(0).get<double>();
      ty = t.at("translate").at(1).get<double>();
    }
    for (const auto& arc : doc.at("arcs")) {
      std::vector<LonLat> pts;
      pts.reserve(arc.size());
      double x = 0, y = 0;
      for (const auto& pos : arc) {
        if (quantised) {
          x += pos.at(0).get<double>();
          y += pos.at(1).get<double>();
          pts.push_back({x * sx + tx, y * sy + ty});
        } else {
          pts.push_back({pos.at(0).get<double>(), pos.at(1).get<double>()});
        }
      }
      arcs.push_back(std::move(pts));
    }
  }

  std::size_t indexOf(long long ref) const {
    // A negative reference means the arc is walked backwards and is stored as its one's
    // complement, so -1 is arc 0 and -3 is arc 2.
    const long long i = ref < 0 ? ~ref : ref;
    if (i < 0 || static_cast<std::size_t>(i) >= arcs.size()) throw std::runtime_error("arc index out of range");
    return static_cast<std::size_t>(i);
  }

  GeoRing ring(const json& refs) const {
    GeoRing out;
    for (const auto& r : refs) {
      const long long ref = r.get<long long>();
      const auto& arc = arcs[indexOf(ref)];
      std::vector<LonLat> pts(arc);
      if (ref < 0) std::reverse(pts.begin(), pts.end());
      // Each arc after the first starts at the point where the previous one ended, so that point
      // is skipped to avoid duplicating it. Reversal works on a copy, which keeps the shared arc
      // intact for other rings.
      out.insert(out.end(), pts.begin() + (out.empty() ? 0 : 1), pts.end());
    }
    return out;
  }
};

}  // namespace

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TopologyShapes decodeTopology(std::string_view text, const std::string& objectName) {
  TopologyShapes shapes;
  try {
    const json doc = json::parse(text);
    // value() yields an empty string when "type" is missing, so a document without a type is
    // rejected here.
    if (doc.value("type", "") != "Topology") throw std::runtime_error("not a TopoJSON topology");
    const Topology topo(doc);
    const auto& object = doc.at("objects").at(objectName);
    std::vector<const json*> geometries;
    if (object.value("type", "") == "GeometryCollection") {
      for (const auto& g : object.at("geometries")) geometries.push_back(&g);
    } else {
      geometries.push_back(&object);
    }
    // Keys are arc indices and values are geometry indices. A set counts a geometry once even when
    // several of its polygons or rings use the same arc.
    std::map<std::size_t, std::set<std::size_t>> arcUsers;
    auto addPolygon = [&](const json& rings, std::size_t owner) {
      GeoPolygon poly;
      for (const auto& refs : rings) {
        for (const auto& r : refs) arcUsers[topo.indexOf(r.get<long long>())].insert(owner);
        auto ring = topo.ring(refs);
        // A closed ring needs at least four points, the last repeating the first; shorter rings
        // are dropped. Their arcs have already been counted in arcUsers.
        if (ring.size() >= 4) poly.rings.push_back(std::move(ring));
      }
      if (poly.rings.empty()) return;
      // The box is taken from the first ring that was kept.
      poly.box = boxOf(poly.rings.front());
      shapes.polygons.push_back(std::move(poly));
    };
    for (std::size_t gi = 0; gi < geometries.size(); ++gi) {
      const json& g = *geometries[gi];
      const std::string type = g.value("type", "");
      if (type == "Polygon") addPolygon(g.at("arcs"), gi);
      else if (type == "MultiPolygon")
        for (const auto& p : g.at("arcs")) addPolygon(p, gi);
    }
    for (const auto& [arc, users] : arcUsers) {
      if (users.size() < 2) continue;
      GeoLine line{topo.arcs[arc], {}};
      line.box = boxOf(line.points);
      shapes.sharedBorders.push_back(std::move(line));
    }
  } catch (const json::exception& e) {
    throw std::runtime_error(std::string("malformed TopoJSON: ") + e.what());
  }
  return shapes;
}

CoastDistanceField::CoastDistanceField(const std::vector<GeoPolygon>& land, double cellDegrees)
    : cell_(cellDegrees), cols_(std::lround(360.0 / cellDegrees)), rows_(std::lround(180.0 / cellDegrees)) {
  const auto n = static_cast<std::size_t>(cols_ * rows_);
  // Even-odd scanline fill of every ring, sampled at cell centres.
  std::vector<std::vector<double>> crossings(static_cast<std::size_t>(rows_));
  for (const auto& poly : land) {
    for (const auto& ring : poly.rings) {
      for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const LonLat a = ring[i], b = ring[i + 1];
        // A horizontal edge crosses no row centre, and skipping it also avoids the division by
        // zero in t below.
        if (a.lat == b.lat) continue;
        const double lo = std::min(a.lat, b.lat), hi = std::max(a.lat, b.lat);
        // These are the rows whose centre latitude, 90 - (r + 0.5) * cell, may lie in [lo, hi).
        // For example, with cell 0.1 and an edge from 10.03 to 10.27, r0 = ceil(796.8) = 797 and
        // r1 = floor(799.2) = 799, whose centres are 10.25, 10.15 and 10.05.
        long r0 = static_cast<long>(std::ceil((90.0 - hi) / cell_ - 0.5));
        long r1 = static_cast<long>(std::floor((90.0 - lo) / cell_ - 0.5));
        r0 = std::max(r0, 0L);
        r1 = std::min(r1, rows_ - 1);
        for (long r = r0; r <= r1; ++r) {
          const double lat = 90.0 - (static_cast<double>(r) + 0.5) * cell_;
          // The half-open test counts a vertex shared by two edges only once, which keeps the
          // even-odd pairing right.
          if (lat < lo || lat >= hi) continue;
          const double t = (lat - a.lat) / (b.lat - a.lat);
          crossings[static_cast<std::size_t>(r)].push_back(a.lon + t * (b.lon - a.lon));
        }
      }
    }
  }
  std::vector<std::uint8_t> landCell(n, 0);
  for (long r = 0; r < rows_; ++r) {
    auto& xs = crossings[static_cast<std::size_t>(r)];
    std::sort(xs.begin(), xs.end());
    // All rings of all polygons go into one crossing list, so holes and overlaps toggle the fill.
    // Each sorted pair bounds a span of land, and a cell is land when its centre longitude lies
    // inside the span.
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      long c0 = static_cast<long>(std::ceil((xs[k] + 180.0) / cell_ - 0.5));
      long c1 = static_cast<long>(std::floor((xs[k + 1] + 180.0) / cell_ - 0.5));
      for (long c = std::max(c0, 0L); c <= std::min(c1, cols_ - 1); ++c)
        landCell[static_cast<std::size_t>(r * cols_ + c)] = 1;
    }
  }
  // Two-pass chamfer distance to the nearest cell of the other kind, in km. Step lengths
  // depend only on the row's latitude, so they are worked out once per row.
  const double kmPerDeg = 111.32;
  // dy is the north-south cell step and dx the east-west step, which shrinks with the cosine of
  // latitude. At 60° with cell 0.1, dy is 11.132 km and dx is about 5.566 km.
  const double dy = kmPerDeg * cell_;
  std::vector<float> stepX(static_cast<std::size_t>(rows_)), stepDiag(static_cast<std::size_t>(rows_));
  for (long r = 0; r < rows_; ++r) {
    const double lat = 90.0 - (static_cast<double>(r) + 0.5) * cell_;
    const double dx = dy * std::cos(lat * std::numbers::pi / 180.0);
    stepX[static_cast<std::size_t>(r)] = static_cast<float>(dx);
    stepDiag[static_cast<std::size_t>(r)] = static_cast<float>(std::hypot(dx, dy));
  }
  auto run = [&](std::uint8_t target, std::vector<float>& dist) {
    dist.assign(n, 1e9f);
    // Cells that are not of the target kind are the seeds at zero. With target 1, land cells end
    // up holding their distance to the nearest sea cell.
    for (std::size_t i = 0; i < n; ++i)
      if (landCell[i] != target) dist[i] = 0;
    const auto fdy = static_cast<float>(dy);
    // Columns wrap around the antimeridian, so c = -1 maps to cols_ - 1 and c = cols_ maps to 0.
    auto idx = [&](long r, long c) { return static_cast<std::size_t>(r * cols_ + (c + cols_) % cols_); };
    // The forward pass draws from the west neighbour and the three northern neighbours. The
    // backward pass draws from the east neighbour and the three southern ones. Each diagonal step
    // uses the current row's length.
    for (long r = 0; r < rows_; ++r) {
      const float sx = stepX[static_cast<std::size_t>(r)], sd = stepDiag[static_cast<std::size_t>(r)];
      for (long c = 0; c < cols_; ++c) {
        float& d = dist[idx(r, c)];
        if (d == 0) continue;
        d = std::min(d, dist[idx(r, c - 1)] + sx);
        if (r > 0) d = std::min({d, dist[idx(r - 1, c - 1)] + sd, dist[idx(r - 1, c)] + fdy, dist[idx(r - 1, c + 1)] + sd});
      }
    }
    for (long r = rows_ - 1; r >= 0; --r) {
      const float sx = stepX[static_cast<std::size_t>(r)], sd = stepDiag[static_cast<std::size_t>(r)];
      for (long c = cols_ - 1; c >= 0; --c) {
        float& d = dist[idx(r, c)];
        if (d == 0) continue;
        d = std::min(d, dist[idx(r, c + 1)] + sx);
        if (r + 1 < rows_) d = std::min({d, dist[idx(r + 1, c + 1)] + sd, dist[idx(r + 1, c)] + fdy, dist[idx(r + 1, c - 1)] + sd});
      }
    }
  };
  std::vector<float> toSea, toLand;
  run(1, toSea);   // land cells: distance to the nearest sea cell
  run(0, toLand);  // sea cells: distance to the nearest land cell
  km_.resize(n);
  // Half a cell is subtracted so that the coast falls between cells rather than on a cell centre.
  // At the equator with cell 0.1, a land cell next to sea gets 11.132 - 5.566 = 5.566 km, and the
  // sea cell beside it gets -5.566 km.
  const float half = static_cast<float>(kmPerDeg * cell_ / 2);
  for (std::size_t i = 0; i < n; ++i)
    km_[i] = landCell[i] ? toSea[i] - half : -(toLand[i] - half);
}

double CoastDistanceField::at(long col, long row) const {
  // Rows are clamped at the poles, while columns wrap.
  row = std::clamp(row, 0L, rows_ - 1);
  col = ((col % cols_) + cols_) % cols_;
  return km_[static_cast<std::size_t>(row * cols_ + col)];
}

double CoastDistanceField::kmAt(double lon, double lat) const {
  // The indices are measured from cell centres. For example, lon -179.97 with cell 0.1 gives fx =
  // -0.2, so x0 = -1 wraps to column 3599 and tx = 0.8, interpolating across the antimeridian.
  const double fx = (lon + 180.0) / cell_ - 0.5, fy = (90.0 - lat) / cell_ - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double tx = fx - x0, ty = fy - y0;
  const long c = static_cast<long>(x0), r = static_cast<long>(y0);
  const double top = at(c, r) * (1 - tx) + at(c + 1, r) * tx;
  const double bottom = at(c, r + 1) * (1 - tx) + at(c + 1, r + 1) * tx;
  return top * (1 - ty) + bottom * ty;
}

WorldBasemap::WorldBasemap(const std::filesystem::path& atlasDir) {
  land110_ = decodeTopology(readFile(atlasDir / "land-110m.json"), "land").polygons;
  const std::string countries = readFile(atlasDir / "countries-50m.json");
  land50_ = decodeTopology(countries, "land").polygons;
  // Both the land and the borders come from the same countries text. Errors from readFile or
  // decodeTopology propagate out of the constructor.
  borders_ = decodeTopology(countries, "countries").sharedBorders;  // a second parse, but once per process
}

const CoastDistanceField& WorldBasemap::coast() const {
  // Concurrent first callers wait for one build. Under call_once, if the constructor throws, the
  // flag stays unset and the next call tries again.
  std::call_once(coastOnce_, [this] { coast_ = std::make_unique<CoastDistanceField>(land50_, 0.1); });
  return *coast_;
}

}  // namespace vireo::map
