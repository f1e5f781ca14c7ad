// Out-of-range arguments, one rule each (the in-range behaviour is unchanged by them):
// - slot numbers of the C commands are taken modulo 16 and pattern numbers of Ti and Tg modulo
//   9, for patternLengths here and for patternOffsets in applyPattern (the payload's field
//   accessors wrap the index inside the field); font numbers are initFont's (glyphs.cpp);
// - Pr's colour numbers wrap modulo 256, for the DAC and for picturePalette alike, and at most
//   256 colours are loaded (a longer range would only load the same colours again);
// - the band fields (Tl, Tr, Tt, Tb, Tv, Tm) are stored as given; the band and the glyph
//   renderer apply their own rules when they use them.
#include "scroller/commands.h"

#include <algorithm>

#include "hw/virtual_pc.h"
#include "scroller/glyphs.h"
#include "scroller/script_reader.h"

namespace intro::scroller {

namespace {

// Argument widths: every argument is read as 16 bits; a byte argument keeps the low 8.
std::uint16_t wordArg(ShowContext& ctx) { return readNumber(ctx); }
std::uint8_t byteArg(ShowContext& ctx) { return static_cast<std::uint8_t>(readNumber(ctx)); }

constexpr int kColours = 256;

// ---- C: palette-cycle slots ----

void cycleColours(ShowContext& ctx) {  // Cc slot, first, last, mode, delay
  const std::uint16_t slot = wordArg(ctx);
  const std::uint8_t first = byteArg(ctx);
  const std::uint8_t last = byteArg(ctx);
  const std::uint8_t mode = byteArg(ctx);
  const std::uint8_t delay = byteArg(ctx);
  ctx.image.setU8(field::cycleFirst, first, slot);
  ctx.image.setU8(field::cycleLast, last, slot);
  ctx.image.setU8(field::cycleMode, mode, slot);
  ctx.image.setU8(field::cycleDelay, delay, slot);
}

template <const DataField& kSlotField>
void cycleSlotField(ShowContext& ctx) {  // Cs, Cd, Cf, Cl: slot, value
  const std::uint16_t slot = wordArg(ctx);
  ctx.image.setU8(kSlotField, byteArg(ctx), slot);
}

// ---- M: music ----

void music(ShowContext& ctx) {
  const std::uint8_t v = byteArg(ctx);
  if (v == 2) {
    // The restart is one step for the timer tick: no tick sees the speaker off with the old
    // note position, or the new position with the music still off.
    hw::InterruptsOff atomically(ctx.pc);
    ctx.pc.speakerOff();
    ctx.image.setU16(field::noteIndex, 0xFFFF);
    ctx.image.setU8(field::musicOn, 1);
  } else {
    ctx.image.setU8(field::musicOn, v);
  }
}

// ---- P: palette ----

void paletteColour(ShowContext& ctx) {  // Pc index, r, g, b
  const std::uint8_t index = byteArg(ctx);
  for (int c = 0; c < 3; ++c) ctx.image.setU8(field::rgbScratch, byteArg(ctx), c);
  ctx.pc.setDacRange(index, 1, ctx.image.span(field::rgbScratch));
}

void paletteRestore(ShowContext& ctx) {  // Pr first, count
  const auto first = static_cast<std::uint8_t>(wordArg(ctx));
  const int count = std::min<int>(wordArg(ctx), kColours);
  const auto palette = ctx.image.picturePalette();
  // Up to colour 255, then on from colour 0 (see the rules at the top).
  const int untilWrap = std::min(count, kColours - first);
  ctx.pc.setDacRange(first, static_cast<std::uint16_t>(untilWrap), palette.subspan(3 * first));
  if (count > untilWrap)
    ctx.pc.setDacRange(0, static_cast<std::uint16_t>(count - untilWrap), palette);
}

// ---- T: text ----

void textFont(ShowContext& ctx) {
  ctx.image.setU8(field::fontNumber, byteArg(ctx));
  initFont(ctx);
}

void textDoubleHeight(ShowContext& ctx) {
  ctx.image.setU8(field::doubleHeight, byteArg(ctx));
  initFont(ctx);
}

void textStep(ShowContext& ctx) {
  auto step = static_cast<std::uint16_t>(2 * (wordArg(ctx) + 1));
  if (step == 6) step = 8;
  ctx.image.setU16(field::scrollStep, step);
  initFont(ctx);
}

void textColour(ShowContext& ctx) {
  const auto cells = ctx.image.span(field::cellColours);
  std::fill(cells.begin(), cells.end(), byteArg(ctx));
}

void textIncreasingColours(ShowContext& ctx) {  // Ti pattern, start
  const std::uint16_t pattern = wordArg(ctx);
  const std::uint8_t start = byteArg(ctx);
  const int length = ctx.image.u8(field::patternLengths, pattern);
  for (int i = 0; i <= length; ++i)
    ctx.image.setU8(field::paletteWork, static_cast<std::uint8_t>(start + i), i);
  applyPattern(ctx, pattern);
}

void textGivenColours(ShowContext& ctx) {  // Tg pattern, colours...
  const std::uint16_t pattern = wordArg(ctx);
  const int length = ctx.image.u8(field::patternLengths, pattern);
  for (int i = 0; i < length; ++i) ctx.image.setU8(field::paletteWork, byteArg(ctx), i);
  applyPattern(ctx, pattern);
}

void textBounce(ShowContext& ctx) {
  const std::uint8_t m = byteArg(ctx);
  if (m == 3) {
    ctx.image.setU8(field::bounceMode, (ctx.image.u8(field::bounceMode) & 1) ? 0 : 1);
  } else {
    ctx.image.setU8(field::bounceMode, m);
  }
}

template <const DataField& kWordField>
void textWordField(ShowContext& ctx) {  // Tl, Tr, Tt, Tb, Tv
  ctx.image.setU16(kWordField, wordArg(ctx));
}

void textMask(ShowContext& ctx) {  // Tm: eight colours, the first for entry 7
  for (int entry = 7; entry >= 0; --entry)
    ctx.image.setU16(field::maskColours, wordArg(ctx), entry);
}

// ---- S: screen ----

void screenBlank(ShowContext& ctx) {
  if (byteArg(ctx) == 0) {
    ctx.pc.screenOff();
  } else {
    ctx.pc.screenOn();
  }
}

void screenWait(ShowContext& ctx) { ctx.pc.delayCentis(wordArg(ctx)); }

// The tables, parallel to their letter lists.
constexpr Command kCycleCommands[] = {
    cycleColours, cycleSlotField<field::cycleDelay>, cycleSlotField<field::cycleMode>,
    cycleSlotField<field::cycleFirst>, cycleSlotField<field::cycleLast>};
constexpr Command kMusicCommand[] = {music};
constexpr Command kPaletteCommands[] = {paletteColour, paletteRestore};
constexpr Command kTextCommands[] = {textFont,
                                     textDoubleHeight,
                                     textStep,
                                     textColour,
                                     textIncreasingColours,
                                     textGivenColours,
                                     textBounce,
                                     textWordField<field::bandLeft>,
                                     textWordField<field::bandRight>,
                                     textWordField<field::bandTop>,
                                     textWordField<field::bandBottom>,
                                     textMask,
                                     textWordField<field::glyphTop>};
constexpr Command kScreenCommands[] = {screenBlank, screenWait};

constexpr char kCycleLetters[] = "csdfl";
constexpr char kPaletteLetters[] = "cr";
constexpr char kTextLetters[] = "fdscigwlrtbmv";
constexpr char kScreenLetters[] = "bw";
static_assert(std::size(kCycleLetters) - 1 == std::size(kCycleCommands));
static_assert(std::size(kPaletteLetters) - 1 == std::size(kPaletteCommands));
static_assert(std::size(kTextLetters) - 1 == std::size(kTextCommands));
static_assert(std::size(kScreenLetters) - 1 == std::size(kScreenCommands));

}  // namespace

const char kGroupLetters[] = "CMPTS";

const std::array<CommandGroup, 5> kCommandGroups = {{
    {kCycleLetters, kCycleCommands},
    {nullptr, kMusicCommand},
    {kPaletteLetters, kPaletteCommands},
    {kTextLetters, kTextCommands},
    {kScreenLetters, kScreenCommands},
}};

}  // namespace intro::scroller
