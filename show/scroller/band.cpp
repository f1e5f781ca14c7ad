// Out-of-range values, one rule each (the in-range behaviour is unchanged by them):
// - a bandRow beyond 165 is composed at row 165, the lowest row whose window of 11,152 bytes
//   lies inside the picture and the screen; the field itself keeps its value;
// - only band columns below 320 are drawn: a bandRight beyond 320 stops at 320 (the entry slot
//   is never shown), and an empty or reversed range draws nothing;
// - the shift moves 2 x moveWords bytes per row from column scrollStep on, cut at the row's
//   end: a step of 328 or more moves nothing, and a count beyond the row stops at its end.
#include "scroller/band.h"

#include <algorithm>
#include <cstring>

#include "scroller/band_compose.h"
#include "scroller/glyphs.h"
#include "scroller/script_reader.h"

namespace intro::scroller {

namespace {

constexpr int kSpace = 32;
constexpr int kGlyphThreshold = 7;  // a glyph is taken once the text has moved this far
constexpr std::uint8_t kStill = 4;  // bounceMode: standing still
constexpr std::uint8_t kDown = 0;   // bounceMode: moving down
constexpr std::uint8_t kUp = 1;     // the up value bounceStep writes
constexpr std::uint16_t kLowestWindowRow = 165;
constexpr std::size_t kEntrySlot = payload::kScreenWidth;  // band columns 320 to 327
constexpr int kColours = 256;

void takeGlyph(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  const ScriptChar c = processCommands(ctx, readScriptChar(ctx));
  std::uint8_t ch = c.ch;
  if (c.end) {
    ch = kSpace;
    image.setU16(payload::field::textPos, 0xFFFF);
    if (ctx.observer) ctx.observer->scriptEnded();
  }
  renderGlyph(ctx, ch);
  image.setU16(payload::field::scrolledSinceGlyph, 0);
  const auto band = image.span(payload::field::ScrollBand);
  const auto column = image.span(payload::field::GlyphColumn);
  for (std::size_t r = 0; r < payload::kBandRows; ++r)
    std::memcpy(&band[payload::kBandWidth * r + kEntrySlot],
                &column[payload::kGlyphColumnWidth * r], payload::kGlyphColumnWidth);
}

}  // namespace

void bandStep(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  if (static_cast<std::int16_t>(image.u16(payload::field::scrolledSinceGlyph)) >= kGlyphThreshold)
    takeGlyph(ctx);

  // The step and the word count as they stand after any command of this frame's glyph.
  const std::uint16_t step = image.u16(payload::field::scrollStep);
  if (step < payload::kBandWidth) {
    const std::size_t bytes = std::min<std::size_t>(2u * image.u16(payload::field::moveWords),
                                                    payload::kBandWidth - step);
    const auto band = image.span(payload::field::ScrollBand);
    for (std::size_t r = 0; r < payload::kBandRows; ++r) {
      std::uint8_t* row = &band[payload::kBandWidth * r];
      std::memmove(row, row + step, bytes);  // towards increasing columns: overlap is safe
    }
  }
  image.setU16(payload::field::scrolledSinceGlyph,
               static_cast<std::uint16_t>(image.u16(payload::field::scrolledSinceGlyph) + step));
}

void bounceStep(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  const std::uint8_t mode = image.u8(payload::field::bounceMode);
  if (mode == kStill) return;
  std::uint16_t row = image.u16(payload::field::bandRow);
  if (mode == kDown) {
    ++row;
    if (row >= image.u16(payload::field::bandBottom)) {
      image.setU8(payload::field::bounceMode, kUp);
      --row;
    }
  } else {
    --row;
    if (row <= image.u16(payload::field::bandTop)) {
      image.setU8(payload::field::bounceMode, kDown);
      ++row;
    }
  }
  image.setU16(payload::field::bandRow, row);
}

void composeBand(context::ShowContext& ctx) {
  payload::PayloadImage& image = ctx.image;
  const std::size_t row = std::min(image.u16(payload::field::bandRow), kLowestWindowRow);
  const std::size_t o = row * payload::kScreenWidth;
  const auto work = image.span(payload::field::WorkBuffer);
  const auto picture = image.picturePixels();
  std::memcpy(work.data(), &picture[o], payload::kWorkBufferSize);

  MaskedColours masked;
  for (int entry = 0; entry < 8; ++entry) {
    const std::uint16_t colour = image.u16(payload::field::maskColours, entry);
    if (colour < kColours) masked.colours[masked.count++] = static_cast<std::uint8_t>(colour);
  }
  const std::size_t left = image.u16(payload::field::bandLeft);
  const std::size_t right =
      std::min<std::size_t>(image.u16(payload::field::bandRight), payload::kScreenWidth);
  composeRows({image.span(payload::field::ScrollBand).data(), payload::kBandWidth, work.data(),
               payload::kScreenWidth, payload::kBandRows, left, right},
              masked);

  ctx.pc.spendBandFrameWork();
  ctx.pc.waitRetrace();
  ctx.pc.copyToFrame(o, work);
}

bool isMasked(const context::ShowContext& ctx, std::uint8_t colour) {
  for (int entry = 7; entry >= 0; --entry)
    if (ctx.image.u16(payload::field::maskColours, entry) == colour) return true;
  return false;
}

}  // namespace intro::scroller
