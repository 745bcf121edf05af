/*
 * Encodes Mapbox Vector Tile layers and decodes whole tiles with protozero. MvtLayer takes
 * geometry already in tile coordinates and clips it to the extent widened by the buffer. It rounds
 * the points to integers and stores command/zigzag delta streams, while property keys and values
 * are interned into per-layer tables. encode writes one layer message. encodeTile embeds the
 * non-empty layers. decodeTile reverses this, resolving tag indexes and summing deltas into
 * absolute coordinates, and throws std::runtime_error on malformed input.
 */
#include "mvt.hpp"

#include <algorithm>
#include <cmath>
#include <protozero/pbf_builder.hpp>
#include <protozero/pbf_message.hpp>
#include <stdexcept>

namespace vireo::map {
namespace {

// Field numbers of the vector tile protobuf schema, shared by the encoder and the decoder.
enum class TileTag : protozero::pbf_tag_type { layers = 3 };
enum class LayerTag : protozero::pbf_tag_type {
  name = 1, features = 2, keys = 3, values = 4, extent = 5, version = 15
};
enum class FeatureTag : protozero::pbf_tag_type { id = 1, tags = 2, type = 3, geometry = 4 };
enum class ValueTag : protozero::pbf_tag_type {
  string_value = 1, float_value = 2, double_value = 3, int_value = 4, uint_value = 5,
  sint_value = 6, bool_value = 7
};

// The command id goes in the low 3 bits and the count above them: command(2, 3) == 2 | 24 == 26.
constexpr std::uint32_t command(std::uint32_t id, std::uint32_t count) { return (id & 7U) | (count << 3U); }
// Maps signed values to unsigned so that small magnitudes stay small: 0→0, -1→1, 1→2, -2→3. v >>
// 31 is all ones for negatives.
std::uint32_t zigzag(std::int32_t v) {
  return (static_cast<std::uint32_t>(v) << 1U) ^ static_cast<std::uint32_t>(v >> 31);
}
// The inverse of zigzag: 3 gives 1 ^ -1 == -2.
std::int32_t unzigzag(std::uint32_t v) {
  return static_cast<std::int32_t>(v >> 1U) ^ -static_cast<std::int32_t>(v & 1U);
}

using IPoint = std::pair<std::int32_t, std::int32_t>;

std::vector<IPoint> quantise(const std::vector<Point>& pts) {
  std::vector<IPoint> out;
  out.reserve(pts.size());
  for (const auto& p : pts) {
    IPoint q{static_cast<std::int32_t>(std::lround(p.x)), static_cast<std::int32_t>(std::lround(p.y))};
    // Consecutive points that round to the same integer are merged, so no zero-length steps are
    // emitted.
    if (out.empty() || out.back() != q) out.push_back(q);
  }
  return out;
}

// Twice the signed shoelace area, kept as an integer. long long holds the coordinate products
// without overflow.
long long iarea(const std::vector<IPoint>& r) {
  long long a = 0;
  for (std::size_t i = 0, n = r.size(); i < n; ++i) {
    const auto& p = r[i];
    const auto& q = r[(i + 1) % n];
    a += static_cast<long long>(p.first) * q.second - static_cast<long long>(q.first) * p.second;
  }
  return a;
}

// Appends MoveTo/LineTo commands for a run of points, tracking the cursor.
void emitPath(std::vector<std::uint32_t>& g, const std::vector<IPoint>& pts, IPoint& cursor, bool close) {
  g.push_back(command(1, 1));
  g.push_back(zigzag(pts[0].first - cursor.first));
  g.push_back(zigzag(pts[0].second - cursor.second));
  cursor = pts[0];
  g.push_back(command(2, static_cast<std::uint32_t>(pts.size() - 1)));
  for (std::size_t i = 1; i < pts.size(); ++i) {
    g.push_back(zigzag(pts[i].first - cursor.first));
    g.push_back(zigzag(pts[i].second - cursor.second));
    cursor = pts[i];
  }
  if (close) g.push_back(command(7, 1));
}

}  // namespace

// The shoelace sum halved: the square (0,0),(1,0),(1,1),(0,1) gives 1.
double signedArea(const Ring& ring) {
  double a = 0;
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
    const auto& p = ring[i];
    const auto& q = ring[(i + 1) % n];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

// Clips each segment with Liang-Barsky and splits the line into separate runs wherever it leaves
// the box.
std::vector<std::vector<Point>> clipLine(const std::vector<Point>& line, double lo, double hi) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> current;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    Point a = line[i], b = line[i + 1];
    // Liang-Barsky against the square [lo, hi]^2.
    double t0 = 0, t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    // p and q describe the left, right, low-y and high-y box edges in that order.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - lo, hi - a.x, a.y - lo, hi - a.y};
    bool visible = true;
    for (int k = 0; k < 4 && visible; ++k) {
      // A segment parallel to an edge is hidden only when it lies outside that edge.
      if (p[k] == 0) {
        if (q[k] < 0) visible = false;
      } else {
        const double t = q[k] / p[k];
        // Edges the segment enters raise t0 and edges it leaves lower t1. When t0 > t1 the segment
        // misses the box.
        if (p[k] < 0) t0 = std::fmax(t0, t);
        else t1 = std::fmin(t1, t);
        if (t0 > t1) visible = false;
      }
    }
    if (!visible) {
      if (current.size() >= 2) out.push_back(std::move(current));
      current.clear();
      continue;
    }
    const Point ca{a.x + t0 * dx, a.y + t0 * dy};
    const Point cb{a.x + t1 * dx, a.y + t1 * dy};
    // A run opens with its entry point. Later segments add only their end, because their start
    // equals the previous end.
    if (current.empty()) current.push_back(ca);
    current.push_back(cb);
    if (t1 < 1) {  // leaves the box: this run ends here
      out.push_back(std::move(current));
      current.clear();
    }
  }
  // A trailing run is kept only if it has at least two points.
  if (current.size() >= 2) out.push_back(std::move(current));
  return out;
}

// Treats the ring as implicitly closed, since prev wraps around. The result may be empty when the
// ring lies wholly outside.
Ring clipRing(const Ring& ring, double lo, double hi) {
  // Sutherland-Hodgman, one box edge at a time.
  Ring in = ring;
  for (int edge = 0; edge < 4 && !in.empty(); ++edge) {
    auto inside = [&](const Point& p) {
      switch (edge) {
        case 0: return p.x >= lo;
        case 1: return p.x <= hi;
        case 2: return p.y >= lo;
        default: return p.y <= hi;
      }
    };
    auto cross = [&](const Point& a, const Point& b) {
      const double v = (edge < 2) ? (edge == 0 ? lo : hi) : (edge == 2 ? lo : hi);
      if (edge < 2) {
        // cross is only called when prev and cur lie on opposite sides of the edge, so the divisor
        // is non-zero.
        const double t = (v - a.x) / (b.x - a.x);
        return Point{v, a.y + t * (b.y - a.y)};
      }
      const double t = (v - a.y) / (b.y - a.y);
      return Point{a.x + t * (b.x - a.x), v};
    };
    Ring out;
    out.reserve(in.size() + 4);
    for (std::size_t i = 0, n = in.size(); i < n; ++i) {
      const Point& cur = in[i];
      const Point& prev = in[(i + n - 1) % n];
      const bool ci = inside(cur), pi = inside(prev);
      // Inside after outside adds the crossing and then cur. Outside after inside adds only the
      // crossing. Two outside points add nothing.
      if (ci) {
        if (!pi) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (pi) {
        out.push_back(cross(prev, cur));
      }
    }
    in = std::move(out);
  }
  return in;
}

// The clip box is the extent widened by the buffer on every side: extent 4096 with buffer 64 gives
// [-64, 4160].
MvtLayer::MvtLayer(std::string name, std::uint32_t extent, std::uint32_t buffer)
    : name_(std::move(name)), extent_(extent), lo_(-static_cast<double>(buffer)),
      hi_(static_cast<double>(extent + buffer)) {}

std::vector<std::uint32_t> MvtLayer::tagsFor(const Properties& props) {
  std::vector<std::uint32_t> tags;
  tags.reserve(props.size() * 2);
  for (const auto& [key, value] : props) {
    // Equal keys and equal values share one table entry. tags holds index pairs in property order.
    auto [kit, knew] = keyIndex_.try_emplace(key, static_cast<std::uint32_t>(keys_.size()));
    if (knew) keys_.push_back(key);
    auto [vit, vnew] = valueIndex_.try_emplace(value, static_cast<std::uint32_t>(values_.size()));
    if (vnew) values_.push_back(value);
    tags.push_back(kit->second);
    tags.push_back(vit->second);
  }
  return tags;
}

void MvtLayer::addPoint(Point p, const Properties& props) {
  // Points outside the buffered box are dropped, not clamped.
  if (p.x < lo_ || p.x > hi_ || p.y < lo_ || p.y > hi_) return;
  Feature f{1, tagsFor(props), {}};
  f.geometry = {command(1, 1), zigzag(static_cast<std::int32_t>(std::lround(p.x))),
                zigzag(static_cast<std::int32_t>(std::lround(p.y)))};
  features_.push_back(std::move(f));
}

void MvtLayer::addLine(const std::vector<Point>& line, const Properties& props) {
  std::vector<std::uint32_t> geometry;
  IPoint cursor{0, 0};
  // All clipped parts form one line feature that shares one cursor.
  for (const auto& part : clipLine(line, lo_, hi_)) {
    const auto pts = quantise(part);
    // A part that rounds down to a single integer point is skipped.
    if (pts.size() < 2) continue;
    emitPath(geometry, pts, cursor, false);
  }
  if (geometry.empty()) return;
  features_.push_back({2, tagsFor(props), std::move(geometry)});
}

void MvtLayer::addPolygons(const std::vector<Polygon>& polygons, const Properties& props) {
  std::vector<std::uint32_t> geometry;
  IPoint cursor{0, 0};
  for (const auto& polygon : polygons) {
    bool haveExterior = false;
    for (std::size_t r = 0; r < polygon.size(); ++r) {
      auto pts = quantise(clipRing(polygon[r], lo_, hi_));
      // The closing duplicate is removed, because ClosePath implies it.
      if (pts.size() > 1 && pts.front() == pts.back()) pts.pop_back();
      if (pts.size() < 3) {
        // Ring 0 is the exterior. If it degenerates, the whole polygon is skipped along with its
        // holes.
        if (r == 0) break;  // exterior gone: its holes go with it
        continue;
      }
      const long long a = iarea(pts);
      if (a == 0) {
        if (r == 0) break;
        continue;
      }
      const bool exterior = (r == 0);
      // Exteriors are made positive in integer area and holes negative. An exterior with area -8
      // is reversed.
      if ((exterior && a < 0) || (!exterior && a > 0)) std::reverse(pts.begin(), pts.end());
      if (exterior) haveExterior = true;
      if (!haveExterior) break;
      emitPath(geometry, pts, cursor, true);
    }
  }
  // The feature is added only if at least one ring survived clipping and rounding.
  if (geometry.empty()) return;
  features_.push_back({3, tagsFor(props), std::move(geometry)});
}

std::string MvtLayer::encode() const {
  std::string out;
  protozero::pbf_builder<LayerTag> layer{out};
  // Features are written before the key and value tables, and tags and geometry use packed
  // encoding.
  layer.add_uint32(LayerTag::version, 2);
  layer.add_string(LayerTag::name, name_);
  layer.add_uint32(LayerTag::extent, extent_);
  for (const auto& f : features_) {
    protozero::pbf_builder<FeatureTag> feature{layer, LayerTag::features};
    feature.add_packed_uint32(FeatureTag::tags, f.tags.begin(), f.tags.end());
    feature.add_enum(FeatureTag::type, f.type);
    feature.add_packed_uint32(FeatureTag::geometry, f.geometry.begin(), f.geometry.end());
  }
  for (const auto& k : keys_) layer.add_string(LayerTag::keys, k);
  for (const auto& v : values_) {
    protozero::pbf_builder<ValueTag> value{layer, LayerTag::values};
    // Strings, doubles, 64-bit ints (as sint) and bools each map to one value field. Any other
    // alternative is read as bool.
    if (const auto* s = std::get_if<std::string>(&v)) value.add_string(ValueTag::string_value, *s);
    else if (const auto* d = std::get_if<double>(&v)) value.add_double(ValueTag::double_value, *d);
    else if (const auto* i = std::get_if<std::int64_t>(&v)) value.add_sint64(ValueTag::sint_value, *i);
    else value.add_bool(ValueTag::bool_value, std::get<bool>(v));
  }
  return out;
}

std::string encodeTile(const std::vector<MvtLayer>& layers) {
  std::string out;
  protozero::pbf_builder<TileTag> tile{out};
  for (const auto& l : layers) {
    // Empty layers are left out. Each remaining layer is encoded on its own and embedded as bytes.
    if (l.empty()) continue;
    tile.add_message(TileTag::layers, l.encode());
  }
  return out;
}

std::vector<DecodedLayer> decodeTile(std::string_view data) {
  std::vector<DecodedLayer> result;
  try {
    protozero::pbf_message<TileTag> tile{protozero::data_view{data.data(), data.size()}};
    while (tile.next(TileTag::layers)) {
      DecodedLayer layer;
      std::vector<std::string> keys;
      std::vector<PropValue> values;
      // Features are kept raw until the whole layer is read, because the key and value tables may
      // follow them, as encode writes them.
      std::vector<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> raw;  // tags, geometry
      std::vector<int> types;
      protozero::pbf_message<LayerTag> lm = tile.get_message();
      while (lm.next()) {
        switch (lm.tag()) {
          case LayerTag::name: layer.name = lm.get_string(); break;
          case LayerTag::extent: layer.extent = lm.get_uint32(); break;
          case LayerTag::keys: keys.push_back(lm.get_string()); break;
          case LayerTag::values: {
            protozero::pbf_message<ValueTag> vm = lm.get_message();
            // A value with none of the known fields decodes as an empty string. When several
            // fields are present, the last one wins.
            PropValue v{std::string{}};
            while (vm.next()) {
              switch (vm.tag()) {
                case ValueTag::string_value: v = vm.get_string(); break;
                case ValueTag::float_value: v = static_cast<double>(vm.get_float()); break;
                case ValueTag::double_value: v = vm.get_double(); break;
                case ValueTag::int_value: v = vm.get_int64(); break;
                // Unsigned values are cast to int64.
                case ValueTag::uint_value: v = static_cast<std::int64_t>(vm.get_uint64()); break;
                case ValueTag::sint_value: v = vm.get_sint64(); break;
                case ValueTag::bool_value: v = vm.get_bool(); break;
                default: vm.skip();
              }
            }
            values.push_back(std::move(v));
            break;
          }
          case LayerTag::features: {
            protozero::pbf_message<FeatureTag> fm = lm.get_message();
            std::vector<std::uint32_t> tags, geom;
            int type = 0;
            while (fm.next()) {
              switch (fm.tag()) {
                case FeatureTag::tags: { auto r = fm.get_packed_uint32(); tags.assign(r.begin(), r.end()); break; }
                case FeatureTag::geometry: { auto r = fm.get_packed_uint32(); geom.assign(r.begin(), r.end()); break; }
                case FeatureTag::type: type = fm.get_enum(); break;
                default: fm.skip();
              }
            }
            raw.emplace_back(std::move(tags), std::move(geom));
            types.push_back(type);
            break;
          }
          default: lm.skip();
        }
      }
      for (std::size_t i = 0; i < raw.size(); ++i) {
        DecodedFeature f;
        f.type = types[i];
        const auto& [tags, geom] = raw[i];
        // Tags must come in pairs, and each index must fall inside the key or value table.
        if (tags.size() % 2) throw std::runtime_error("odd tag count");
        for (std::size_t t = 0; t < tags.size(); t += 2) {
          if (tags[t] >= keys.size() || tags[t + 1] >= values.size()) throw std::runtime_error("tag out of range");
          f.props[keys[tags[t]]] = values[tags[t + 1]];
        }
        // The cursor restarts at the origin for each feature, matching the encoder.
        std::int32_t cx = 0, cy = 0;
        for (std::size_t g = 0; g < geom.size();) {
          const std::uint32_t id = geom[g] & 7U, count = geom[g] >> 3U;
          ++g;
          // ClosePath has no parameters and is skipped, so decoded rings lack a closing point.
          if (id == 7) continue;
          if (id == 1) f.parts.emplace_back();
          // Geometry that starts with LineTo, or that has fewer parameters than its count needs,
          // is rejected.
          if (f.parts.empty() || g + 2 * count > geom.size()) throw std::runtime_error("bad geometry");
          for (std::uint32_t c = 0; c < count; ++c) {
            cx += unzigzag(geom[g++]);
            cy += unzigzag(geom[g++]);
            f.parts.back().emplace_back(cx, cy);
          }
        }
        layer.features.push_back(std::move(f));
      }
      result.push_back(std::move(layer));
    }
  } catch (const protozero::exception& e) {
    // Protozero errors are rethrown with a message that names the tile.
    throw std::runtime_error(std::string("malformed tile: ") + e.what());
  }
  return result;
}

}  // namespace vireo::map
