// A host for tests: keys at given times, and a record of what the virtual PC produced.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/scheduled_keys.h"
#include "driver/show_run.h"
#include "hw/host.h"
#include "hw/start_screen.h"
#include "payload/payload_builder.h"

namespace intro::testing {

struct RecordedRefresh {
  std::int64_t n = 0;
  hw::Nanos start_ns = 0;
  hw::Nanos end_ns = 0;
  hw::VideoMode mode = hw::VideoMode::Text;
  bool blank = false;
  std::vector<std::uint8_t> frame;  // 64,000 bytes in graphics mode, 4,000 + 8,192 in text mode
  std::vector<std::uint8_t> dac;    // 768 bytes
};

struct RecordedSpeaker {
  hw::Nanos t_ns;
  bool on;
  std::uint16_t divisor;
};

struct RecordedKey {
  hw::Nanos t_ns;
  hw::KeyEvent event;
};

class RecordingHost : public hw::Host {
 public:
  explicit RecordingHost(std::vector<hw::Nanos> keyTimes = {}, bool keepRefreshes = true)
      : keys_(std::move(keyTimes)), keepRefreshes_(keepRefreshes) {}

  bool wantsRefreshes() const override { return keepRefreshes_; }
  void refreshEnded(const hw::RefreshView& v) override {
    RecordedRefresh r{v.n, v.start_ns, v.end_ns, v.mode, v.blank, {}, {v.dac.begin(), v.dac.end()}};
    hw::copyDisplayedBytes(v, r.frame);
    refreshes.push_back(std::move(r));
  }
  void speakerChanged(hw::Nanos t, bool on, std::uint16_t divisor) override {
    speaker.push_back({t, on, divisor});
  }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t) override { return keys_.take(t); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }
  void keyEvent(hw::Nanos t, hw::KeyEvent e) override { keys.push_back({t, e}); }
  void standardOutput(std::uint8_t c) override { stdoutBytes.push_back(static_cast<char>(c)); }
  void programExited(hw::Nanos t, int code) override {
    exitTime_ns = t;
    exitCode = code;
  }

  std::vector<RecordedRefresh> refreshes;
  std::vector<RecordedSpeaker> speaker;
  std::vector<RecordedKey> keys;
  std::string stdoutBytes;
  hw::Nanos exitTime_ns = -1;
  int exitCode = -1;

 private:
  contract::ScheduledKeys keys_;
  bool keepRefreshes_;
};

// Counts the script's end markers as the show meets them.
struct ScriptEndCounter : context::ShowObserver {
  void scriptEnded() override { ++count; }
  std::uint64_t count = 0;
};

inline hw::Nanos seconds(double s) { return static_cast<hw::Nanos>(s * 1e9); }

// A whole run of a payload with keys at the given times; the run is kept for inspection.
struct TestRun {
  TestRun(const payload::PayloadImage& payload, std::vector<hw::Nanos> keyTimes,
          bool keepRefreshes = true,
          const hw::TextScreenBytes& screen = hw::makeDosPromptScreen("INTRO"))
      : host(std::move(keyTimes), keepRefreshes), run(payload, host, screen, &scriptEnds) {}
  driver::RunResult go(hw::Nanos limit_ns = seconds(3600)) {
    run.setTimeLimit(limit_ns);
    return run.run();
  }
  RecordingHost host;
  ScriptEndCounter scriptEnds;
  driver::ShowRun run;
};

}  // namespace intro::testing
