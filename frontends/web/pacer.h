// The pace of the web page's show: the virtual clock against the page's clock (milliseconds).
// Pure arithmetic, so it is tested without a browser.
#pragma once

#include "hw/timing.h"

namespace intro::web {

class Pacer {
 public:
  // Further behind than this (a hidden tab, a slow machine), the show stops trying to catch up
  // and goes on from where it is: running the missed time at full speed would freeze the page.
  static constexpr double kMaxLag_ms = 250.0;
  // Even when it is behind, the show gives the page the processor back this often.
  static constexpr double kMaxBusy_ms = 50.0;
  // Less far ahead than this, the show goes on instead of sleeping: it then runs two refreshes
  // (14.3 ms each) for every wake-up, the page draws only the second, and the browser wakes and
  // draws half as often. The picture is then at most this much early; the sound plays later than
  // that anyway (the worklet keeps about 60 ms queued).
  static constexpr double kMinSleep_ms = 16.0;

  // Virtual time t_ns happens at real time now_ms.
  void anchor(hw::Nanos t_ns, double now_ms) {
    origin_ns_ = t_ns;
    origin_ms_ = now_ms;
    lastYield_ms_ = now_ms;
  }

  // How long to sleep when the show reaches t_ns and the page's clock reads now_ms: a time of at
  // least kMinSleep_ms, 0 for "yield once and go on", or a negative value for "go on without
  // yielding".
  double sleepFor_ms(hw::Nanos t_ns, double now_ms) {
    if (now_ms - dueAt_ms(t_ns) > kMaxLag_ms) {
      const double lastYield_ms = lastYield_ms_;
      anchor(t_ns, now_ms);
      lastYield_ms_ = lastYield_ms;
    }
    const double ahead_ms = dueAt_ms(t_ns) - now_ms;
    if (ahead_ms >= kMinSleep_ms) return ahead_ms;
    if (now_ms - lastYield_ms_ >= kMaxBusy_ms) return 0.0;
    return -1.0;
  }

  void yielded(double now_ms) { lastYield_ms_ = now_ms; }

  // The real time at which virtual time t_ns is due.
  double dueAt_ms(hw::Nanos t_ns) const {
    return origin_ms_ + static_cast<double>(t_ns - origin_ns_) / 1e6;
  }

 private:
  hw::Nanos origin_ns_ = 0;
  double origin_ms_ = 0;
  double lastYield_ms_ = 0;
};

}  // namespace intro::web
