// Keystrokes at fixed virtual times, for hosts that run without a keyboard (headless runs, the
// offline renderer, tests).
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "hw/host.h"

namespace intro::hw {

class ScheduledKeys {
 public:
  ScheduledKeys() = default;
  explicit ScheduledKeys(std::vector<Nanos> times) : times_(std::move(times)) {
    std::sort(times_.begin(), times_.end());
  }
  void add(Nanos t_ns) {
    times_.insert(
        std::upper_bound(times_.begin() + static_cast<std::ptrdiff_t>(next_), times_.end(), t_ns),
        t_ns);
  }
  std::optional<KeyArrival> take(Nanos now_ns) {
    if (next_ >= times_.size() || times_[next_] > now_ns) return std::nullopt;
    return KeyArrival{times_[next_++], 0x1C0D};
  }
  bool more() const { return next_ < times_.size(); }
  std::optional<Nanos> nextAt() const {
    if (!more()) return std::nullopt;
    return times_[next_];
  }

 private:
  std::vector<Nanos> times_;
  std::size_t next_ = 0;
};

}  // namespace intro::hw
