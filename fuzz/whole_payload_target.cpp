// The whole show on any payload: start effect, entrance, frames, the keystroke, the exit and the
// shut-down, on the virtual PC with a time limit, so that a show whose script pauses for hours
// costs no more than a few virtual minutes.
#include <algorithm>

#include "contract/scheduled_keys.h"
#include "driver/show_run.h"
#include "fuzz/fuzz_targets.h"
#include "fuzz/image_checks.h"
#include "hw/start_screen.h"

namespace intro::fuzz {

namespace {

constexpr hw::Nanos kDefaultKey_ns = 500'000'000;
constexpr hw::Nanos kKeyTimeUnit_ns = 100'000'000;
// From the keystroke to the exit, a show without pauses needs at most: the frame that sees the
// key (its script commands cost less than a second), the longest exit (63 frames of the fade,
// or 320 wipe steps with sixteen full palette rotations each), well under a minute in all; the
// start effect and the entrance before it take under half a minute. Three minutes is safe.
constexpr hw::Nanos kShutDownWithin_ns = 180 * hw::kNanosPerSecond;

// What the checks need of a run: the keystrokes read, the standard output, the speaker's last
// state and the exit code.
class WatchingHost : public hw::Host {
 public:
  explicit WatchingHost(hw::Nanos key_ns) : keys_(std::vector<hw::Nanos>{key_ns}) {}
  bool wantsRefreshes() const override { return false; }
  void speakerChanged(hw::Nanos, bool on, std::uint16_t) override { speakerLeftOn = on; }
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override { return keys_.take(t_ns); }
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override { return keys_.more(); }
  void keyEvent(hw::Nanos, hw::KeyEvent e) override { reads += e == hw::KeyEvent::Read; }
  void standardOutput(std::uint8_t c) override { stdoutBytes.push_back(static_cast<char>(c)); }
  void programExited(hw::Nanos, int code) override { exitCode = code; }

  int reads = 0;
  bool speakerLeftOn = false;
  std::string stdoutBytes;
  int exitCode = -1;

 private:
  contract::ScheduledKeys keys_;
};

std::string asMillis(hw::Nanos t_ns) { return std::to_string(t_ns / 1'000'000) + " ms"; }

}  // namespace

Finding fuzzWholePayload(Input input) {
  payload::PayloadImage payload{};
  std::copy_n(input.begin(), std::min(input.size(), payload::kPayloadSize), payload.bytes.begin());
  const hw::Nanos key_ns = input.size() > payload::kPayloadSize
                               ? input[payload::kPayloadSize] * kKeyTimeUnit_ns
                               : kDefaultKey_ns;

  WatchingHost host(key_ns);
  driver::ShowRun run(payload, host, hw::makeDosPromptScreen("INTRO"));
  run.setTimeLimit(key_ns + kShutDownWithin_ns);
  const driver::RunResult result = run.run();
  const hw::VirtualPC& pc = run.pc;
  const int reads = host.reads;
  if (reads > 1) return "the show read " + std::to_string(reads) + " keystrokes";
  const bool exitClears = static_cast<std::int8_t>(payload.u8(payload::field::exitEffect)) != 10;
  if (auto changed = readOnlyPartsChanged(payload, run.image, reads == 1 && exitClears);
      !changed.empty())
    return changed;

  if (!result.completed) {
    if (result.stoppedBy != hw::RunStopped::Reason::TimeLimit)
      return "the run stopped without reaching its time limit";
    if (!scriptCanPause(payload))
      return "the show without pauses was still running " + asMillis(kShutDownWithin_ns) +
             " after its keystroke at " + asMillis(key_ns);
    return {};
  }
  if (reads != 1) return "the show ended without reading its keystroke";
  if (result.exitCode != 0 || host.exitCode != 0)
    return "exit code " + std::to_string(host.exitCode);
  if (host.stdoutBytes != "\r") return "standard output is not one carriage return";
  if (pc.videoMode() != hw::VideoMode::Text) return "the show ended outside text mode";
  if (pc.speakerSounding()) return "the speaker still sounds after the exit";
  if (host.speakerLeftOn) return "the last speaker event is on";
  if (!(pc.getTickVector() == hw::TickVector{})) return "the tick handler was not given back";
  const auto pixels = run.image.picturePixels();
  if (exitClears && std::any_of(pixels.begin(), pixels.end(), [](auto p) { return p != 0; }))
    return "the picture was not cleared for the exit";
  return {};
}

}  // namespace intro::fuzz
