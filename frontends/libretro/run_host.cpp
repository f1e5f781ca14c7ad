#include "libretro/run_host.h"

namespace intro::libretro {

void RunHost::clockReached(hw::Nanos) {
  ++pulse_;
  soundUntil(pulse_);
  if (pulse_ == standAt_) stand_();
  queueKeys();  // those given while the show stood here
}

void RunHost::ended() {
  ++pulse_;  // the refresh in which the show ended is run through
  soundUntil(pulse_);
}

void RunHost::soundUntil(std::int64_t pulse) {
  // Only the last refresh's sound is kept; the synthesiser runs through every one, so that its
  // state is the same however far the show ran without standing.
  sound_.clear();
  synth_.renderUntil(hw::refreshStart_ns(pulse), sound_);
}

void RunHost::queueKeys() {
  for (; queued_ < log_.size() && log_[queued_].refresh <= pulse_; ++queued_) {
    const GivenKey& key = log_[queued_];
    arrivals_.push_back({hw::refreshStart_ns(key.refresh), key.code, key.pause});
  }
}

std::optional<hw::KeyArrival> RunHost::takeKey(hw::Nanos t_ns) {
  if (arrivals_.empty() || arrivals_.front().t_ns > t_ns) return std::nullopt;
  const hw::KeyArrival key = arrivals_.front();
  arrivals_.pop_front();
  return key;
}

std::optional<hw::Nanos> RunHost::nextKeyAt() const {
  if (arrivals_.empty()) return std::nullopt;
  return arrivals_.front().t_ns;
}

}  // namespace intro::libretro
