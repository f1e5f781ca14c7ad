// Out-of-range values, one rule each (the in-range behaviour is unchanged by them):
// - font numbers beyond 7 are taken modulo 8 for fontHeights and fontSources, and a bank
//   source for font numbers 0 to 2 is the bank font that the arithmetic gives modulo the five
//   (font n uses bank font n - 3, counted round the bank);
// - a bank glyph's bytes are read round the FontBank: a position past its end comes from its
//   start again, so a tall bank font cannot reach the picture;
// - glyphTop is a signed 16-bit row: initFont's (32 - glyphHeight) / 2 rounds down also for a
//   glyph taller than the cell, and Tv may set any value;
// - only glyph-column rows 1 to 32 are drawn: the rows of a glyph that fall outside them are
//   cut, so rows 0 and 33 stay blank and every colour comes from within cellColours;
// - a colour pattern is read through its patternOffsets entry wherever that points in the
//   payload image (bytes past the image's end read as 0).
#include "scroller/glyphs.h"

#include <algorithm>

namespace intro::scroller {

namespace {

constexpr int kFirstBankFontNumber = 3;
constexpr int kFontNumbers = 8;
constexpr int kCellRows = 32;  // the colour cell covers glyph-column rows 1 to 32
constexpr std::uint16_t kBankSegment = 0;

constexpr std::uint32_t bankPosition(std::int64_t pos) {
  const auto size = static_cast<std::int64_t>(payload::kFontBankSize);
  return static_cast<std::uint32_t>(((pos % size) + size) % size);
}

}  // namespace

bool isBankFontAddress(hw::FarAddress a) { return a.segment == kBankSegment; }

hw::FarAddress currentFontAddress(const context::ShowContext& ctx) {
  return {ctx.image.u16(payload::field::fontAddress, 1),
          ctx.image.u16(payload::field::fontAddress, 0)};
}

void initFont(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  const int font = image.u8(payload::field::fontNumber) % kFontNumbers;
  std::uint16_t height = image.u16(payload::field::fontHeights, font);
  const auto source = static_cast<std::uint8_t>(image.u16(payload::field::fontSources, font));
  hw::FarAddress address;
  if (source != 0) {
    address = ctx.pc.romFontAddress(source);
  } else {
    address = {kBankSegment, static_cast<std::uint16_t>(
                                 bankPosition(std::int64_t{font - kFirstBankFontNumber} *
                                              static_cast<std::int64_t>(payload::kBankFontSize)))};
  }
  if (image.u8(payload::field::doubleHeight) != 0) height = static_cast<std::uint16_t>(2 * height);
  image.setU16(payload::field::glyphHeight, height);
  image.setU16(payload::field::fontAddress, address.offset, 0);  // offset word first
  image.setU16(payload::field::fontAddress, address.segment, 1);
  image.setU16(payload::field::glyphTop,
               static_cast<std::uint16_t>(static_cast<std::int16_t>(kCellRows - height) >> 1));
  // The table is read at byte scrollStep, not at entry scrollStep.
  image.setU16(payload::field::moveWords,
               image.wordAtDataOffset(payload::field::moveWordsByStep.offset +
                                      image.u16(payload::field::scrollStep)));
}

void applyPattern(context::ShowContext& ctx, std::uint16_t pattern) {
  payload::PayloadImage& image = ctx.image;
  const std::uint32_t at = image.u16(payload::field::patternOffsets, pattern);
  const auto cells = image.span(payload::field::cellColours);
  for (std::uint32_t i = 0; i < cells.size(); ++i)
    cells[i] =
        image.u8(payload::field::paletteWork, image.byteAtDataOffset(at + i));  // the colour list
}

void renderGlyph(context::ShowContext& ctx, std::uint8_t ch) {
  payload::PayloadImage& image = ctx.image;
  const std::uint16_t height = image.u16(payload::field::glyphHeight);
  const bool doubled = image.u8(payload::field::doubleHeight) != 0;
  const std::uint32_t base = doubled ? height / 2u : height;
  const int top = static_cast<std::int16_t>(image.u16(payload::field::glyphTop));
  const hw::FarAddress address = currentFontAddress(ctx);
  const std::uint32_t glyph = std::uint32_t{ch} * base;
  const auto bank = image.fontBank();
  const auto cells = image.span(payload::field::cellColours);
  const auto column = image.span(payload::field::GlyphColumn);

  std::fill(column.begin(), column.end(), 0);
  // Drawn row r = top + 1 + j for j = 0 .. height - 1, cut to rows 1 to 32.
  const int firstJ = std::max(0, -top);
  const int endJ = std::min<int>(height, kCellRows - top);
  for (int j = firstJ; j < endJ; ++j) {
    const std::uint32_t fontRow = glyph + static_cast<std::uint32_t>(doubled ? j / 2 : j);
    const std::uint8_t bits = isBankFontAddress(address)
                                  ? bank[bankPosition(std::int64_t{address.offset} + fontRow)]
                                  : ctx.pc.readFarByte(address, fontRow);
    const int r = top + 1 + j;
    for (int x = 0; x < payload::kGlyphColumnWidth; ++x)
      if (bits & (0x80 >> x))
        column[static_cast<std::size_t>(payload::kGlyphColumnWidth * r + x)] =
            cells[static_cast<std::size_t>(payload::kGlyphColumnWidth * (r - 1) + x)];
  }
}

}  // namespace intro::scroller
