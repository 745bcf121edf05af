#pragma once
// Signed-distance transform of an anti-aliased glyph coverage bitmap.
#include <cstdint>
#include <vector>

namespace vireo::glyphs {

inline constexpr int kBuffer = 3;        // border around each glyph, pixels
inline constexpr double kRadius = 8;     // distance covered by the 0..255 range
inline constexpr double kCutoff = 0.25;  // share of the range outside the outline

// coverage: width x height alpha values. Returns (width + 2 * kBuffer) x (height + 2 * kBuffer)
// values where 191 lies on the outline, larger inside.
std::vector<std::uint8_t> signedDistance(const std::vector<std::uint8_t>& coverage, int width, int height);

}  // namespace vireo::glyphs
