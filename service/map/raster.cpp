/*
 * Draws raster map tiles from an elevation model: Terrarium-encoded height tiles and shaded colour
 * tiles in two styles. Both kinds first sample heights on the tile's pixel centres with
 * sampleHeights, then turn each sample into RGB bytes and hand the image to encodePng. Shaded
 * tiles sample a one-pixel border so that every pixel has four neighbours for its slope. They then
 * scale a colour by a hillshade factor; the colour comes from a height ramp for Relief or from
 * noise-textured land colours for Imagery.
 */
#include "raster.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "png.hpp"

namespace vireo::map {
namespace {

// Heights on the tile's pixel centres, with a one-pixel margin for slopes.
std::vector<double> sampleHeights(const ElevationModel& model, const TileId& tile, int size, int margin) {
  // span covers the margin on both sides: size 256 with margin 1 gives a 258×258 grid.
  const int span = size + 2 * margin;
  std::vector<double> h(static_cast<std::size_t>(span * span));
  // n is 2^z, the number of tiles along each axis at this zoom.
  const double n = std::ldexp(1.0, tile.z);
  std::vector<double> lons(static_cast<std::size_t>(span));
  for (int i = 0; i < span; ++i)
    lons[static_cast<std::size_t>(i)] = lonFromMercX((tile.x + (i - margin + 0.5) / size) / n);
  for (int j = 0; j < span; ++j) {
    // Latitude depends only on the row, so it is computed once per row and reused for every
    // column.
    const double lat = latFromMercY((tile.y + (j - margin + 0.5) / size) / n);
    for (int i = 0; i < span; ++i)
      h[static_cast<std::size_t>(j * span + i)] = model.heightAt(lons[static_cast<std::size_t>(i)], lat);
  }
  return h;
}

struct Rgb {
  double r, g, b;
};
Rgb mix(Rgb a, Rgb b, double t) {
  // Clamping means factors outside 0–1 return an endpoint instead of extrapolating past it.
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Stops must be non-empty and sorted by ascending value; values outside them take the end colours.
// With stops at 0 and 300, v = 150 gives t = 0.5, halfway between the two colours.
Rgb ramp(const std::vector<std::pair<double, Rgb>>& stops, double v) {
  if (v <= stops.front().first) return stops.front().second;
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (v <= stops[i].first)
      return mix(stops[i - 1].second, stops[i].second, (v - stops[i - 1].first) / (stops[i].first - stops[i - 1].first));
  return stops.back().second;
}

Rgb reliefColour(double h, double lat) {
  if (h < 0) return ramp({{-5000, {150, 184, 214}}, {-200, {172, 204, 230}}, {0, {186, 214, 236}}}, h);
  // Land poleward of 72° is drawn as snow, whatever its height.
  if (std::fabs(lat) > 72) return {236, 240, 244};
  return ramp({{0, {168, 196, 146}}, {300, {196, 212, 160}}, {900, {222, 212, 170}}, {1800, {204, 178, 140}},
               {3200, {176, 156, 138}}, {4800, {232, 230, 228}}},
              h);
}

Rgb imageryColour(double h, double lon, double lat) {
  if (h < 0) return ramp({{-4000, {10, 28, 58}}, {-150, {20, 52, 86}}, {-20, {36, 84, 104}}, {0, {52, 104, 112}}}, h);
  const double alat = std::fabs(lat);
  if (alat > 70 || h > 4600) return {232, 236, 240};
  // Dry belts around the subtropics and in continental interiors read as tan.
  const double dryness = std::clamp(1 - std::fabs(alat - 26) / 14, 0.0, 1.0) * 0.8;
  const double grain = textureNoise(lon, lat);
  const double fields = textureNoise(lon * 7.3 + 11, lat * 7.3);
  Rgb green = mix(Rgb{40, 66, 34}, Rgb{84, 100, 58}, grain);
  // Farmland tint appears only where the second noise exceeds 0.55 and is capped at a 60% blend;
  // fields = 0.7 gives 0.45.
  green = mix(green, Rgb{112, 116, 78}, std::clamp((fields - 0.55) * 3, 0.0, 0.6));  // farmland patches
  Rgb base = mix(green, Rgb{158, 138, 100}, std::clamp(dryness + (grain - 0.5) * 0.4, 0.0, 1.0));
  // Land darkens toward rock brown from 1200 m and reaches it fully at 3400 m.
  base = mix(base, Rgb{112, 100, 86}, std::clamp((h - 1200) / 2200, 0.0, 1.0));
  return base;
}

}  // namespace

double decodeTerrarium(unsigned r, unsigned g, unsigned b) {
  // Inverse of encodeTerrarium: (128, 0, 0) gives 32768 - 32768 = 0 m.
  return r * 256.0 + g + b / 256.0 - 32768.0;
}

void encodeTerrarium(double metres, unsigned char rgb[3]) {
  // Clamped to what three bytes can hold; the upper bound stays below 65536, so the high byte
  // never passes 255.
  const double v = std::clamp(metres + 32768.0, 0.0, 65535.99);
  const double whole = std::floor(v);
  const auto iv = static_cast<unsigned>(whole);
  rgb[0] = static_cast<unsigned char>(iv >> 8U);
  rgb[1] = static_cast<unsigned char>(iv & 0xffU);
  // The fraction is stored in 1/256 m steps: 100.5 m gives v = 32868.5, so the bytes are R 128, G
  // 100, B 128.
  rgb[2] = static_cast<unsigned char>(std::floor((v - whole) * 256.0));
}

std::string renderTerrariumTile(const ElevationModel& model, const TileId& tile, int size) {
  const auto h = sampleHeights(model, tile, size, 0);
  Image img{size, size, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 3))};
  // Sample i in row-major order is pixel i, three bytes each.
  for (std::size_t i = 0; i < h.size(); ++i) encodeTerrarium(h[i], &img.pixels[i * 3]);
  return encodePng(img);
}

std::string renderShadedTile(const ElevationModel& model, const TileId& tile, int size, RasterStyle style) {
  // The width of the sampled grid, which matches the margin of 1 passed to sampleHeights.
  const int span = size + 2;
  const auto h = sampleHeights(model, tile, size, 1);
  const double n = std::ldexp(1.0, tile.z);
  // Relief would vanish at small scales; exaggerate it the further out the view is.
  const double exaggeration = std::clamp(std::pow(1.7, 10 - tile.z), 1.0, 60.0) * (style == RasterStyle::Imagery ? 1.6 : 1.0);
  const double sunAz = 315 * std::numbers::pi / 180, sunAlt = 45 * std::numbers::pi / 180;
  Image img{size, size, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 3))};
  for (int j = 0; j < size; ++j) {
    const double lat = latFromMercY((tile.y + (j + 0.5) / size) / n);
    // The ground width of one pixel at this row's latitude; at zoom 0 with size 256 it is about
    // 156543 m at the equator.
    const double metresPerPixel = 40075016.686 * std::cos(lat * std::numbers::pi / 180) / (n * size);
    for (int i = 0; i < size; ++i) {
      auto at = [&](int di, int dj) { return h[static_cast<std::size_t>((j + 1 + dj) * span + (i + 1 + di))]; };
      const double hc = at(0, 0);
      // Heights below zero count as 0, so the sea floor adds no slope to water or coast; this is a
      // central difference over two pixels.
      const double dzdx = (std::max(at(1, 0), 0.0) - std::max(at(-1, 0), 0.0)) / (2 * metresPerPixel) * exaggeration;
      const double dzdy = (std::max(at(0, 1), 0.0) - std::max(at(0, -1), 0.0)) / (2 * metresPerPixel) * exaggeration;
      const double slope = std::atan(std::hypot(dzdx, dzdy));
      const double aspect = std::atan2(dzdy, -dzdx);
      double shade = std::cos(sunAlt) * std::cos(slope) +
                     std::sin(sunAlt) * std::sin(slope) * std::cos(sunAz - std::numbers::pi / 2 - aspect);
      // Dividing by cos(sunAlt) makes flat ground give exactly 1; slopes facing the sun go up to
      // 1.4, and those facing away clamp at 0.
      shade = std::clamp(shade / std::cos(sunAlt), 0.0, 1.4);
      const double lon = lonFromMercX((tile.x + (i + 0.5) / size) / n);
      Rgb c = style == RasterStyle::Relief ? reliefColour(hc, lat) : imageryColour(hc, lon, lat);
      // Only land is shaded; water keeps its ramp colour.
      if (hc >= 0) {
        // Flat land gives 1.0 for Relief, within 0.55–1.18, and 1.05 for Imagery, within
        // 0.35–1.33.
        const double k = style == RasterStyle::Relief ? 0.55 + 0.45 * shade : 0.35 + 0.7 * shade;
        c = {c.r * k, c.g * k, c.b * k};
      }
      auto* px = &img.pixels[static_cast<std::size_t>((j * size + i) * 3)];
      // The clamp is needed because shade factors above 1 can push channels past 255.
      px[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0, 255.0));
      px[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0, 255.0));
      px[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0, 255.0));
    }
  }
  return encodePng(img);
}

}  // namespace vireo::map
