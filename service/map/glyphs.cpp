/*
 * Encodes and decodes glyph range messages with protozero, checks range strings, and builds the
 * range for a font stack from per-font files under one directory. stackRange checks the range text
 * with parseGlyphRange, splits the stack with splitStack and requires hasFont for every name
 * before it reads any file. It then decodes each font's file in stack order, keeps the first glyph
 * seen for each code point id, and re-encodes the merged set with encodeGlyphRange. Protozero
 * decoding errors reach callers as std::runtime_error.
 */
#include "glyphs.hpp"

#include <cctype>
#include <protozero/pbf_builder.hpp>
#include <protozero/pbf_message.hpp>
#include <set>
#include <stdexcept>

#include "world.hpp"

namespace vireo::map {
namespace {

// Field numbers of the glyph messages. The encoder and the decoder share them, so changing one
// changes the wire format for both directions.
enum class GlyphsTag : protozero::pbf_tag_type { stacks = 1 };
enum class StackTag : protozero::pbf_tag_type { name = 1, range = 2, glyphs = 3 };
enum class GlyphTag : protozero::pbf_tag_type { id = 1, bitmap = 2, width = 3, height = 4, left = 5, top = 6, advance = 7 };

// Splits on commas and trims spaces only, keeping empty pieces: "A, B" gives "A","B", "A,,B" gives
// "A","","B", and "A," ends with "". hasFont rejects the empty names, so such stacks fail in
// stackRange.
std::vector<std::string> splitStack(const std::string& stack) {
  std::vector<std::string> fonts;
  std::size_t start = 0;
  while (start <= stack.size()) {
    const std::size_t comma = stack.find(',', start);
    std::string font = stack.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!font.empty() && font.front() == ' ') font.erase(font.begin());
    while (!font.empty() && font.back() == ' ') font.pop_back();
    fonts.push_back(font);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fonts;
}

}  // namespace

std::string encodeGlyphRange(const GlyphRange& range) {
  std::string out;
  protozero::pbf_builder<GlyphsTag> root{out};
  protozero::pbf_builder<StackTag> stack{root, GlyphsTag::stacks};
  stack.add_string(StackTag::name, range.fontstack);
  stack.add_string(StackTag::range, range.range);
  for (const auto& g : range.glyphs) {
    protozero::pbf_builder<GlyphTag> glyph{stack, StackTag::glyphs};
    glyph.add_uint32(GlyphTag::id, g.id);
    // An empty bitmap is omitted rather than written as empty bytes, and decoding then leaves it
    // empty, so the round trip still matches.
    if (!g.bitmap.empty()) glyph.add_bytes(GlyphTag::bitmap, g.bitmap);
    glyph.add_uint32(GlyphTag::width, g.width);
    glyph.add_uint32(GlyphTag::height, g.height);
    glyph.add_sint32(GlyphTag::left, g.left);
    glyph.add_sint32(GlyphTag::top, g.top);
    glyph.add_uint32(GlyphTag::advance, g.advance);
  }
  return out;
}

GlyphRange decodeGlyphRange(std::string_view data) {
  GlyphRange out;
  try {
    protozero::pbf_message<GlyphsTag> root{protozero::data_view{data.data(), data.size()}};
    // Every stacks message is read. A later name or range overwrites an earlier one, while glyphs
    // from all of them are appended.
    while (root.next(GlyphsTag::stacks)) {
      protozero::pbf_message<StackTag> stack = root.get_message();
      while (stack.next()) {
        switch (stack.tag()) {
          case StackTag::name: out.fontstack = stack.get_string(); break;
          case StackTag::range: out.range = stack.get_string(); break;
          case StackTag::glyphs: {
            Glyph g;
            protozero::pbf_message<GlyphTag> gm = stack.get_message();
            while (gm.next()) {
              switch (gm.tag()) {
                case GlyphTag::id: g.id = gm.get_uint32(); break;
                case GlyphTag::bitmap: g.bitmap = gm.get_bytes(); break;
                case GlyphTag::width: g.width = gm.get_uint32(); break;
                case GlyphTag::height: g.height = gm.get_uint32(); break;
                case GlyphTag::left: g.left = gm.get_sint32(); break;
                case GlyphTag::top: g.top = gm.get_sint32(); break;
                case GlyphTag::advance: g.advance = gm.get_uint32(); break;
                default: gm.skip();
              }
            }
            out.glyphs.push_back(std::move(g));
            break;
          }
          default: stack.skip();
        }
      }
    }
  } catch (const protozero::exception& e) {
    throw std::runtime_error(std::string("malformed glyph range: ") + e.what());
  }
  return out;
}

std::optional<std::uint32_t> parseGlyphRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  // A dash that is neither first nor last, digits only and at most 11 characters ("65280-65535" is
  // exactly 11). The start therefore has at most 9 digits and the end at most 9, so stoul below
  // cannot throw or overflow.
  if (dash == std::string::npos || dash == 0 || dash + 1 >= text.size() || text.size() > 11) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != dash && !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  const unsigned long start = std::stoul(text.substr(0, dash)), end = std::stoul(text.substr(dash + 1));
  // "512-767" passes (512 % 256 == 0, 767 == 512 + 255). "500-755" and "512-700" both fail.
  if (start % 256 != 0 || end != start + 255 || end > 65535) return std::nullopt;
  return static_cast<std::uint32_t>(start);
}

bool GlyphStore::hasFont(const std::string& font) const {
  // Names with separators, "." or ".." are refused, so the lookup stays a direct child directory
  // of dir_.
  if (font.empty() || font.find('/') != std::string::npos || font.find('\\') != std::string::npos ||
      font == "." || font == "..")
    return false;
  std::error_code ec;
  // The error_code overload makes filesystem errors return false instead of throwing.
  return std::filesystem::is_directory(dir_ / font, ec);
}

std::optional<std::string> GlyphStore::stackRange(const std::string& fontstack, const std::string& range) const {
  const auto start = parseGlyphRange(range);
  if (!start) return std::nullopt;
  const auto fonts = splitStack(fontstack);
  // A single unknown font rejects the whole stack before any file is read.
  for (const auto& f : fonts)
    if (!hasFont(f)) return std::nullopt;
  GlyphRange merged{fontstack, range, {}};
  // Ids already taken by an earlier font of the stack are skipped, so each code point comes from
  // the first font that has it.
  std::set<std::uint32_t> seen;
  bool any = false;
  for (const auto& f : fonts) {
    const auto file = dir_ / f / (range + ".pbf");
    std::error_code ec;
    // A font without this range file is skipped. any records whether at least one font had the
    // file.
    if (!std::filesystem::is_regular_file(file, ec)) continue;
    any = true;
    // A malformed file makes decodeGlyphRange throw, and the exception leaves stackRange.
    for (auto& g : decodeGlyphRange(readFile(file)).glyphs)
      if (seen.insert(g.id).second) merged.glyphs.push_back(std::move(g));
  }
  if (!any) return std::nullopt;
  return encodeGlyphRange(merged);
}

}  // namespace vireo::map
