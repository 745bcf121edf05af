#pragma once
// The style's sprite: the fill patterns the basemap layers name.
#include <string>

namespace vireo::map {

struct Sprite {
  std::string json;  // image index
  std::string png;
};

// pixelRatio 1 or 2.
Sprite buildSprite(int pixelRatio);

}  // namespace vireo::map
