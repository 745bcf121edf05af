/*
 * Accepts one to seven decimal digits, which keeps the int far from overflow; anything else gives
 * nullopt.
 */
#include "tile_math.hpp"

namespace vireo::map {

std::optional<int> parseTileNumber(const std::string& text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace vireo::map
