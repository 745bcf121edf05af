/*
 * Makes a terrain height in metres for any longitude and latitude from hash-based noise, so the
 * same point always gives the same height. A signed coast distance chooses the branch: at or below
 * zero, depth grows from shelf to abyssal floor; inland, hills rise with distance, mountain belts
 * are added outside the demo region, and nearby massifs add capped, textured domes. ElevationModel
 * reads the coast field through a callback on each call and indexes airport anchors into
 * half-degree cells when built. heightAt ends every result in withAnchors, and maxHeightIn samples
 * heightAt on a grid.
 */
#include "elevation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vireo::map {
namespace {

// Mixes both coordinates and the seed into 32 bits, so each lattice corner gets a fixed
// pseudo-random value.
std::uint32_t hash2(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343U ^ static_cast<std::uint32_t>(y) * 0xd8163841U ^ seed * 0xcb1ab31fU;
  h ^= h >> 13;
  h *= 0x5bd1e995U;
  h ^= h >> 15;
  return h;
}

double lattice(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  // Keeping the low 24 bits and dividing by their maximum gives values in [0, 1].
  return static_cast<double>(hash2(x, y, seed) & 0xffffffU) / static_cast<double>(0xffffffU);
}

// The fade 6t⁵ − 15t⁴ + 10t³ is 0 at t = 0 and 1 at t = 1, with flat ends, so neighbouring cells
// meet without creases.
double smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Value noise in [0, 1].
double valueNoise(double x, double y, std::uint32_t seed) {
  // A bilinear blend of the four corner values with faded weights; at an integer point it returns
  // corner a exactly.
  const double fx = std::floor(x), fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx), iy = static_cast<std::int32_t>(fy);
  const double tx = smooth(x - fx), ty = smooth(y - fy);
  const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
  const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
  return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
}

// Each octave raises the frequency by 2.03 and halves the amplitude, and dividing by the summed
// amplitudes keeps the result in [0, 1]; five octaves sum to 0.96875.
double fbm(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(o));
    norm += amp;
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  return sum / norm;
}

// Sharp-crested noise for mountain ranges, in [0, 1].
double ridged(double x, double y, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0, weight = 1;
  for (int o = 0; o < octaves; ++o) {
    // 1 − |2n − 1| peaks where the noise is 0.5, and squaring sharpens the crest; the weight from
    // the previous octave damps detail in its valleys.
    double v = 1 - std::fabs(valueNoise(x, y, seed + static_cast<std::uint32_t>(o)) * 2 - 1);
    v = v * v * weight;
    weight = std::clamp(v * 1.5, 0.0, 1.0);
    sum += amp * v;
    norm += amp;
    x *= 2.1;
    y *= 2.1;
    amp *= 0.5;
  }
  return sum / norm;
}

double smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Cells are half a degree: cellOf(118.3) = floor(236.6) = 236. Longitudes within ±180 give columns
// of at most 360 either way, well inside the 4096 stride, so keys stay distinct.
std::int64_t cellKey(long col, long row) { return static_cast<std::int64_t>(row) * 4096 + col; }
long cellOf(double deg) { return static_cast<long>(std::floor(deg * 2)); }

// A flat approximation scaled by the cosine of the mean latitude on a 6371 km sphere; 0.1° of
// latitude is about 11.1 km.
double distanceKm(LonLat a, LonLat b) {
  const double k = std::numbers::pi / 180.0;
  const double x = (b.lon - a.lon) * k * std::cos((a.lat + b.lat) / 2 * k);
  const double y = (b.lat - a.lat) * k;
  return std::hypot(x, y) * 6371.0;
}

}  // namespace

double textureNoise(double lon, double lat) { return fbm(lon * 9, lat * 9, 5, 71); }

std::vector<Massif> demoMassifs() {
  return {
      {{115.55, 40.35}, 55, 2050},  // hills north-west of the capital
      {{114.20, 38.60}, 70, 2300},  // ridge west of the plain
      {{118.15, 30.15}, 35, 1750},  // granite peaks south-west of the delta
      {{119.45, 30.35}, 30, 1450},
      {{121.10, 29.60}, 30, 1100},
  };
}

ElevationModel::ElevationModel(std::function<const CoastDistanceField&()> coast, std::vector<ElevationAnchor> anchors,
                               std::vector<Massif> massifs)
    : coast_(std::move(coast)), anchors_(std::move(anchors)), massifs_(std::move(massifs)) {
  // The cells store indices into anchors_, so anchors_ must keep its order once built.
  for (std::size_t i = 0; i < anchors_.size(); ++i)
    anchorCells_[cellKey(cellOf(anchors_[i].position.lon), cellOf(anchors_[i].position.lat))].push_back(i);
}

double ElevationModel::heightAt(double lon, double lat) const {
  // A positive distance is inland and zero or below is sea.
  const double d = coast_().kmAt(lon, lat);
  double h;
  if (d <= 0) {
    // Continental shelf, slope and abyssal floor with gentle undulation.
    const double depth = 20 + 140 * smoothstep(0, 120, -d) + 4300 * smoothstep(80, 600, -d);
    // The min keeps sea points at least 1 m below zero before anchor blending.
    h = std::min(-depth - 60 * fbm(lon * 0.7, lat * 0.7, 3, 91), -1.0);
    return withAnchors(lon, lat, h);
  }
  // Relief ramps in over the first 80 km inland.
  const double inland = smoothstep(0, 80, d);
  const double hills = fbm(lon * 1.3, lat * 1.3, 6, 11);
  const bool demo = kDemoRegion.contains({lon, lat});
  double mountains = 0;
  if (!demo) {
    // Mountain belts appear only where the broad mask noise passes 0.52, and reach full strength
    // above 0.78.
    const double belt = smoothstep(0.52, 0.78, fbm(lon * 0.09, lat * 0.09, 3, 23));
    mountains = belt * 4200 * ridged(lon * 0.6, lat * 0.6, 6, 37);
  }
  // In the demo region the hill amplitude is 60 m and the rise 0.05 m per km, elsewhere 260 m and
  // 0.6 m: 100 km inland in the demo region with hills at 0.5 gives 3 + 30 + 5 = 38 m.
  h = 3 + inland * ((demo ? 60 : 260) * hills + mountains) + d * (demo ? 0.05 : 0.6);
  for (const auto& m : massifs_) {
    const double dist = distanceKm({lon, lat}, m.centre);
    // Past 1.6 radii the dome would be exp(−2.2·2.56) ≈ 0.4 % of the peak, so it is skipped.
    if (dist > m.radiusKm * 1.6) continue;
    const double dome = std::exp(-std::pow(dist / m.radiusKm, 2) * 2.2);
    const double texture = 0.7 + 0.45 * ridged(lon * 6, lat * 6, 5, 53);
    // Texture can reach 1.15, so the cap keeps a massif at its peak height, and the dome fades in
    // over the first 15 km from the coast.
    h += std::min(dome * m.peakM * texture, m.peakM) * smoothstep(0, 15, d);
  }
  return withAnchors(lon, lat, std::max(h, 0.5));
}

// Blends the terrain towards each nearby airport's elevation: flat on the aerodrome, back
// to the model's own relief 20 km out. Coastal airfields keep dry land around them.
double ElevationModel::withAnchors(double lon, double lat, double h) const {
  // Without anchors the height is returned unchanged.
  if (anchorCells_.empty()) return h;
  // Anchors act within 20 km, well inside the neighbouring half-degree cells.
  const long col = cellOf(lon), row = cellOf(lat);
  for (long r = row - 1; r <= row + 1; ++r)
    for (long c = col - 1; c <= col + 1; ++c) {
      const auto it = anchorCells_.find(cellKey(c, r));
      if (it == anchorCells_.end()) continue;
      for (const std::size_t i : it->second) {
        const auto& a = anchors_[i];
        const double dist = distanceKm({lon, lat}, a.position);
        if (dist > 20) continue;
        // The weight is 1 within 3 km and 0 at 20 km; anchors are applied one after another, so
        // overlapping ones blend in cell and list order.
        const double w = 1 - smoothstep(3, 20, dist);
        h = h * (1 - w) + a.elevationM * w;
      }
    }
  return h;
}

// Samples an (n + 1) × (n + 1) grid including the box's edges: n = 4 makes 25 heightAt calls.
double ElevationModel::maxHeightIn(const GeoBox& box, int samplesPerSide) const {
  double best = -1e9;
  for (int i = 0; i <= samplesPerSide; ++i)
    for (int j = 0; j <= samplesPerSide; ++j) {
      const double lon = box.west + (box.east - box.west) * i / samplesPerSide;
      const double lat = box.south + (box.north - box.south) * j / samplesPerSide;
      best = std::max(best, heightAt(lon, lat));
    }
  return best;
}

}  // namespace vireo::map
