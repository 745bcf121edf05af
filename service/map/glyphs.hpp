#pragma once
// Glyph ranges: the signed-distance glyph messages per font and 256-code-point range, and
// font stacks assembled from them on request.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vireo::map {

struct Glyph {
  std::uint32_t id = 0;
  std::string bitmap;  // (width + 6) x (height + 6) distance values
  std::uint32_t width = 0, height = 0;
  std::int32_t left = 0, top = 0;
  std::uint32_t advance = 0;
};

struct GlyphRange {
  std::string fontstack;
  std::string range;
  std::vector<Glyph> glyphs;
};

std::string encodeGlyphRange(const GlyphRange& range);
// Throws std::runtime_error on malformed input.
GlyphRange decodeGlyphRange(std::string_view data);

// "512-767" -> 512, for ranges aligned to 256 code points within the basic plane.
std::optional<std::uint32_t> parseGlyphRange(const std::string& text);

// Font ranges written by the glyph tool: <dir>/<font name>/<start>-<end>.pbf.
class GlyphStore {
 public:
  explicit GlyphStore(std::filesystem::path dir) : dir_(std::move(dir)) {}
  bool hasFont(const std::string& font) const;
  // The range for a comma-separated stack: each code point comes from the first font of
  // the stack that has it. nullopt for an unknown font, a malformed range, or a range
  // none of the fonts covers.
  std::optional<std::string> stackRange(const std::string& fontstack, const std::string& range) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace vireo::map
