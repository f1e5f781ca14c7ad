// The picture transitions: what each wipe reveals at each step, the refreshes a step takes, the
// blanked copy, the fade in and the fade out with its animation frames, and the exits to colour 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "driver/intro_driver.h"
#include "effects/effect_tables.h"
#include "effects/picture_transitions.h"
#include "payload/payload_builder.h"
#include "recording_host.h"
#include "scroller/glyphs.h"

namespace intro {
namespace {

using testing::RecordedRefresh;
using testing::RecordingHost;

// The test picture with every pixel non-zero, so that a frame-buffer byte shows whether the
// transition has drawn it yet.
payload::PayloadImage pictureWithNoZeroPixel() {
  payload::PayloadImage image = payload::makeTestPatternPayload();
  auto pixels = image.picturePixels();
  for (std::size_t p = 0; p < pixels.size(); ++p)
    if (pixels[p] == 0) pixels[p] = static_cast<std::uint8_t>(1 + p % 255);
  return image;
}

void allSlotsOff(payload::PayloadImage& image) {
  for (int s = 0; s < 16; ++s) payload::setCycleSlot(image, s, 21, 21, 21, 2, 0);
}

// The screen as the driver leaves it before the entrance: graphics mode, an all-zero frame buffer
// and the picture palette in the DAC.
struct TransitionBench {
  explicit TransitionBench(payload::PayloadImage picture, bool keepRefreshes = true)
      : host({}, keepRefreshes), image(std::move(picture)) {
    pc.setVideoMode(0x13);
    driver::setPicturePalette(ctx);
    host.refreshes.clear();
  }
  // The screen as it stands at the exit: the picture shown, then zeroed in memory.
  void showPictureThenClearIt(int exitEffect) {
    pc.copyToFrame(0, image.picturePixels());
    driver::clearPicture(ctx, exitEffect);
    host.refreshes.clear();
  }
  std::int64_t run(int transition) {
    const std::int64_t before = pc.refreshesHandedOver();
    effects::kPictureTransitions[static_cast<std::size_t>(transition)].operation(ctx);
    return pc.refreshesHandedOver() - before;
  }
  RecordingHost host;
  hw::VirtualPC pc{host};
  payload::PayloadImage image;
  context::ShowContext ctx{image, pc};
};

// The lines (rows or columns) that step k of a wipe copies, as the wipe table gives them.
struct Wipe {
  int index;
  int steps;
  bool rows;
  int (*line)(int k);
  int (*secondLine)(int k);  // null for one line a step
};
const Wipe kWipes[] = {
    {1, 200, true, [](int k) { return 199 - k; }, nullptr},
    {2, 200, true, [](int k) { return k; }, nullptr},
    {3, 320, false, [](int k) { return 319 - k; }, nullptr},
    {4, 320, false, [](int k) { return k; }, nullptr},
    {5, 100, true, [](int k) { return k; }, [](int k) { return 199 - k; }},
    {6, 100, true, [](int k) { return 99 - k; }, [](int k) { return 100 + k; }},
    {7, 160, false, [](int k) { return k; }, [](int k) { return 319 - k; }},
    {8, 160, false, [](int k) { return 159 - k; }, [](int k) { return 160 + k; }},
};

bool onLine(const Wipe& w, int line, std::size_t p) {
  const int at = w.rows ? static_cast<int>(p / 320) : static_cast<int>(p % 320);
  return at == line;
}

// Draws the lines of step k of wipe w from the picture into frame.
void drawStep(const Wipe& w, int k, std::span<const std::uint8_t> picture,
              std::vector<std::uint8_t>& frame) {
  for (std::size_t p = 0; p < payload::kFrameBytes; ++p)
    if (onLine(w, w.line(k), p) || (w.secondLine && onLine(w, w.secondLine(k), p)))
      frame[p] = picture[p];
}

// How many steps a refresh shows done: the steps whose first line has its first pixel drawn.
int stepsShown(const Wipe& w, const std::vector<std::uint8_t>& frame) {
  int k = 0;
  while (k < w.steps) {
    const int line = w.line(k);
    const std::size_t first =
        w.rows ? static_cast<std::size_t>(320 * line) : static_cast<std::size_t>(line);
    if (frame[first] == 0) break;
    ++k;
  }
  return k;
}

TEST(Wipes, EveryRefreshShowsExactlyTheLinesOfTheStepsDoneAndEveryStepIsShown) {
  for (const Wipe& w : kWipes) {
    TransitionBench b(pictureWithNoZeroPixel());
    b.run(w.index);
    const auto picture = b.image.picturePixels();
    std::vector<std::uint8_t> expected(payload::kFrameBytes, 0);  // the screen after `drawn` steps
    int drawn = 0;
    std::vector<bool> seen(static_cast<std::size_t>(w.steps) + 1, false);
    for (const RecordedRefresh& r : b.host.refreshes) {
      const int done = stepsShown(w, r.frame);
      ASSERT_GE(done, drawn) << "wipe " << w.index;
      for (; drawn < done; ++drawn) drawStep(w, drawn, picture, expected);
      ASSERT_EQ(r.frame, expected) << "wipe " << w.index << " refresh after " << done << " steps";
      seen[static_cast<std::size_t>(done)] = true;
    }
    for (int done = 1; done <= w.steps; ++done)
      EXPECT_TRUE(seen[static_cast<std::size_t>(done)]) << "wipe " << w.index << " step " << done;
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), b.pc.frameBuffer().begin()))
        << "wipe " << w.index;
  }
}

TEST(Wipes, AStepTakesTwoRefreshesWhileASlotRotatesAndOneWhenEverySlotIsOff) {
  for (const Wipe& w : kWipes) {
    {
      TransitionBench b(payload::makeTestPatternPayload(),
                        false);  // the shipped slot rotates every call
      EXPECT_EQ(b.run(w.index), 2 * w.steps) << "wipe " << w.index;
    }
    {
      payload::PayloadImage quiet = payload::makeTestPatternPayload();
      allSlotsOff(quiet);
      TransitionBench b(quiet, false);
      EXPECT_EQ(b.run(w.index), w.steps) << "wipe " << w.index;
    }
  }
  // A rotation costs 8 us a colour of its range (its saving read, its moves, its closing write):
  // while the colours rotated in a step total at most 7 they end inside the 63.6 us retrace pulse,
  // with the status read of the step's second wait, which then returns at once: one refresh a
  // step although slots rotate. From 8 colours on, two.
  struct SlotsCase {
    int firstRange, secondRange;  // colours in slot 0's and slot 1's range; 0 for a slot off
    std::int64_t refreshes;
  };
  for (const SlotsCase& c : {SlotsCase{4, 0, 200}, SlotsCase{7, 0, 200}, SlotsCase{8, 0, 400},
                             SlotsCase{3, 4, 200}, SlotsCase{4, 4, 400}}) {
    payload::PayloadImage small = payload::makeTestPatternPayload();
    allSlotsOff(small);
    payload::setCycleSlot(small, 0, 112, static_cast<std::uint8_t>(112 + c.firstRange - 1), 0, 0);
    if (c.secondRange > 0)
      payload::setCycleSlot(small, 1, 160, static_cast<std::uint8_t>(160 + c.secondRange - 1), 0,
                            0);
    TransitionBench s(small, false);
    EXPECT_EQ(s.run(2), c.refreshes) << c.firstRange << " + " << c.secondRange << " colours";
  }
  // A slot that rotates on every other call: steps alternate between one and two refreshes.
  payload::PayloadImage everyOther = payload::makeTestPatternPayload();
  payload::setCycleSlot(everyOther, 0, 112, 143, 2, 0);
  TransitionBench b(everyOther, false);
  EXPECT_EQ(b.run(2), 300);
}

// The DAC after r rotations up of colours 112 to 143 of the palette.
std::vector<std::uint8_t> rotatedUp(std::span<const std::uint8_t> palette, int r) {
  std::vector<std::uint8_t> dac(palette.begin(), palette.end());
  for (int j = 0; j < 32; ++j) {
    const int from = 112 + ((j - r) % 32 + 32) % 32;
    std::copy_n(palette.begin() + 3 * from, 3, dac.begin() + 3 * (112 + j));
  }
  return dac;
}

TEST(Wipes, TheSlotsGoOnCyclingOncePerStep) {
  // Entrance 2 with one slot of delay 3: with rows 0 to k shown, the colours have rotated as
  // often as k + 1 calls of the cycler allow (k of them just before the step's own rotation).
  payload::PayloadImage image = pictureWithNoZeroPixel();
  payload::setCycleSlot(image, 0, 112, 143, 3, 0);
  TransitionBench b(image);
  b.run(2);
  const Wipe& w = kWipes[1];
  const auto palette = b.image.picturePalette();
  for (std::size_t i = 0; i < b.host.refreshes.size(); ++i) {
    const RecordedRefresh& r = b.host.refreshes[i];
    const int k = stepsShown(w, r.frame) - 1;
    const bool lastOfStep =
        i + 1 == b.host.refreshes.size() || stepsShown(w, b.host.refreshes[i + 1].frame) - 1 != k;
    const int calls = lastOfStep ? k + 1 : k;
    EXPECT_EQ(r.dac, rotatedUp(palette, calls / 3)) << "refresh " << i << " step " << k;
  }
}

TEST(TransitionAtOnce, ShowsNoPartlyDrawnPictureWaitsForNoRetraceAndDoesNotCycle) {
  TransitionBench b(pictureWithNoZeroPixel());
  const hw::Nanos start = b.pc.now();
  b.run(0);
  ASSERT_FALSE(b.host.refreshes.empty());  // the copy outlasts a refresh
  for (const RecordedRefresh& r : b.host.refreshes) EXPECT_TRUE(r.blank) << r.n;
  EXPECT_FALSE(b.pc.screenBlank());
  // Two sequencer sequences of three port accesses and 64,000 display bytes, nothing else.
  EXPECT_EQ(b.pc.now() - start, 6 * hw::kPortAccessCost_ns + 64000 * hw::kDisplayByteCost_ns);
  const auto picture = b.image.picturePixels();
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), b.pc.frameBuffer().begin()));
  EXPECT_TRUE(std::equal(b.image.picturePalette().begin(), b.image.picturePalette().end(),
                         b.pc.dac().begin()));  // the shipped slot did not rotate
}

TEST(Exits, TransitionsZeroToNineEndWithTheWholeScreenInColourZero) {
  for (int exit = 0; exit <= 9; ++exit) {
    TransitionBench b(pictureWithNoZeroPixel(), false);
    b.showPictureThenClearIt(exit);
    b.run(exit);
    const auto frame = b.pc.frameBuffer();
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](std::uint8_t v) { return v == 0; }))
        << "exit " << exit;
  }
}

TEST(Exits, TransitionNineBlacksOutThenBrightensTheEmptyScreenToPictureColourZero) {
  payload::PayloadImage image = pictureWithNoZeroPixel();
  const std::uint8_t colour0[3] = {20, 0, 63};
  std::copy_n(colour0, 3, image.picturePalette().begin());
  TransitionBench b(image);
  b.showPictureThenClearIt(9);
  b.run(9);
  // Black at once: while the copy still runs every colour is black, and once colour 0 is lit the
  // whole screen is in colour 0. Colour 0's red climbs one unit a step.
  const auto zero = [](std::uint8_t v) { return v == 0; };
  std::vector<int> red;
  for (const RecordedRefresh& r : b.host.refreshes) {
    ASSERT_TRUE(std::all_of(r.dac.begin(), r.dac.end(), zero) ||
                std::all_of(r.frame.begin(), r.frame.end(), zero))
        << "refresh " << r.n;
    red.push_back(r.dac[0]);
  }
  ASSERT_GE(red.size(), 64u);
  EXPECT_EQ(red.front(), 0);
  EXPECT_EQ(red.back(), 20);
  EXPECT_EQ(std::count(red.begin(), red.end(), 0), static_cast<long>(red.size()) - 63);
  EXPECT_TRUE(std::equal(b.image.picturePalette().begin(), b.image.picturePalette().end(),
                         b.pc.dac().begin()));
}

TEST(FadeIn, EachStepTakesOneRefreshAndTheDacEndsAsThePicturePalette) {
  payload::PayloadImage image = pictureWithNoZeroPixel();
  const std::uint8_t colours[3][3] = {{63, 0, 42}, {1, 0, 0}, {0, 0, 0}};
  for (int c = 0; c < 3; ++c)
    std::copy_n(colours[c], 3, image.picturePalette().begin() + 3 * (c + 1));
  image.span(payload::field::paletteWork)[7] = 99;  // the fade overwrites it
  TransitionBench b(image);
  b.run(9);
  // Refreshes during the black-out and the copy, and the first step's, show black; from then on
  // each refresh shows one more unit: 1, 2, ..., 63 for a component of 63.
  std::vector<int> red;
  for (const RecordedRefresh& r : b.host.refreshes) red.push_back(r.dac[3]);
  const auto firstLit = std::find_if(red.begin(), red.end(), [](int v) { return v != 0; });
  std::vector<int> climb(firstLit, red.end());
  std::vector<int> expected(63);
  for (int v = 1; v <= 63; ++v) expected[static_cast<std::size_t>(v - 1)] = v;
  EXPECT_EQ(climb, expected);
  for (const RecordedRefresh& r : b.host.refreshes) {
    EXPECT_EQ(r.dac[4], 0);  // a component of 0 stays 0
    EXPECT_LE(r.dac[3 * 2], 1);
    EXPECT_LE(r.dac[5], 42);
  }
  const auto palette = b.image.picturePalette();
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), b.pc.dac().begin()));
  const auto work = b.image.span(payload::field::paletteWork);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), work.begin()));
  EXPECT_TRUE(std::equal(b.image.picturePixels().begin(), b.image.picturePixels().end(),
                         b.pc.frameBuffer().begin()));
}

// Runs at each tick and notes how late it ran and whether the DAC was all black then.
struct TickWatch {
  hw::VirtualPC* pc = nullptr;
  std::vector<hw::Nanos> late_ns;
  std::vector<bool> dacBlack;
  static void handler(void* self) {
    auto* t = static_cast<TickWatch*>(self);
    t->late_ns.push_back(t->pc->now() - hw::tickTime_ns(t->pc->readTicks()));
    const auto& dac = t->pc->dac();
    t->dacBlack.push_back(
        std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
  }
};

TEST(FadeIn, TheBlackOutIsOneIndivisibleLoad) {
  TransitionBench b(pictureWithNoZeroPixel(), false);
  TickWatch watch{&b.pc, {}, {}};
  b.pc.setTickVector({&TickWatch::handler, &watch});
  b.pc.advanceTo(hw::tickTime_ns(1) - 100'000);  // the first tick falls 100 us into the load
  effects::fadeInFromBlack(b.ctx);
  ASSERT_FALSE(watch.late_ns.empty());
  EXPECT_EQ(watch.late_ns[0], 769 * hw::kPortAccessCost_ns - 100'000);  // held to the load's end
  EXPECT_TRUE(watch.dacBlack[0]);
}

TEST(FadeSteps, ReadTheDacAfreshEveryStep) {
  TransitionBench b(payload::makeTestPatternPayload(), false);
  auto work = b.image.span(payload::field::paletteWork);
  std::fill(work.begin(), work.end(), 50);  // a stale copy that must not be used
  const std::uint8_t start[3] = {10, 0, 63};
  b.pc.setDacRange(5, 1, start);
  effects::fadeOutStep(b.ctx);
  EXPECT_EQ(b.pc.dac()[15], 9);
  EXPECT_EQ(b.pc.dac()[16], 0);
  EXPECT_EQ(b.pc.dac()[17], 62);
  EXPECT_TRUE(std::equal(work.begin(), work.end(), b.pc.dac().begin()));
  // A colour loaded between steps (a palette command, a rotation) is what the next step lowers.
  const std::uint8_t bright[3] = {63, 63, 63};
  b.pc.setDacRange(5, 1, bright);
  effects::fadeOutStep(b.ctx);
  EXPECT_EQ(b.pc.dac()[15], 62);

  // The fade in likewise starts from the DAC, not from what paletteWork held.
  std::fill(work.begin(), work.end(), 0);
  const std::uint8_t dim[3] = {3, 3, 3};
  b.pc.setDacRange(1, 1, dim);  // picture colour 1 is (0, 0, 42)
  effects::fadeInStep(b.ctx);
  EXPECT_EQ(b.pc.dac()[3], 4);  // climbs on past its target of 0: only equality stops it
  EXPECT_EQ(b.pc.dac()[5], 4);
}

TEST(FadeSteps, WaitTwiceForTheFadeInAndOnceForTheFadeOut) {
  // Between two pulses: the whole-palette read (769 port accesses), the waits (the first runs on
  // to the next pulse, a second one inside it costs one status read), then the load.
  struct Case {
    void (*step)(context::ShowContext&);
    int waits;
  };
  for (const Case& c : {Case{effects::fadeInStep, 2}, Case{effects::fadeOutStep, 1}}) {
    TransitionBench b(payload::makeTestPatternPayload(), false);
    b.pc.advanceTo(hw::refreshStart_ns(10) + 1'000'000);
    c.step(b.ctx);
    EXPECT_EQ(b.pc.now(), hw::refreshStart_ns(11) + (c.waits - 1 + 769) * hw::kPortAccessCost_ns)
        << c.waits;
  }
}

// Transition 10 after the entrance, as the main loop leaves it: the font is set up.
struct FadeOutBench : TransitionBench {
  explicit FadeOutBench(payload::PayloadImage picture) : TransitionBench(std::move(picture)) {
    pc.copyToFrame(0, image.picturePixels());
    scroller::initFont(ctx);
    host.refreshes.clear();
  }
};

TEST(FadeOut, SixtyFourStepsWithSixtyThreeFramesBetweenThemThreeRefreshesEach) {
  payload::PayloadImage image = pictureWithNoZeroPixel();
  const std::uint8_t white[3] = {63, 63, 63};
  std::copy_n(white, 3, image.picturePalette().begin() + 3 * 200);
  // A slot that never rotates in 63 frames counts the cycler's calls: one per frame.
  allSlotsOff(image);
  payload::setCycleSlot(image, 0, 112, 143, 127, 0, 0);
  FadeOutBench b(image);
  EXPECT_EQ(b.run(10), 3 * 63 + 1);
  EXPECT_EQ(b.image.i8(payload::field::cycleCounter, 0), 63);
  // Colour 200 over the refreshes: 63 at the first step's wait, then each lower value for the
  // two waits of a frame and the next step's wait.
  std::vector<int> seen;
  for (const RecordedRefresh& r : b.host.refreshes) seen.push_back(r.dac[3 * 200]);
  std::vector<int> expected{63};
  for (int v = 62; v >= 0; --v) expected.insert(expected.end(), 3, v);
  EXPECT_EQ(seen, expected);
  const auto& dac = b.pc.dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.end(), [](std::uint8_t v) { return v == 0; }));
  const auto work = b.image.span(payload::field::paletteWork);
  EXPECT_TRUE(std::all_of(work.begin(), work.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(FadeOut, KeepsThePictureOutsideTheBand) {
  FadeOutBench b(pictureWithNoZeroPixel());
  b.run(10);
  const auto picture = b.image.picturePixels();
  const auto frame = b.pc.frameBuffer();
  const int bandRow = b.image.u16(payload::field::bandRow);
  for (int row = 0; row < payload::kScreenHeight; ++row) {
    if (row >= bandRow && row < bandRow + payload::kBandRows) continue;
    const auto at = static_cast<std::ptrdiff_t>(320 * row);
    EXPECT_TRUE(std::equal(picture.begin() + at, picture.begin() + at + 320, frame.begin() + at))
        << "row " << row;
  }
}

TEST(Exits, AWholeShowEndingWithTransitionTenKeepsThePictureInMemory) {
  for (int exit : {10, 5}) {
    payload::PayloadImage p = pictureWithNoZeroPixel();
    payload::setEffects(p, 0, 0, static_cast<std::uint8_t>(exit));
    testing::TestRun t(p, {testing::seconds(1)}, false);
    ASSERT_TRUE(t.go().completed);
    const auto pixels = t.run.image.picturePixels();
    const bool kept = std::equal(pixels.begin(), pixels.end(), p.picturePixels().begin());
    EXPECT_EQ(kept, exit == 10) << "exit " << exit;
  }
}

}  // namespace
}  // namespace intro
