// The web page's pacing of the virtual clock against the page's clock, and its choice of the
// refreshes worth drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "web/pacer.h"
#include "web/shown_picture.h"

namespace intro::web {
namespace {

constexpr hw::Nanos kMs = 1'000'000;

TEST(WebPacer, SleepsUntilTheVirtualTimeIsDue) {
  struct Case {
    hw::Nanos t_ns;
    double now_ms;
    double sleep_ms;  // -1: go on without yielding
  };
  // Anchored at virtual 0 = real 1000 ms, last yield at 1000 ms.
  const Case cases[] = {
      {28 * kMs, 1000.0, 28.0},          // two refreshes ahead: sleep the difference
      {14 * kMs, 1000.0, -1.0},          // one refresh ahead: run the next one first
      {14 * kMs, 1013.5, -1.0},          // less than a millisecond ahead: go on
      {14 * kMs, 1040.0, -1.0},          // a little behind, yielded recently: catch up
      {14 * kMs, 1060.0, 0.0},           // behind and busy for 60 ms: yield once
      {3'600'000 * kMs, 1000.0, 3.6e6},  // an hour in: exact, no drift
  };
  for (const Case& c : cases) {
    Pacer pacer;
    pacer.anchor(0, 1000.0);
    EXPECT_DOUBLE_EQ(pacer.sleepFor_ms(c.t_ns, c.now_ms), c.sleep_ms)
        << "t " << c.t_ns << " ns at " << c.now_ms << " ms";
  }
}

TEST(WebPacer, FarBehindGoesOnFromNowInsteadOfRacing) {
  Pacer pacer;
  pacer.anchor(0, 0.0);
  pacer.yielded(990.0);
  // A hidden tab woke up a second late: the show is not run at full speed to catch up.
  EXPECT_EQ(pacer.sleepFor_ms(10 * kMs, 1000.0), -1.0);
  EXPECT_DOUBLE_EQ(pacer.dueAt_ms(10 * kMs), 1000.0);
  EXPECT_DOUBLE_EQ(pacer.sleepFor_ms(34 * kMs, 1000.0), 24.0);
  // Within the allowed lag it keeps its schedule and catches up.
  Pacer steady;
  steady.anchor(0, 0.0);
  steady.yielded(200.0);
  EXPECT_EQ(steady.sleepFor_ms(10 * kMs, 200.0), -1.0);
  EXPECT_DOUBLE_EQ(steady.dueAt_ms(10 * kMs), 10.0);
}

TEST(WebPacer, AYieldResetsTheBusyTime) {
  Pacer pacer;
  pacer.anchor(0, 0.0);
  EXPECT_EQ(pacer.sleepFor_ms(0, 100.0), 0.0);
  pacer.yielded(100.0);
  EXPECT_EQ(pacer.sleepFor_ms(0, 120.0), -1.0);
}

TEST(WebShownPicture, OnlyARefreshThatLooksDifferentIsDrawn) {
  std::vector<std::uint8_t> frame(64000, 7), text(4000, 0x20), font(8192, 0), dac(768, 0);
  const auto graphics = [&](bool blank = false) {
    hw::RefreshView v;
    v.mode = hw::VideoMode::Graphics;
    v.blank = blank;
    v.frameBuffer = frame;
    v.dac = dac;
    return v;
  };
  const auto textMode = [&] {
    hw::RefreshView v;
    v.mode = hw::VideoMode::Text;
    v.textScreen = text;
    v.fontPlane = font;
    v.dac = dac;
    return v;
  };
  ShownPicture shown;
  EXPECT_TRUE(shown.update(textMode())) << "the first refresh";
  EXPECT_FALSE(shown.update(textMode())) << "the same text screen";
  font[100] = 0xFF;  // a start effect moves the glyph shapes
  EXPECT_TRUE(shown.update(textMode())) << "a glyph changed";
  EXPECT_TRUE(shown.update(graphics())) << "the mode changed";
  EXPECT_FALSE(shown.update(graphics()));
  dac[5] = 63;  // a palette cycle
  EXPECT_TRUE(shown.update(graphics())) << "a colour changed";
  frame[63999] = 1;  // the band moved
  EXPECT_TRUE(shown.update(graphics())) << "a pixel changed";
  EXPECT_TRUE(shown.update(graphics(true))) << "the screen went off";
  frame[0] = 2;
  dac[0] = 1;
  EXPECT_FALSE(shown.update(graphics(true))) << "a blanked screen stays black";
  EXPECT_TRUE(shown.update(graphics())) << "the screen came back";

  // The copy kept is the refresh as it stood, whatever the show writes after it.
  const std::vector<std::uint8_t> taken = frame;
  frame.assign(frame.size(), 9);
  const hw::RefreshView kept = shown.view();
  EXPECT_EQ(kept.mode, hw::VideoMode::Graphics);
  EXPECT_TRUE(std::ranges::equal(kept.frameBuffer, taken));
  EXPECT_TRUE(std::ranges::equal(kept.dac, dac));
}

}  // namespace
}  // namespace intro::web
