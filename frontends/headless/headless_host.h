// The headless run's host: keystrokes at given virtual times, holds of the whole player, the
// show's standard output to ours, and, given a file, the JSON Lines trace of every refresh,
// speaker change, key, pause, hold and the exit (the format is in the README, "Headless runs and
// traces").
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>

#include "contract/scheduled_holds.h"
#include "contract/scheduled_keys.h"
#include "files/interrupts.h"
#include "hw/host.h"
#include "media/refresh_checksums.h"

namespace intro::headless {

class HeadlessHost : public hw::Host {
 public:
  // trace may be null: then the run writes no trace and asks for no pictures. The show's
  // standard output goes to out (none when null).
  HeadlessHost(contract::ScheduledKeys keys, std::FILE* trace, std::FILE* out)
      : keys_(std::move(keys)), trace_(trace), out_(out) {}
  // The whole player stands at these holds (Alt+Pause): the virtual clock does not run, so
  // nothing happens, and the trace says where it stood and for how long.
  void holdAt(contract::ScheduledHolds holds) { holds_ = std::move(holds); }

  bool wantsRefreshes() const override { return trace_ != nullptr; }
  // A run stops at Ctrl+C while its trace is being written (files/interrupts.h), so that the
  // trace can be removed.
  bool stopRequested() const override { return files::interrupted(); }
  void refreshEnded(const hw::RefreshView& v) override;
  void speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) override;
  void clockReached(hw::Nanos t_ns) override;
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }
  void keyEvent(hw::Nanos t_ns, hw::KeyEvent e) override;
  void standardOutput(std::uint8_t c) override {
    if (out_) std::fputc(c, out_);
  }
  void pauseChanged(hw::Nanos t_ns, bool paused) override;
  void programExited(hw::Nanos t_ns, int code) override;

 private:
  contract::ScheduledKeys keys_;
  contract::ScheduledHolds holds_;
  std::FILE* trace_;
  std::FILE* out_;
  media::RefreshChecksums sums_;
};

}  // namespace intro::headless
