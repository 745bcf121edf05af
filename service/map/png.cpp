/*
 * Converts between in-memory images and PNG bytes with libpng, using custom I/O callbacks instead
 * of files. encodePng streams the encoded output into a string through writeToString, and
 * decodePng feeds libpng from a string_view through readFromView, which tracks how far it has
 * read. Both install raise as the error handler, so a libpng error becomes a C++ exception. Each
 * function catches it, destroys its libpng structs and rethrows, so the structs are released
 * whether the call succeeds or fails.
 */
#include "png.hpp"

#include <png.h>

#include <cstring>
#include <stdexcept>

namespace vireo::map {
namespace {

// The encoder's I/O pointer: libpng hands it back to writeToString, which appends each chunk of
// output to the caller's string.
struct WriteState {
  std::string* out;
};

void writeToString(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  state->out->append(reinterpret_cast<const char*>(data), length);
}
// The output goes straight into memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

struct ReadState {
  std::string_view data;
  // Counts the bytes already handed to libpng; it only grows.
  std::size_t pos = 0;
};

void readFromView(png_structp png, png_bytep out, png_size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  // A read past the end goes through png_error, reaches raise and becomes an exception, so the
  // copy never runs beyond the view: with size 100, pos 96 and length 8, 104 > 100 fails.
  if (state->pos + length > state->data.size()) png_error(png, "truncated PNG");
  std::memcpy(out, state->data.data() + state->pos, length);
  state->pos += length;
}

// libpng requires its error callback not to return; throwing unwinds out of the library call into
// the catch blocks below, which free the structs.
[[noreturn]] void raise(png_structp, png_const_charp message) { throw std::runtime_error(message); }
// Warnings are dropped; only errors stop encoding or decoding.
void ignoreWarning(png_structp, png_const_charp) {}

}  // namespace

std::string encodePng(const Image& image, int compressionLevel, PngFilters filters) {
  // The buffer length must equal width × height × channels exactly, so a 256×256 RGB image needs
  // 196608 bytes.
  if (image.width <= 0 || image.height <= 0 || (image.channels != 3 && image.channels != 4) ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                 static_cast<std::size_t>(image.channels))
    throw std::runtime_error("image size does not match its pixels");
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, raise, ignoreWarning);
  if (!png) throw std::runtime_error("png_create_write_struct failed");
  png_infop info = png_create_info_struct(png);
  // info is created before the try so the catch can destroy both structs; a null info is thrown
  // inside the try to reach that same cleanup.
  try {
    if (!info) throw std::runtime_error("png_create_info_struct failed");
    WriteState state{&out};
    png_set_write_fn(png, &state, writeToString, flushNothing);
    png_set_compression_level(png, compressionLevel);
    // With Adaptive no filter is set, and libpng keeps its default filter choice.
    if (filters == PngFilters::Sub) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    // Always 8 bits per channel with no interlacing, which matches the unpadded row-major layout
    // of Image.pixels.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
    for (int y = 0; y < image.height; ++y)
      png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

Image decodePng(std::string_view data) {
  if (data.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(data.data()), 0, 8) != 0)
    throw std::runtime_error("not a PNG");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, raise, ignoreWarning);
  if (!png) throw std::runtime_error("png_create_read_struct failed");
  png_infop info = png_create_info_struct(png);
  Image image;
  try {
    if (!info) throw std::runtime_error("png_create_info_struct failed");
    ReadState state{data, 0};
    png_set_read_fn(png, &state, readFromView);
    png_read_info(png, info);
    // These transforms turn palette, grey, 16-bit and low-bit input into 8-bit RGB or RGBA;
    // png_read_update_info then makes the width, channel and row-byte queries report the
    // transformed layout.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    image.width = static_cast<int>(png_get_image_width(png, info));
    image.height = static_cast<int>(png_get_image_height(png, info));
    image.channels = png_get_channels(png, info);
    const std::size_t stride = png_get_rowbytes(png, info);
    image.pixels.resize(stride * static_cast<std::size_t>(image.height));
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // rows points into image.pixels, which was sized just above and is not resized again, so the
    // pointers stay valid through png_read_image.
    for (int y = 0; y < image.height; ++y) rows[static_cast<std::size_t>(y)] = image.pixels.data() + static_cast<std::size_t>(y) * stride;
    png_read_image(png, rows.data());
  } catch (...) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace vireo::map
