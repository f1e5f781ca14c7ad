// The palette cycler: slot pacing (signed counters and delays), the modes, the ranges and their
// wrap-around, slots acting one after the other on the live DAC, and single-colour indivisibility.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "palette/cycler.h"
#include "payload/payload_builder.h"
#include "recording_host.h"

namespace intro {
namespace {

// A virtual PC in the graphics mode whose DAC holds 256 colours that can each be told apart:
// colour i is (i mod 64, i / 64, 7), so every entry shows which colour it holds.
struct CyclerBench {
  hw::NullHost host;
  hw::VirtualPC pc{host};
  payload::PayloadImage image = payload::makeShippedPayload();
  context::ShowContext ctx{image, pc};

  CyclerBench() {
    pc.setVideoMode(0x13);
    std::array<std::uint8_t, 768> rgb{};
    for (int i = 0; i < 256; ++i) {
      rgb[3 * i] = static_cast<std::uint8_t>(i % 64);
      rgb[3 * i + 1] = static_cast<std::uint8_t>(i / 64);
      rgb[3 * i + 2] = 7;
    }
    pc.setDacRange(0, 256, rgb);
    for (int s = 0; s < 16; ++s) payload::setCycleSlot(image, s, 21, 21, 21, 2, 0);
  }
  // Which original colour entry j holds now.
  int colourAt(int j) const { return pc.dac()[3 * j] + 64 * pc.dac()[3 * j + 1]; }
  std::array<int, 256> colours() const {
    std::array<int, 256> c{};
    for (int j = 0; j < 256; ++j) c[j] = colourAt(j);
    return c;
  }
};

std::array<int, 256> identity() {
  std::array<int, 256> c{};
  for (int j = 0; j < 256; ++j) c[j] = j;
  return c;
}

// The colours after one rotation of the ring of `length` colour numbers that starts at `start` and
// counts up modulo 256: up, each takes the colour of the number before it in the ring and the
// first takes the last's; down, the other way round.
std::array<int, 256> rotatedRing(int start, int length, bool up) {
  std::array<int, 256> c = identity();
  for (int i = 0; i < length; ++i) {
    const int at = (start + i) % 256;
    const int from =
        up ? (start + (i + length - 1) % length) % 256 : (start + (i + 1) % length) % 256;
    c[at] = from;
  }
  return c;
}

TEST(CycleStep, RangesRotateByOnePlaceAlongTheirRing) {
  struct Case {
    std::uint8_t first, last, mode;
    int ringStart, ringLength;  // the colours that move
    bool up;
  };
  const Case cases[] = {
      {112, 143, 0, 112, 32, true},  // f < l
      {112, 143, 1, 112, 32, false},
      {250, 5, 0, 250, 12, true},  // f > l wraps across 255 to 0
      {250, 5, 1, 250, 12, false},
      {143, 112, 0, 143, 226, true},  // 257 + l - f colours
      {0, 255, 0, 0, 256, true},      // all 256
      {0, 255, 1, 0, 256, false},
      {1, 0, 0, 1, 256, true},  // l = f - 1: all 256 as well
      // f = l leaves f alone and rotates the other 255 around it.
      {21, 21, 0, 22, 255, true},
      {21, 21, 1, 22, 255, false},
      {0, 0, 0, 1, 255, true},
      {255, 255, 1, 0, 255, false},
      // Every mode other than 1 and 2 rotates up.
      {40, 50, 3, 40, 11, true},
      {40, 50, 7, 40, 11, true},
      {40, 50, 255, 40, 11, true},
  };
  for (const Case& c : cases) {
    CyclerBench b;
    payload::setCycleSlot(b.image, 3, c.first, c.last, 0, c.mode);
    palette::cycleStep(b.ctx);
    EXPECT_EQ(b.colours(), rotatedRing(c.ringStart, c.ringLength, c.up))
        << "first " << int{c.first} << " last " << int{c.last} << " mode " << int{c.mode};
  }
}

TEST(CycleStep, ASlotOffMovesNothingAndKeepsItsCounter) {
  CyclerBench b;
  payload::setCycleSlot(b.image, 0, 10, 20, 0, 2, 5);
  for (int call = 0; call < 10; ++call) palette::cycleStep(b.ctx);
  EXPECT_EQ(b.colours(), identity());
  EXPECT_EQ(b.image.i8(payload::field::cycleCounter, 0), 5);
  // Switched on again it counts on from where it stood: delay 8 is reached on the third call.
  b.image.setU8(payload::field::cycleMode, 0, 0);
  b.image.setU8(payload::field::cycleDelay, 8, 0);
  palette::cycleStep(b.ctx);
  palette::cycleStep(b.ctx);
  EXPECT_EQ(b.colours(), identity());
  palette::cycleStep(b.ctx);
  EXPECT_EQ(b.colours(), rotatedRing(10, 11, true));
  EXPECT_EQ(b.image.i8(payload::field::cycleCounter, 0), 0);
}

// The calls (counting from 1) on which a slot rotates, over the first `calls` calls.
std::vector<int> rotationCalls(std::int8_t delay, std::int8_t counter, int calls) {
  CyclerBench b;
  payload::setCycleSlot(b.image, 0, 112, 143, delay, 0, counter);
  std::vector<int> rotated;
  for (int call = 1; call <= calls; ++call) {
    const int before = b.colourAt(112);
    palette::cycleStep(b.ctx);
    if (b.colourAt(112) != before) rotated.push_back(call);
  }
  return rotated;
}

std::vector<int> everyNth(int first, int period, int calls) {
  std::vector<int> v;
  for (int call = first; call <= calls; call += period) v.push_back(call);
  return v;
}

TEST(CycleStep, SlotsArePacedBySignedCountersAndDelays) {
  struct Case {
    std::int8_t delay, counter;
    int firstCall, period;
  };
  const Case cases[] = {
      {0, 0, 1, 1},  // 0 and 1 both rotate on every call
      {1, 0, 1, 1},         {2, 0, 2, 2},
      {10, 0, 10, 10},      {127, 0, 127, 127},  // the longest period
      {-1, 0, 1, 1},                             // stored 255: negative, every call
      {-128, 0, 1, 1},                           // stored 128
      {3, 5, 1, 3},                              // a counter at or above delay - 1 rotates at once
      {10, 9, 1, 10},       {2, 126, 1, 2},
      {10, -128, 138, 10},   // stored 128 counts up through the negative values first
      {127, 127, 256, 127},  // 127 + 1 is -128: the first rotation on call 256
      {0, 127, 129, 1},      // -128 is below 0 too: 128 calls pass first
  };
  const int calls = 400;
  for (const Case& c : cases) {
    EXPECT_EQ(rotationCalls(c.delay, c.counter, calls), everyNth(c.firstCall, c.period, calls))
        << "delay " << int{c.delay} << " counter " << int{c.counter};
  }
}

TEST(CycleStep, TwoOppositeSlotsOnOneRangeCancel) {
  struct Case {
    std::uint8_t first, last;
  };
  for (const Case& c : {Case{30, 90}, Case{200, 40}, Case{77, 77}, Case{0, 255}}) {
    CyclerBench b;
    payload::setCycleSlot(b.image, 4, c.first, c.last, 0, 0);
    payload::setCycleSlot(b.image, 9, c.first, c.last, 0, 1);
    for (int call = 0; call < 3; ++call) palette::cycleStep(b.ctx);
    EXPECT_EQ(b.colours(), identity()) << int{c.first} << ".." << int{c.last};
  }
}

TEST(CycleStep, ALaterSlotMovesWhatAnEarlierSlotHasJustMoved) {
  CyclerBench b;
  payload::setCycleSlot(b.image, 0, 10, 12, 0, 0);
  payload::setCycleSlot(b.image, 1, 12, 14, 0, 0);
  palette::cycleStep(b.ctx);
  // Slot 0: 10 <- 12, 11 <- 10, 12 <- 11; then slot 1 on that: 12 <- 14, 13 <- 11, 14 <- 13.
  const int expected[] = {12, 10, 14, 11, 13};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(b.colourAt(10 + j), expected[j]) << 10 + j;
  EXPECT_EQ(b.colourAt(9), 9);
  EXPECT_EQ(b.colourAt(15), 15);
}

TEST(CycleStep, TheShippedSlotTableRotates112To143UpOnEveryCallAndNothingElse) {
  CyclerBench b;
  b.image = payload::makeShippedPayload();
  std::array<int, 256> expected = identity();
  for (int call = 1; call <= 40; ++call) {
    palette::cycleStep(b.ctx);
    const std::array<int, 256> before = expected;
    for (int j = 112; j <= 143; ++j) expected[j] = before[j == 112 ? 143 : j - 1];
    ASSERT_EQ(b.colours(), expected) << "call " << call;
  }
  for (int s = 1; s < 16; ++s) EXPECT_EQ(b.image.i8(payload::field::cycleCounter, s), 0) << s;
}

TEST(CycleStep, WaitsForTheRetraceEvenWhenEverySlotIsOff) {
  CyclerBench b;
  const std::int64_t n = hw::refreshAt(b.pc.now()) + 1;  // the bench's mode set took time
  b.pc.advanceTo(hw::refreshStart_ns(n) + 1'000'000);    // between two pulses
  palette::cycleStep(b.ctx);
  EXPECT_EQ(b.pc.now(), hw::refreshStart_ns(n + 1));
}

TEST(CycleStep, ARotationKeepsTheSavedColourInRgbScratchAndLeavesThePalettesAlone) {
  CyclerBench b;
  b.image.setU8(payload::field::paletteWork, 33, 5);
  b.image.picturePalette()[9] = 44;
  payload::setCycleSlot(b.image, 0, 112, 143, 0, 0);
  palette::cycleStep(b.ctx);
  const auto scratch = b.image.span(payload::field::rgbScratch);
  EXPECT_EQ(scratch[0] + 64 * scratch[1], 143);  // rotateUp saves the last colour
  payload::setCycleSlot(b.image, 0, 50, 60, 0, 1);
  palette::cycleStep(b.ctx);
  EXPECT_EQ(scratch[0] + 64 * scratch[1], 50);  // rotateDown the first
  EXPECT_EQ(b.image.u8(payload::field::paletteWork, 5), 33);
  EXPECT_EQ(b.image.picturePalette()[9], 44);
}

TEST(RotateUpDown, SlotNumbersWrapModulo16) {
  CyclerBench b;
  payload::setCycleSlot(b.image, 2, 100, 103, 21, 2);
  palette::rotateUp(b.ctx, 18);
  EXPECT_EQ(b.colours(), rotatedRing(100, 4, true));
  palette::rotateDown(b.ctx, -14);
  EXPECT_EQ(b.colours(), identity());
}

// Each single-colour DAC operation runs with the tick held off: a tick that falls due inside one
// runs at its end, never more than one colour move (8 port accesses) late.
struct TickLateness {
  hw::VirtualPC* pc = nullptr;
  std::vector<hw::Nanos> late_ns;
  static void handler(void* self) {
    auto* t = static_cast<TickLateness*>(self);
    t->late_ns.push_back(t->pc->now() - hw::tickTime_ns(t->pc->readTicks()));
  }
};

TEST(CycleStep, ATickNeverFallsInsideASingleColourOperation) {
  CyclerBench b;
  // Sixteen slots of 256 moves each: about 33 ms of DAC work per call, so ticks fall inside it.
  for (int s = 0; s < 16; ++s)
    payload::setCycleSlot(b.image, s, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s), 0,
                          0);
  TickLateness ticks{&b.pc, {}};
  b.pc.setTickVector({&TickLateness::handler, &ticks});
  for (int call = 0; call < 20; ++call) palette::cycleStep(b.ctx);
  int held = 0;
  for (hw::Nanos late : ticks.late_ns) {
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 8 * hw::kPortAccessCost_ns);
    held += late > 0;
  }
  EXPECT_GT(held, 0);
}

}  // namespace
}  // namespace intro
