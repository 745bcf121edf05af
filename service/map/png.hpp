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

// Throws std::runtime_error when the image's size does not match its pixels.
std::string encodePng(const Image& image, int compressionLevel = 6);
// Decodes to 8-bit RGB or RGBA (palette and grey are expanded); throws on malformed data.
Image decodePng(std::string_view data);

}  // namespace vireo::map
