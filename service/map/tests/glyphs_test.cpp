/*
 * Tests glyph serving. parseGlyphRange accepts only 256-code ranges aligned within 0 to 65535.
 * GlyphStore::stackRange reads per-font range files from a directory and merges a comma-separated
 * stack into one encoded range, taking each glyph from the first font that has it. signedDistance
 * turns a coverage bitmap into a padded distance field.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "glyphs.hpp"
#include "map_service.hpp"
#include "sdf.hpp"

namespace vireo::map {
namespace {

TEST(GlyphRanges, AcceptOnlyAlignedRangesOfTheBasicPlane) {
  const struct {
    const char* text;
    std::optional<std::uint32_t> start;
  } cases[] = {{"0-255", 0},          {"65280-65535", 65280}, {"256-511", 256}, {"1-256", std::nullopt},
               {"0-511", std::nullopt}, {"65536-65791", std::nullopt}, {"-255", std::nullopt},
               {"0-", std::nullopt},   {"a-255", std::nullopt}, {"00000000000-255", std::nullopt}};
  // Rejected cases: a misaligned start, a span of 512 codes, a range past 65535, a missing bound,
  // letters, and an overlong digit string.
  for (const auto& c : cases) EXPECT_EQ(parseGlyphRange(c.text), c.start) << c.text;
}

TEST(GlyphRanges, BuiltStacksHoldTheGlyphsOfAirportIdentsAndDigits) {
  const GlyphStore store(defaultMapSettings().glyphDir);
  for (const char* stack : {"Open Sans Regular,Arial Unicode MS Regular", "Open Sans Bold,Arial Unicode MS Bold",
                            "Noto Sans Bold"}) {
    const auto pbf = store.stackRange(stack, "0-255");
    ASSERT_TRUE(pbf) << stack;
    const GlyphRange range = decodeGlyphRange(*pbf);
    EXPECT_EQ(range.fontstack, stack);
    EXPECT_EQ(range.range, "0-255");
    std::set<std::uint32_t> ids;
    for (const auto& g : range.glyphs) {
      ids.insert(g.id);
      if (g.width > 0) {
        // Every bitmap carries 6 extra columns and 6 extra rows of padding. Glyphs with zero
        // width, such as space, have no bitmap to check.
        EXPECT_EQ(g.bitmap.size(), (g.width + 6) * (g.height + 6)) << stack << " " << g.id;
      }
    }
    // The cast keeps each character as its code point before it is used as a glyph id.
    for (char c : std::string("ZSPD0123456789 ")) EXPECT_TRUE(ids.count(static_cast<unsigned char>(c))) << stack << " " << c;
  }
}

TEST(GlyphRanges, UnknownFontsAndUncoveredRangesAreRefused) {
  const GlyphStore store(defaultMapSettings().glyphDir);
  EXPECT_FALSE(store.stackRange("Comic Sans Regular", "0-255"));
  // A stack is refused if any one of its fonts is unknown, and names that climb out of the
  // directory are refused as well.
  EXPECT_FALSE(store.stackRange("Open Sans Regular,Comic Sans Regular", "0-255"));
  EXPECT_FALSE(store.stackRange("..", "0-255"));
  EXPECT_FALSE(store.stackRange("Open Sans Regular/../Open Sans Bold", "0-255"));
  EXPECT_FALSE(store.stackRange("Open Sans Regular", "0-511"));
  EXPECT_FALSE(store.stackRange("Open Sans Regular", "19968-20223"));  // ideographs are drawn locally
}

TEST(GlyphRanges, StacksTakeEachGlyphFromTheFirstFontThatHasIt) {
  // The process id in the directory name keeps concurrent test runs apart.
  const auto dir = std::filesystem::temp_directory_path() / ("vireo-glyph-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto write = [&](const std::string& font, std::vector<Glyph> glyphs) {
    std::filesystem::create_directories(dir / font);
    std::ofstream(dir / font / "0-255.pbf", std::ios::binary) << encodeGlyphRange({font, "0-255", std::move(glyphs)});
  };
  // Glyph 65 has advance 10 in First and 20 in Second; glyph 66 exists only in Second.
  write("First", {{65, "", 0, 0, 0, 0, 10}});
  write("Second", {{65, "", 0, 0, 0, 0, 20}, {66, "", 0, 0, 0, 0, 30}});
  // Empty has no range file. A stack may still list it, but on its own it is refused.
  std::filesystem::create_directories(dir / "Empty");
  const GlyphStore store(dir);
  // The space after the first comma must be ignored, otherwise Second would not be found and glyph
  // 66 would be missing.
  const auto merged = decodeGlyphRange(*store.stackRange("First, Second,Empty", "0-255"));
  ASSERT_EQ(merged.glyphs.size(), 2u);
  // Glyph 65 must come from First (advance 10), not from Second (20).
  EXPECT_EQ(merged.glyphs[0].advance, 10u);
  EXPECT_EQ(merged.glyphs[1].id, 66u);
  EXPECT_FALSE(store.stackRange("Empty", "0-255"));
  std::filesystem::remove_all(dir);
}

TEST(SignedDistance, PutsTheOutlineAtTheCutoffAndFallsOffOutside) {
  // A 10 x 10 solid square.
  const std::vector<std::uint8_t> coverage(100, 255);
  // The output grows by kBuffer on every side, so a 10-pixel square becomes a w × w field.
  const auto sdf = glyphs::signedDistance(coverage, 10, 10);
  const int w = 10 + 2 * glyphs::kBuffer;
  ASSERT_EQ(sdf.size(), static_cast<std::size_t>(w * w));
  auto at = [&](int x, int y) { return int(sdf[static_cast<std::size_t>(y * w + x)]); };
  EXPECT_EQ(at(8, 8), 255);           // deep inside
  // Column 3 is the square's first column, so it lies just inside the outline and rates above the
  // 191 cutoff. Column 2 lies just outside and rates below it.
  EXPECT_GT(at(3, 8), 191);           // first row inside
  EXPECT_LT(at(2, 8), 191);           // first row outside
  EXPECT_LT(at(0, 0), at(2, 8));      // corner, further out
}

}  // namespace
}  // namespace vireo::map
