/*
 * Draws the style's two fill patterns side by side into one RGBA image and returns it with the
 * JSON index that locates each pattern. Every size and position is scaled by the pixel ratio.
 */
#include "sprite.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "png.hpp"

namespace vireo::map {
namespace {

// Writes outside the image are ignored, so callers can draw without checking bounds.
void put(Image& img, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
  auto* p = &img.pixels[static_cast<std::size_t>((y * img.width + x) * 4)];
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = a;
}

}  // namespace

Sprite buildSprite(int ratio) {
  const int wet = 11 * ratio, ped = 8 * ratio;
  // At ratio 1 the image is 19×11; the pedestrian pattern takes x 11–18.
  Image img{wet + ped, std::max(wet, ped), 4, {}};
  // Zero-filled, so pixels that are never painted stay transparent, such as rows 8–10 under the
  // smaller pattern.
  img.pixels.assign(static_cast<std::size_t>(img.width * img.height * 4), 0);
  // Marsh: short reed strokes on a pale green ground.
  for (int y = 0; y < wet; ++y)
    for (int x = 0; x < wet; ++x) put(img, x, y, 221, 236, 215, 255);
  // Each reed stroke is ratio pixels thick, on rows 3 and 8 at ratio 1.
  for (int s = 0; s < ratio; ++s) {
    for (int x = 1 * ratio; x < 5 * ratio; ++x) put(img, x, 3 * ratio + s, 112, 160, 140, 255);
    for (int x = 6 * ratio; x < 10 * ratio; ++x) put(img, x, 8 * ratio + s, 112, 160, 140, 255);
  }
  // Pedestrian area: a light dotted ground.
  for (int y = 0; y < ped; ++y)
    for (int x = 0; x < ped; ++x) put(img, wet + x, y, 238, 236, 232, 255);
  for (int s = 0; s < ratio; ++s)
    for (int t = 0; t < ratio; ++t) {
      put(img, wet + 2 * ratio + s, 2 * ratio + t, 200, 196, 190, 255);
      put(img, wet + 6 * ratio + s, 6 * ratio + t, 200, 196, 190, 255);
    }
  // Keys are the image names that style layers refer to; positions and sizes are in device pixels.
  nlohmann::json index = {
      {"wetland_bg_11", {{"x", 0}, {"y", 0}, {"width", wet}, {"height", wet}, {"pixelRatio", ratio}}},
      {"pedestrian_polygon", {{"x", wet}, {"y", 0}, {"width", ped}, {"height", ped}, {"pixelRatio", ratio}}},
  };
  return {index.dump(), encodePng(img)};
}

}  // namespace vireo::map
