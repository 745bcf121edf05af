// Tile generation timings per layer set and zoom, cold and cached, over the demo region:
//   bench_map_tiles [NAV_DATABASE]   (default: the service's build/service-data/vireo.sqlite)
// Prints p50/p99 in milliseconds and the bytes generated.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "map_service.hpp"

using namespace vireo::map;

namespace {

// Nearest rank: index ceil(p·n) - 1, capped at n - 1. For n = 25, p = 0.5 gives index 12 and p =
// 0.99 gives index 24. The vector is taken by value, so sorting leaves the caller's copy
// untouched; an empty one gives 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(std::ceil(p * double(v.size())) - 1))];
}

template <typename F>
double timeMs(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Up to `limit` tiles of zoom z spiralling out from the demo region's centre.
std::vector<TileId> tilesAround(int z, std::size_t limit) {
  // At zoom z the grid has n = 2^z tiles per side, and scaling the centre's Mercator x and y by n
  // gives its tile column and row.
  const double n = std::ldexp(1.0, z);
  const int cx = static_cast<int>(mercX(118.5) * n), cy = static_cast<int>(mercY(35.0) * n);
  std::vector<TileId> out;
  // Ring r holds only the cells whose larger offset is exactly r: 1, then 8, then 16 tiles, so 25
  // tiles are rings 0–2 when all are valid. Invalid tiles are skipped, and the radius stops at 64.
  for (int r = 0; out.size() < limit && r < 64; ++r)
    for (int dx = -r; dx <= r && out.size() < limit; ++dx)
      for (int dy = -r; dy <= r && out.size() < limit; ++dy)
        if (std::max(std::abs(dx), std::abs(dy)) == r) {
          const TileId t{z, cx + dx, cy + dy};
          if (isValidTile(t)) out.push_back(t);
        }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string db = argc > 1 ? argv[1] : "build/service-data/vireo.sqlite";
  // More than one argument, or no file at the path, exits with status 2; the default path is
  // relative to the working directory.
  if (argc > 2 || !std::filesystem::exists(db)) {
    std::fprintf(stderr, "bench_map_tiles: no navigation database at %s (start the service once, or pass a path)\n", db.c_str());
    return 2;
  }
  double loadMs = 0;
  std::unique_ptr<MapService> service;
  // The start time covers building MapService with its navigation data.
  loadMs = timeMs([&] { service = std::make_unique<MapService>(defaultMapSettings(), std::make_shared<SqliteNavData>(db)); });
  std::printf("service start (basemap, coast field, anchors): %.0f ms\n", loadMs);
  std::printf("%-10s %4s %6s %10s %10s %10s %10s %12s\n", "set", "z", "tiles", "cold p50", "cold p99", "hot p50",
              "hot p99", "bytes");
  // A row label and a fetch returning the tile bytes, or nullopt for a tile that isn't made; such
  // tiles stay out of the timings.
  struct Kind {
    std::string name;
    std::function<std::optional<TileCache::Blob>(const TileId&)> fetch;
  };
  std::vector<Kind> kinds;
  // The lambda copies the set name, so each entry fetches its own layer set through the service.
  for (const auto& set : layerSets())
    kinds.push_back({set.name, [&service, name = set.name](const TileId& t) { return service->vectorTile(name, t); }});
  // Layers of the basemap set on their own, uncached: the place labels and the rivers.
  auto layerAlone = [&service](MvtLayer (TileGenerator::*make)(const TileId&) const) {
    return [&service, make](const TileId& t) -> std::optional<TileCache::Blob> {
      // Zooms past the basemap set's maximum give nullopt, as with the service's own sets.
      if (!isValidTile(t, findLayerSet("basemap")->maxZoom)) return std::nullopt;
      // Builds a single-layer tile straight from the generator, outside the service's cache.
      return std::make_shared<const std::string>(encodeTile({(service->tiles().*make)(t)}));
    };
  };
  // listed under the basemap set; their "hot" columns generate again (nothing caches them)
  kinds.insert(kinds.begin() + 1, {{"  place", layerAlone(&TileGenerator::placeLayer)},
                                   {"  waterway", layerAlone(&TileGenerator::waterwayLayer)}});
  kinds.push_back({"dem512", [&](const TileId& t) { return service->demTile(t); }});
  kinds.push_back({"relief", [&](const TileId& t) { return service->reliefTile(t); }});
  kinds.push_back({"imagery", [&](const TileId& t) { return service->imageryTile(t); }});
  // Each kind runs at zooms 5, 8 and 11 on up to 25 tiles around the centre.
  for (const auto& kind : kinds) {
    for (int z : {5, 8, 11}) {
      std::vector<double> cold, hot;
      std::size_t bytes = 0;
      for (const auto& t : tilesAround(z, 25)) {
        std::optional<TileCache::Blob> blob;
        // The first fetch of a tile is timed as cold; only its bytes are counted.
        const double ms = timeMs([&] { blob = kind.fetch(t); });
        if (!blob) continue;
        cold.push_back(ms);
        bytes += (*blob)->size();
        // The same tile fetched again is timed as hot, and its result is discarded.
        hot.push_back(timeMs([&] { kind.fetch(t); }));
      }
      // A zoom at which no tile was made prints no row.
      if (cold.empty()) continue;
      std::printf("%-10s %4d %6zu %10.2f %10.2f %10.4f %10.4f %12zu\n", kind.name.c_str(), z, cold.size(),
                  percentile(cold, 0.5), percentile(cold, 0.99), percentile(hot, 0.5), percentile(hot, 0.99), bytes);
    }
  }
  // Cache totals once every kind has run.
  const auto stats = service->cacheStats();
  std::printf("cache: %zu entries, %zu bytes, %zu evictions\n", stats.entries, stats.bytes, stats.evictions);
  return 0;
}
