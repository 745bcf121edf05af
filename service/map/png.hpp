#pragma once
// PNG encoding and decoding in memory (libpng).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vireo::map {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 3;  // 3 = RGB, 4 = RGBA
  std::vector<std::uint8_t> pixels;  // row-major, no padding
};

enum class PngFilters { Adaptive, Sub };
// Throws std::runtime_error when the image's size does not match its pixels. `Sub` filters every
// row the same way: much faster than trying each filter, and as good for flat-coloured drawings.
std::string encodePng(const Image& image, int compressionLevel = 6, PngFilters filters = PngFilters::Adaptive);
// Decodes to 8-bit RGB or RGBA (palette and grey are expanded); throws on malformed data.
Image decodePng(std::string_view data);

}  // namespace vireo::map
