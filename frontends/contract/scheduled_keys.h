// Keystrokes at fixed virtual times, for hosts that run without a keyboard (headless runs, the
// offline renderer, tests).
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "hw/host.h"

namespace intro::contract {

class ScheduledKeys {
 public:
  ScheduledKeys() = default;
  // Keystrokes at the given times, and presses of the Pause key (which hold the show until the
  // next keystroke, which then is no keystroke: hw/virtual_pc.h).
  explicit ScheduledKeys(std::vector<hw::Nanos> times, const std::vector<hw::Nanos>& pauses = {}) {
    for (hw::Nanos t : times) presses_.push_back({t, false});
    for (hw::Nanos t : pauses) presses_.push_back({t, true});
    std::stable_sort(presses_.begin(), presses_.end(),
                     [](const Press& a, const Press& b) { return a.t_ns < b.t_ns; });
  }
  void add(hw::Nanos t_ns) {
    presses_.insert(
        std::upper_bound(presses_.begin() + static_cast<std::ptrdiff_t>(next_), presses_.end(),
                         t_ns, [](hw::Nanos t, const Press& p) { return t < p.t_ns; }),
        Press{t_ns, false});
  }
  std::optional<hw::KeyArrival> take(hw::Nanos now_ns) {
    if (next_ >= presses_.size() || presses_[next_].t_ns > now_ns) return std::nullopt;
    const Press& p = presses_[next_++];
    return hw::KeyArrival{p.t_ns, p.pause ? std::uint16_t{0} : std::uint16_t{0x1C0D}, p.pause};
  }
  bool more() const { return next_ < presses_.size(); }
  std::optional<hw::Nanos> nextAt() const {
    if (!more()) return std::nullopt;
    return presses_[next_].t_ns;
  }

 private:
  struct Press {
    hw::Nanos t_ns;
    bool pause;
  };
  std::vector<Press> presses_;
  std::size_t next_ = 0;
};

}  // namespace intro::contract
