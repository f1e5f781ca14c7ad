// Out-of-range values, one rule each (the in-range behaviour is unchanged by them):
// - a bandRow beyond 165 is composed at row 165, the lowest row whose window of 11,152 bytes
//   lies inside the picture and the screen; the field itself keeps its value;
// - only band columns below 320 are drawn: a bandRight beyond 320 stops at 320 (the entry slot
//   is never shown), and an empty or reversed range draws nothing;
// - the shift moves 2 x moveWords bytes per row from column scrollStep on, cut at the row's
//   end: a step of 328 or more moves nothing, and a count beyond the row stops at its end.
#include "scroller/band.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// 0xFF in every byte of v that is not zero, 0 in the others.
constexpr std::uint64_t nonZeroBytes(std::uint64_t v) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
  const std::uint64_t high = (((v & kLow7) + kLow7) | v) & ~kLow7;  // bit 7 of each byte
  return (high >> 7) * 0xFF;
}
static_assert(nonZeroBytes(0x0001'8000'7F00'FF10) == 0x00FF'FF00'FF00'FFFF);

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

  // isMasked for every colour at once, as a byte mask: 0xFF where a band pixel may cover the
  // picture's colour, 0 where the colour is masked (the entries below 256).
  std::array<std::uint8_t, kColours> coverable;
  coverable.fill(0xFF);
  bool anyMasked = false;
  for (int entry = 0; entry < 8; ++entry) {
    const std::uint16_t colour = image.u16(payload::field::maskColours, entry);
    if (colour < kColours) {
      coverable[colour] = 0;
      anyMasked = true;
    }
  }
  const auto band = image.span(payload::field::ScrollBand);
  const std::size_t left = image.u16(payload::field::bandLeft);
  const std::size_t right =
      std::min<std::size_t>(image.u16(payload::field::bandRight), payload::kScreenWidth);
  for (std::size_t r = 0; r < payload::kBandRows; ++r) {
    const std::uint8_t* bandRow = &band[payload::kBandWidth * r];
    std::uint8_t* workRow = &work[payload::kScreenWidth * r];
    std::size_t x = left;
    // Eight pixels at a time, without a branch on any one pixel (text edges and masked colours
    // are unpredictable), and empty stretches of the band passed over.
    for (; x + 8 <= right; x += 8) {
      std::uint64_t eightBand, eightWork;
      std::memcpy(&eightBand, bandRow + x, sizeof eightBand);
      std::uint64_t drawn = nonZeroBytes(eightBand);
      if (drawn == 0) continue;
      std::memcpy(&eightWork, workRow + x, sizeof eightWork);
      if (anyMasked) {
        std::array<std::uint8_t, 8> cover;
        for (std::size_t i = 0; i < 8; ++i) cover[i] = coverable[workRow[x + i]];
        std::uint64_t eightCover;
        std::memcpy(&eightCover, cover.data(), sizeof eightCover);
        drawn &= eightCover;
      }
      eightWork = (eightBand & drawn) | (eightWork & ~drawn);
      std::memcpy(workRow + x, &eightWork, sizeof eightWork);
    }
    for (; x < right; ++x) {
      const std::uint8_t b = bandRow[x];
      if (b != 0 && coverable[workRow[x]] != 0) workRow[x] = b;
    }
  }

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
