// The web page's pacing of the virtual clock against the page's clock.
#include <gtest/gtest.h>

#include "web/pacer.h"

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
      {14 * kMs, 1000.0, 14.0},          // ahead: sleep the difference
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
  EXPECT_DOUBLE_EQ(pacer.sleepFor_ms(24 * kMs, 1000.0), 14.0);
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

}  // namespace
}  // namespace intro::web
