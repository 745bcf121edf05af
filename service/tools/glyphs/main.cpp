// Writes signed-distance glyph ranges for map labels:
//   vireo-glyphs OUT_DIR "Font Name=file.ttf[:fallback.ttf...]" ...
// Each font gets OUT_DIR/<Font Name>/<start>-<end>.pbf for every 256-code-point range in
// which one of its files has a glyph. A code point comes from the first file that has it.
// Ideographs and Hangul are left to the map's local font rendering.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "glyphs.hpp"
#include "sdf.hpp"

namespace {

// The pixel size given to FT_Set_Pixel_Sizes. Every metric and bitmap below is measured at this
// size.
constexpr int kFontSize = 24;

struct FontSpec {
  std::string name;
  std::vector<std::string> files;
};

// True for range starts in [0x3000, 0xA000) and [0xAC00, 0xF900). For example, start 0x4E00 is
// skipped, while 0xA000 and 0xF900 are not.
bool skippedBlock(std::uint32_t start) {
  return (start >= 0x3000 && start < 0xA000) || (start >= 0xAC00 && start < 0xF900);
}

int fail(const std::string& reason) {
  std::fprintf(stderr, "vireo-glyphs: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Needs the output directory and at least one font argument.
  if (argc < 3) return fail("usage: vireo-glyphs OUT_DIR \"Font Name=file.ttf[:fallback.ttf]\" ...");
  const auto started = std::chrono::steady_clock::now();
  const std::filesystem::path out = argv[1];
  std::vector<FontSpec> specs;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    // Rejects a missing '=', an empty name, and a '/' before the '=', because the name becomes a
    // directory under OUT_DIR. When there is no '/', find returns npos, which is never below eq.
    // Slashes after '=' belong to file paths.
    if (eq == std::string::npos || eq == 0 || arg.find('/') < eq) return fail("bad font argument: " + arg);
    FontSpec spec{arg.substr(0, eq), {}};
    // Splits the files on ':'. "Sans=a.ttf:b.ttf" gives {a.ttf, b.ttf}, a trailing ':' adds
    // nothing, and "Sans=" gives no files at all.
    std::size_t pos = eq + 1;
    while (pos < arg.size()) {
      const auto colon = arg.find(':', pos);
      spec.files.push_back(arg.substr(pos, colon == std::string::npos ? std::string::npos : colon - pos));
      if (colon == std::string::npos) break;
      pos = colon + 1;
    }
    specs.push_back(std::move(spec));
  }

  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return fail("cannot start FreeType");
  std::size_t totalGlyphs = 0, totalBytes = 0;
  int status = 0;
  for (const auto& spec : specs) {
    std::vector<FT_Face> faces;
    for (const auto& file : spec.files) {
      FT_Face face;
      if (FT_New_Face(lib, file.c_str(), 0, &face)) {
        status = fail("cannot open font file " + file);
        break;
      }
      FT_Set_Pixel_Sizes(face, 0, kFontSize);
      faces.push_back(face);
    }
    if (status) break;
    const auto dir = out / spec.name;
    std::filesystem::create_directories(dir);
    // Only code points below 65536 are covered, in 256 ranges of 256 each.
    for (std::uint32_t start = 0; start < 65536; start += 256) {
      if (skippedBlock(start)) continue;
      // The range label doubles as the file name, for example "256-511".
      vireo::map::GlyphRange range{spec.name, std::to_string(start) + "-" + std::to_string(start + 255), {}};
      for (std::uint32_t cp = start; cp < start + 256; ++cp) {
        // Faces are tried in argument order. The first whose file maps the code point and loads it
        // supplies the glyph, and the break at the end skips the fallbacks.
        for (FT_Face face : faces) {
          const FT_UInt index = FT_Get_Char_Index(face, cp);
          if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) continue;
          const FT_GlyphSlot slot = face->glyph;
          const FT_Bitmap& bm = slot->bitmap;
          vireo::map::Glyph g;
          g.id = cp;
          g.width = bm.width;
          g.height = bm.rows;
          g.left = slot->bitmap_left;
          // Tops are measured from the ascender line, as map renderers expect.
          g.top = slot->bitmap_top - static_cast<int>(face->size->metrics.ascender >> 6);
          // Rounds the 26.6 advance to the nearest pixel: 845 becomes (845 + 32) >> 6 = 13.
          g.advance = static_cast<std::uint32_t>((slot->advance.x + 32) >> 6);
          // Glyphs with no ink, such as a space, keep their metrics and advance but get no bitmap.
          if (bm.width > 0 && bm.rows > 0) {
            // Copies row by row through pitch, because a FreeType row may be padded beyond width.
            // The distance transform needs the rows packed at width.
            std::vector<std::uint8_t> coverage(static_cast<std::size_t>(bm.width * bm.rows));
            for (unsigned y = 0; y < bm.rows; ++y)
              for (unsigned x = 0; x < bm.width; ++x)
                coverage[y * bm.width + x] = bm.buffer[static_cast<int>(y) * bm.pitch + static_cast<int>(x)];
            const auto sdf = vireo::glyphs::signedDistance(coverage, static_cast<int>(bm.width), static_cast<int>(bm.rows));
            g.bitmap.assign(sdf.begin(), sdf.end());
          }
          range.glyphs.push_back(std::move(g));
          break;
        }
      }
      // A range where no file has a glyph writes no file.
      if (range.glyphs.empty()) continue;
      const std::string bytes = vireo::map::encodeGlyphRange(range);
      std::ofstream file(dir / (range.range + ".pbf"), std::ios::binary);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // The stream state is checked after the write, so a failed open or a failed write both stop
      // the run with status 1.
      if (!file) {
        status = fail("cannot write " + (dir / (range.range + ".pbf")).string());
        break;
      }
      totalGlyphs += range.glyphs.size();
      totalBytes += bytes.size();
    }
    for (FT_Face face : faces) FT_Done_Face(face);
    if (status) break;
  }
  FT_Done_FreeType(lib);
  if (status) return status;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  std::printf("vireo-glyphs: %zu glyphs, %zu bytes, %lld ms\n", totalGlyphs, totalBytes, static_cast<long long>(ms));
  return 0;
}
