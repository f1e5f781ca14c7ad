// Fonts, colour patterns and the glyph renderer.
#include <gtest/gtest.h>

#include <vector>

#include "scroller/glyphs.h"
#include "test_script_support.h"

namespace intro {
namespace {

using testing::bareShow;
using testing::BareShow;

constexpr std::uint8_t kFullBlock = 219;  // every pixel set in all three BIOS fonts

std::uint8_t pixel(const BareShow& show, int row, int x) {
  return show.image.u8(payload::field::GlyphColumn, 8 * row + x);
}

// The glyph-column rows that hold any pixel.
std::vector<int> drawnRows(const BareShow& show) {
  std::vector<int> rows;
  for (int r = 0; r < payload::kBandRows; ++r)
    for (int x = 0; x < 8; ++x)
      if (pixel(show, r, x) != 0) {
        rows.push_back(r);
        break;
      }
  return rows;
}

std::vector<int> range(int first, int last) {
  std::vector<int> v;
  for (int i = first; i <= last; ++i) v.push_back(i);
  return v;
}

void fillCell(BareShow& show, std::uint8_t colour) {
  for (int i = 0; i < 256; ++i) show.image.setU8(payload::field::cellColours, colour, i);
}

struct FontRowsCase {
  int font;
  bool doubled;
  int first, last;
};

class ShippedFontRows : public ::testing::TestWithParam<FontRowsCase> {};

TEST_P(ShippedFontRows, DrawOnTheseGlyphColumnRows) {
  const FontRowsCase& c = GetParam();
  auto show = bareShow();
  fillCell(*show, 9);
  show->image.setU8(payload::field::fontNumber, static_cast<std::uint8_t>(c.font));
  show->image.setU8(payload::field::doubleHeight, c.doubled);
  scroller::initFont(show->ctx);
  scroller::renderGlyph(show->ctx, kFullBlock);
  EXPECT_EQ(drawnRows(*show), range(c.first, c.last)) << c.font << (c.doubled ? " double" : "");
  for (int r = c.first; r <= c.last; ++r)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(*show, r, x), 9) << r << "," << x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShippedFontRows,
    ::testing::Values(FontRowsCase{0, false, 13, 20}, FontRowsCase{1, false, 10, 23},
                      FontRowsCase{2, false, 9, 24}, FontRowsCase{5, false, 9, 24},
                      FontRowsCase{7, false, 9, 24}, FontRowsCase{0, true, 9, 24},
                      FontRowsCase{1, true, 3, 30}, FontRowsCase{2, true, 1, 32},
                      FontRowsCase{6, true, 1, 32}));

TEST(Glyphs, InitFontTakesTheRomFontOfTheSelector) {
  auto show = bareShow();
  for (auto [font, selector] :
       {std::pair{0, 3}, std::pair{1, 2}, std::pair{2, 6}, std::pair{7, 6}}) {
    show->image.setU8(payload::field::fontNumber, static_cast<std::uint8_t>(font));
    scroller::initFont(show->ctx);
    EXPECT_EQ(scroller::currentFontAddress(show->ctx),
              show->pc.romFontAddress(static_cast<std::uint8_t>(selector)))
        << font;
  }
}

TEST(Glyphs, TheEightByEightFontTakesItsUpperHalfFromTheFollowingBytes) {
  auto show = bareShow();
  fillCell(*show, 1);
  scroller::initFont(show->ctx);  // font 0
  const hw::FarAddress rom = show->pc.romFontAddress(3);
  for (int ch : {65, 200, 255}) {
    scroller::renderGlyph(show->ctx, static_cast<std::uint8_t>(ch));
    for (int j = 0; j < 8; ++j)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(pixel(*show, 13 + j, x) != 0,
                  ((show->pc.readFarByte(rom, 8u * ch + j) >> (7 - x)) & 1) != 0)
            << ch << " row " << j;
  }
}

TEST(Glyphs, DoubleHeightDrawsEveryFontRowTwiceFromTheFirstGlyphRow) {
  auto show = bareShow();
  fillCell(*show, 3);
  show->image.setU8(payload::field::doubleHeight, 1);
  scroller::initFont(show->ctx);
  show->image.setU16(payload::field::glyphTop, 3);  // Tv 3
  scroller::renderGlyph(show->ctx, 'A');
  const hw::FarAddress rom = show->pc.romFontAddress(3);
  for (int r = 0; r < payload::kBandRows; ++r) {
    const std::uint8_t bits =
        r >= 4 && r <= 19 ? show->pc.readFarByte(rom, 8u * 'A' + (r - 4) / 2) : 0;
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(pixel(*show, r, x), (bits >> (7 - x)) & 1 ? 3 : 0) << r << "," << x;
  }
}

TEST(Glyphs, RowsZeroAndThirtyThreeStayBlankForEveryCharacter) {
  auto show = bareShow();
  fillCell(*show, 200);
  for (int font : {0, 1, 2}) {
    for (int doubled : {0, 1}) {
      show->image.setU8(payload::field::fontNumber, static_cast<std::uint8_t>(font));
      show->image.setU8(payload::field::doubleHeight, static_cast<std::uint8_t>(doubled));
      scroller::initFont(show->ctx);
      for (int ch = 0; ch < 256; ++ch) {
        scroller::renderGlyph(show->ctx, static_cast<std::uint8_t>(ch));
        for (int x = 0; x < 8; ++x) {
          ASSERT_EQ(pixel(*show, 0, x), 0) << font << " " << ch;
          ASSERT_EQ(pixel(*show, 33, x), 0) << font << " " << ch;
        }
      }
    }
  }
}

TEST(Glyphs, TheColourCellIsFixedToTheBandRowsNotToTheGlyph) {
  auto show = bareShow("[Ti 1,100]A[END]");  // colour list entry k = 100 + k, pattern 1: row k
  testing::readGlyphs(show->ctx, 1);
  scroller::initFont(show->ctx);  // font 0, glyphTop 12
  scroller::renderGlyph(show->ctx, kFullBlock);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(pixel(*show, 13 + j, 0), 112 + j) << j;  // entries 12-19
  show->image.setU16(payload::field::glyphTop, 0);                               // Tv 0
  scroller::renderGlyph(show->ctx, kFullBlock);
  for (int j = 0; j < 8; ++j) EXPECT_EQ(pixel(*show, 1 + j, 0), 100 + j) << j;  // entries 0-7
}

TEST(Glyphs, AnEmptyColourCellDrawsNothing) {
  auto show = bareShow();  // cellColours all 0, as shipped
  scroller::initFont(show->ctx);
  scroller::renderGlyph(show->ctx, kFullBlock);
  EXPECT_TRUE(drawnRows(*show).empty());
}

TEST(Glyphs, PatternEightRunsFromTheCentreToTheCorners) {
  auto show = bareShow("[Ti 8,240]A[END]");
  testing::readGlyphs(show->ctx, 1);
  for (int i : {8 * 15 + 3, 8 * 15 + 4, 8 * 16 + 3, 8 * 16 + 4})
    EXPECT_EQ(show->image.u8(payload::field::cellColours, i), 240) << i;
  for (int i : {0, 7, 8 * 31, 8 * 31 + 7})
    EXPECT_EQ(show->image.u8(payload::field::cellColours, i), 2) << i;  // 240 + 18, modulo 256
}

TEST(Glyphs, EveryPatternMapsTheCellThroughTheColourList) {
  auto show = bareShow();
  for (int i = 0; i < 256; ++i)
    show->image.setU8(payload::field::paletteWork, static_cast<std::uint8_t>(255 - i), i);
  for (int p = 0; p < 9; ++p) {
    scroller::applyPattern(show->ctx, static_cast<std::uint16_t>(p));
    for (int k = 0; k < 32; ++k)
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(show->image.u8(payload::field::cellColours, 8 * k + x),
                  255 - payload::colourPatternValue(p, k, x))
            << p << " " << k << "," << x;
  }
}

TEST(Glyphs, PatternNumbersBeyondTheTableWrapRoundIt) {
  auto show = bareShow();
  for (int i = 0; i < 256; ++i)
    show->image.setU8(payload::field::paletteWork, static_cast<std::uint8_t>(i), i);
  scroller::applyPattern(show->ctx, 10);  // as pattern 1
  for (int k = 0; k < 32; ++k)
    EXPECT_EQ(show->image.u8(payload::field::cellColours, 8 * k), k) << k;
}

TEST(Glyphs, BankFontsComeFromTheirShareOfTheFontBank) {
  auto show = bareShow();
  // Bank font 0 draws every glyph row as 0x80 + row, bank font 4 as 0x01 << (row % 8).
  std::vector<std::uint8_t> first(4096), last(4096);
  for (int i = 0; i < 4096; ++i) {
    first[i] = static_cast<std::uint8_t>(0x80 | (i % 16));
    last[i] = static_cast<std::uint8_t>(1 << (i % 8));
  }
  payload::setBankFont(show->image, 0, first);
  payload::setBankFont(show->image, 4, last);
  show->image.setU16(payload::field::fontSources, 0, 3);
  show->image.setU16(payload::field::fontSources, 0, 7);
  fillCell(*show, 1);
  for (int font : {3, 7}) {
    show->image.setU8(payload::field::fontNumber, static_cast<std::uint8_t>(font));
    scroller::initFont(show->ctx);
    EXPECT_TRUE(scroller::isBankFontAddress(scroller::currentFontAddress(show->ctx)));
    for (int ch : {0, 255}) {
      scroller::renderGlyph(show->ctx, static_cast<std::uint8_t>(ch));
      for (int j = 0; j < 16; ++j) {
        const std::uint8_t bits = (font == 3 ? first : last)[16 * ch + j];
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(pixel(*show, 9 + j, x), (bits >> (7 - x)) & 1) << font << " " << ch << " " << j;
      }
    }
  }
}

TEST(Glyphs, ValuesBeyondTheirLimitsStayInsideTheColumnAndTheBank) {
  auto show = bareShow();
  fillCell(*show, 4);
  std::vector<std::uint8_t> solid(4096, 0xFF);
  for (int k = 0; k < 5; ++k) payload::setBankFont(show->image, k, solid);
  struct Case {
    int font, height, source, doubled, top;  // top < 0: initFont's own
    std::vector<int> rows;
  };
  const Case cases[] = {
      {4, 16, 0, 0, 30, range(31, 32)},    // glyphTop + glyphHeight past 32: cut at row 32
      {4, 16, 0, 0, 40, {}},               // entirely below the cell
      {3, 40, 0, 0, -1, range(1, 32)},     // taller than the cell: glyphTop -4, cut to the cell
      {3, 40, 0, 1, -1, range(1, 32)},     // 80 rows
      {0, 9000, 0, 1, -1, range(1, 32)},   // a bank font for font 0, far round the bank
      {2, 0, 6, 0, -1, {}},                // no rows at all
      {4, 16, 0, 0, 0xFFF8, range(1, 8)},  // Tv 65528, a negative top
  };
  for (const Case& c : cases) {
    show->image.setU8(payload::field::fontNumber, static_cast<std::uint8_t>(c.font));
    show->image.setU16(payload::field::fontHeights, static_cast<std::uint16_t>(c.height), c.font);
    show->image.setU16(payload::field::fontSources, static_cast<std::uint16_t>(c.source), c.font);
    show->image.setU8(payload::field::doubleHeight, static_cast<std::uint8_t>(c.doubled));
    scroller::initFont(show->ctx);
    if (c.top >= 0) show->image.setU16(payload::field::glyphTop, static_cast<std::uint16_t>(c.top));
    for (int ch : {0, 128, 255}) {
      scroller::renderGlyph(show->ctx, static_cast<std::uint8_t>(ch));
      EXPECT_EQ(drawnRows(*show), c.rows) << c.font << " " << c.height << " " << c.top;
    }
  }
}

TEST(Glyphs, FontNumbersBeyondSevenWrapRoundTheTables) {
  auto show = bareShow();
  show->image.setU8(payload::field::fontNumber, 9);  // as font 1
  scroller::initFont(show->ctx);
  EXPECT_EQ(show->image.u16(payload::field::glyphHeight), 14);
  EXPECT_EQ(scroller::currentFontAddress(show->ctx), show->pc.romFontAddress(2));
}

TEST(Glyphs, InitFontReadsTheWordTableAtByteScrollStep) {
  auto show = bareShow();
  for (auto [step, words] : {std::pair{2, 163}, std::pair{4, 162}, std::pair{8, 160},
                             std::pair{0, 0}, std::pair{6, 0}, std::pair{3, 0xA200}}) {
    show->image.setU16(payload::field::scrollStep, static_cast<std::uint16_t>(step));
    scroller::initFont(show->ctx);
    EXPECT_EQ(show->image.u16(payload::field::moveWords), words) << step;
  }
}

}  // namespace
}  // namespace intro
