#include "palette/cycler.h"

#include <array>
#include <cstdint>

namespace intro::palette {

namespace {

constexpr int kSlots = 16;
constexpr std::uint8_t kModeDown = 1;
constexpr std::uint8_t kModeOff = 2;

// Slot numbers wrap modulo 16, as every index into the slot fields does (a negative one through
// its unsigned conversion, so -1 is slot 15).
std::size_t slotIndex(int slot) { return static_cast<std::size_t>(slot) % kSlots; }

using Colour = std::array<std::uint8_t, 3>;

// Each single-colour DAC operation is indivisible: the timer tick may come between two of them,
// never between the index and the data accesses of one.
void saveColour(hw::VirtualPC& pc, std::uint8_t index, std::span<std::uint8_t> rgbScratch) {
  hw::InterruptsOff off(pc);
  pc.readDacRange(index, 1, rgbScratch);
}

void moveColour(hw::VirtualPC& pc, std::uint8_t from, std::uint8_t to) {
  hw::InterruptsOff off(pc);
  Colour inTransit{};
  pc.readDacRange(from, 1, inTransit);
  pc.setDacRange(to, 1, inTransit);
}

void restoreColour(hw::VirtualPC& pc, std::uint8_t index,
                   std::span<const std::uint8_t> rgbScratch) {
  hw::InterruptsOff off(pc);
  pc.setDacRange(index, 1, rgbScratch);
}

}  // namespace

void cycleStep(context::ShowContext& ctx) {
  ctx.pc.waitRetrace();
  payload::PayloadImage& image = ctx.image;
  for (int s = 0; s < kSlots; ++s) {
    const std::uint8_t mode = image.u8(payload::field::cycleMode, s);
    if (mode == kModeOff) continue;
    // The counter is a signed byte: 127 + 1 gives -128.
    const auto counter = static_cast<std::int8_t>(image.i8(payload::field::cycleCounter, s) + 1);
    image.setU8(payload::field::cycleCounter, static_cast<std::uint8_t>(counter), s);
    if (counter < image.i8(payload::field::cycleDelay, s)) continue;
    image.setU8(payload::field::cycleCounter, 0, s);
    if (mode == kModeDown)
      rotateDown(ctx, s);
    else
      rotateUp(ctx, s);
  }
}

// The move loops test after each move, so a range with cycleFirst = cycleLast makes 256 moves:
// the last one reads the colour that the first has just overwritten, and the closing write puts
// the saved colour back, so that colour stays and the other 255 rotate around it.

void rotateDown(context::ShowContext& ctx, int slot) {
  const std::size_t s = slotIndex(slot);
  const std::uint8_t first = ctx.image.u8(payload::field::cycleFirst, s);
  const std::uint8_t last = ctx.image.u8(payload::field::cycleLast, s);
  const auto rgbScratch = ctx.image.span(payload::field::rgbScratch);
  saveColour(ctx.pc, first, rgbScratch);
  auto k = static_cast<std::uint8_t>(first + 1);
  do {
    moveColour(ctx.pc, k, static_cast<std::uint8_t>(k - 1));
    ++k;
  } while (k != static_cast<std::uint8_t>(last + 1));
  restoreColour(ctx.pc, last, rgbScratch);
}

void rotateUp(context::ShowContext& ctx, int slot) {
  const std::size_t s = slotIndex(slot);
  const std::uint8_t first = ctx.image.u8(payload::field::cycleFirst, s);
  const std::uint8_t last = ctx.image.u8(payload::field::cycleLast, s);
  const auto rgbScratch = ctx.image.span(payload::field::rgbScratch);
  saveColour(ctx.pc, last, rgbScratch);
  auto k = static_cast<std::uint8_t>(last - 1);
  do {
    moveColour(ctx.pc, k, static_cast<std::uint8_t>(k + 1));
    --k;
  } while (k != static_cast<std::uint8_t>(first - 1));
  restoreColour(ctx.pc, first, rgbScratch);
}

}  // namespace intro::palette
