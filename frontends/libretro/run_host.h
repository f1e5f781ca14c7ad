// The host that one run of the core's show talks to (on the run's own thread): it gives the show
// the keys of its log at the retrace pulses they were pressed at, stands at the pulse it is told
// to, keeps the refresh that ends there and synthesises the speaker's sound as the show goes.
// Everything the show hears from it follows from the log, so two runs given the same log are
// the same run, refresh for refresh and sample for sample.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "hw/host.h"
#include "libretro/displayed_refresh.h"
#include "sound/speaker_synth.h"

namespace intro::libretro {

// The core's sample rate.
inline constexpr int kSampleRate_hz = 48000;

// A key given to the show at the retrace pulse that opens refresh `refresh`: a keystroke with its
// BIOS code, or the Pause key.
struct GivenKey {
  std::int64_t refresh = 0;
  std::uint16_t code = 0;
  bool pause = false;
  bool operator==(const GivenKey&) const = default;
};

class RunHost : public hw::Host {
 public:
  // stand is called on the run's thread when the show reaches the pulse it is to stand at, and
  // returns when it is to go on.
  RunHost(sound::SpeakerFilter filter, std::function<void()> stand)
      : synth_(kSampleRate_hz, filter), stand_(std::move(stand)) {}

  // ---- for the run's owner, while the show stands ----
  // Keys are given in order, none before the pulse the show stands at.
  void give(const GivenKey& key) { log_.push_back(key); }
  const std::vector<GivenKey>& log() const { return log_; }
  // The show goes on to the pulse that opens refresh n (n > refreshes()).
  void standAt(std::int64_t n) { standAt_ = n; }
  // Refreshes the show has run through: the pulse it stands at, or after its end, one past the
  // refresh in which it ended.
  std::int64_t refreshes() const { return pulse_; }
  const DisplayedRefresh& lastRefresh() const { return last_; }
  // The sound of the last refresh run through (before the pulse the show stands at).
  const std::vector<float>& sound() const { return sound_; }
  void setSpeakerFilter(sound::SpeakerFilter filter) { synth_.setFilter(filter); }
  void requestStop() { stop_ = true; }

  // ---- for the run's thread ----
  void begin() { queueKeys(); }  // the keys given at the first pulse, before the show starts
  void ended();                  // the show exited (or stopped): its last refresh is run through

  bool wantsRefreshes() const override { return pulse_ + 1 == standAt_; }
  void refreshEnded(const hw::RefreshView& v) override { last_.take(v); }
  void speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) override {
    synth_.push({t_ns, on, divisor});
  }
  void clockReached(hw::Nanos t_ns) override;
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override;
  std::optional<hw::Nanos> nextKeyAt() const override;
  bool moreKeysPossible() const override { return true; }  // a person can always press a key
  bool stopRequested() const override { return stop_; }

 private:
  void queueKeys();
  void soundUntil(std::int64_t pulse);

  sound::SpeakerSynth synth_;
  std::function<void()> stand_;
  std::vector<GivenKey> log_;
  std::size_t queued_ = 0;  // keys of the log handed to the keyboard's side so far
  std::deque<hw::KeyArrival> arrivals_;
  std::int64_t pulse_ = 0;
  std::int64_t standAt_ = 1;
  bool stop_ = false;
  DisplayedRefresh last_;
  std::vector<float> sound_;
};

}  // namespace intro::libretro
