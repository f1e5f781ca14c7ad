// Out-of-range arguments, one rule each (the in-range behaviour is unchanged by them):
// - slot numbers of the C commands are taken modulo 16 and pattern numbers of Ti and Tg modulo
//   9, for patternLengths in the reader and Ti and for patternOffsets in applyPattern (the
//   payload's field accessors wrap the index inside the field); font numbers are initFont's
//   (glyphs.cpp);
// - Pr's colour numbers wrap modulo 256, for the DAC and for picturePalette alike, and at most
//   256 colours are loaded (a longer range would only load the same colours again);
// - the band fields (Tl, Tr, Tt, Tb, Tv, Tm) are stored as given; the band and the glyph
//   renderer apply their own rules when they use them.
#include "scroller/commands.h"

#include <algorithm>

#include "hw/virtual_pc.h"
#include "scroller/glyphs.h"
#include "scroller/script_language.h"
#include "scroller/script_reader.h"

namespace intro::scroller {

namespace {

using Args = CommandArguments;

constexpr int kColours = 256;

std::uint8_t low8(std::uint16_t v) { return static_cast<std::uint8_t>(v); }

template <const payload::DataField& kSlotField>
void setSlotField(context::ShowContext& ctx, Args a) {  // slot, value
  ctx.image.setU8(kSlotField, low8(a[1]), a[0]);
}

}  // namespace

namespace operation {

// ---- C: palette-cycle slots ----

void cycleColours(context::ShowContext& ctx, Args a) {  // Cc slot, first, last, mode, delay
  ctx.image.setU8(payload::field::cycleFirst, low8(a[1]), a[0]);
  ctx.image.setU8(payload::field::cycleLast, low8(a[2]), a[0]);
  ctx.image.setU8(payload::field::cycleMode, low8(a[3]), a[0]);
  ctx.image.setU8(payload::field::cycleDelay, low8(a[4]), a[0]);
}

void cycleDelay(context::ShowContext& ctx, Args a) {
  setSlotField<payload::field::cycleDelay>(ctx, a);
}
void cycleMode(context::ShowContext& ctx, Args a) {
  setSlotField<payload::field::cycleMode>(ctx, a);
}
void cycleFirst(context::ShowContext& ctx, Args a) {
  setSlotField<payload::field::cycleFirst>(ctx, a);
}
void cycleLast(context::ShowContext& ctx, Args a) {
  setSlotField<payload::field::cycleLast>(ctx, a);
}

// ---- M: music ----

void music(context::ShowContext& ctx, Args a) {
  const std::uint8_t v = low8(a[0]);
  if (v == 2) {
    // The restart is one step for the timer tick: no tick sees the speaker off with the old
    // note position, or the new position with the music still off.
    hw::InterruptsOff atomically(ctx.pc);
    ctx.pc.speakerOff();
    ctx.image.setU16(payload::field::noteIndex, 0xFFFF);
    ctx.image.setU8(payload::field::musicOn, 1);
  } else {
    ctx.image.setU8(payload::field::musicOn, v);
  }
}

// ---- P: palette ----

void paletteColour(context::ShowContext& ctx, Args a) {  // Pc index, r, g, b
  for (int c = 0; c < 3; ++c) ctx.image.setU8(payload::field::rgbScratch, low8(a[1 + c]), c);
  ctx.pc.setDacRange(low8(a[0]), 1, ctx.image.span(payload::field::rgbScratch));
}

void paletteRestore(context::ShowContext& ctx, Args a) {  // Pr first, count
  const std::uint8_t first = low8(a[0]);
  const int count = std::min<int>(a[1], kColours);
  const auto palette = ctx.image.picturePalette();
  // Up to colour 255, then on from colour 0 (see the rules at the top).
  const int untilWrap = std::min(count, kColours - first);
  ctx.pc.setDacRange(first, static_cast<std::uint16_t>(untilWrap), palette.subspan(3 * first));
  if (count > untilWrap)
    ctx.pc.setDacRange(0, static_cast<std::uint16_t>(count - untilWrap), palette);
}

// ---- T: text ----

void textFont(context::ShowContext& ctx, Args a) {
  ctx.image.setU8(payload::field::fontNumber, low8(a[0]));
  initFont(ctx);
}

void textDoubleHeight(context::ShowContext& ctx, Args a) {
  ctx.image.setU8(payload::field::doubleHeight, low8(a[0]));
  initFont(ctx);
}

void textStep(context::ShowContext& ctx, Args a) {
  ctx.image.setU16(payload::field::scrollStep, scrollStepFor(a[0]));
  initFont(ctx);
}

void textColour(context::ShowContext& ctx, Args a) {
  const auto cells = ctx.image.span(payload::field::cellColours);
  std::fill(cells.begin(), cells.end(), low8(a[0]));
}

void textIncreasingColours(context::ShowContext& ctx, Args a) {  // Ti pattern, start
  const std::uint16_t pattern = a[0];
  const std::uint8_t start = low8(a[1]);
  const int length = ctx.image.u8(payload::field::patternLengths, pattern);
  for (int i = 0; i <= length; ++i)
    ctx.image.setU8(payload::field::paletteWork, static_cast<std::uint8_t>(start + i), i);
  applyPattern(ctx, pattern);
}

void textGivenColours(context::ShowContext& ctx,
                      Args a) {  // Tg pattern, then the pattern's colours
  for (std::size_t i = 1; i < a.size(); ++i)
    ctx.image.setU8(payload::field::paletteWork, low8(a[i]), i - 1);
  applyPattern(ctx, a[0]);
}

void textBounce(context::ShowContext& ctx, Args a) {
  const std::uint8_t m = low8(a[0]);
  if (m == 3) {
    ctx.image.setU8(payload::field::bounceMode,
                    (ctx.image.u8(payload::field::bounceMode) & 1) ? 0 : 1);
  } else {
    ctx.image.setU8(payload::field::bounceMode, m);
  }
}

// Tl, Tr, Tt, Tb, Tv: the band fields are stored as given.
void textLeft(context::ShowContext& ctx, Args a) {
  ctx.image.setU16(payload::field::bandLeft, a[0]);
}
void textRight(context::ShowContext& ctx, Args a) {
  ctx.image.setU16(payload::field::bandRight, a[0]);
}
void textTop(context::ShowContext& ctx, Args a) { ctx.image.setU16(payload::field::bandTop, a[0]); }
void textBottom(context::ShowContext& ctx, Args a) {
  ctx.image.setU16(payload::field::bandBottom, a[0]);
}
void textGlyphTop(context::ShowContext& ctx, Args a) {
  ctx.image.setU16(payload::field::glyphTop, a[0]);
}

void textMask(context::ShowContext& ctx, Args a) {  // Tm: eight colours, the first for entry 7
  for (int entry = 7; entry >= 0; --entry)
    ctx.image.setU16(payload::field::maskColours, a[static_cast<std::size_t>(7 - entry)], entry);
}

// ---- S: screen ----

void screenBlank(context::ShowContext& ctx, Args a) {
  if (low8(a[0]) == 0) {
    ctx.pc.screenOff();
  } else {
    ctx.pc.screenOn();
  }
}

void screenWait(context::ShowContext& ctx, Args a) { ctx.pc.delayCentis(a[0]); }

}  // namespace operation

}  // namespace intro::scroller
