// The mapping from the virtual clock onto real time, shared by the show's thread and the audio
// callback: virtual time t is due at real time origin + t. The show's thread moves the origin on
// when it falls far behind (the machine was suspended, the window was held), so it never races
// to catch up.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "hw/timing.h"

namespace intro::live {

class LiveClock {
 public:
  LiveClock() : origin_ns_(steadyNow_ns()) {}

  static std::int64_t steadyNow_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The virtual time that is due now.
  hw::Nanos virtualNow_ns() const {
    return steadyNow_ns() - origin_ns_.load(std::memory_order_acquire);
  }
  // The real (steady clock) time at which virtual time t is due.
  std::int64_t dueAt_ns(hw::Nanos t_ns) const {
    return origin_ns_.load(std::memory_order_acquire) + t_ns;
  }
  // From now on, virtual time t is due at the real time `now`.
  void resync(hw::Nanos t_ns, std::int64_t now_ns) {
    origin_ns_.store(now_ns - t_ns, std::memory_order_release);
  }

  // How far the show has run (the last retrace pulse it reached).
  hw::Nanos showReached_ns() const { return showReached_ns_.load(std::memory_order_acquire); }
  void setShowReached(hw::Nanos t_ns) { showReached_ns_.store(t_ns, std::memory_order_release); }

 private:
  std::atomic<std::int64_t> origin_ns_;
  std::atomic<hw::Nanos> showReached_ns_{0};
};

}  // namespace intro::live
