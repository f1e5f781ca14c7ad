// The offline renderer's host: keystrokes at given virtual times or after the script has been
// shown a number of times, refreshes to a consumer, the speaker to the synthesiser, a progress
// line, and a stop when the consumer has all it wants or the person interrupts.
//
// Holds of the whole player (hw/scheduled_holds.h) are made here, once for every kind of output:
// consumers get refreshes and samples on the output's timeline, in which the refresh showing
// when the player stood is shown again for every refresh of the hold and the sound fades out to
// silence and back in as the live player's does. Without holds it is the virtual timeline.
#pragma once

#include <signal.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "context/show_context.h"
#include "contract/scheduled_holds.h"
#include "contract/scheduled_keys.h"
#include "files/interrupts.h"
#include "hw/host.h"
#include "render/progress_line.h"
#include "sound/sound_splice.h"
#include "sound/speaker_synth.h"

namespace intro::render {

class RenderHost : public hw::Host, public context::ShowObserver {
 public:
  using RefreshConsumer = std::function<void(const hw::RefreshView&)>;
  using SampleConsumer = std::function<void(std::span<const float>)>;

  RenderHost(contract::ScheduledKeys keys, std::optional<std::uint64_t> keyAfterScriptEnds,
             ProgressLine* progress = nullptr);

  void onRefresh(RefreshConsumer consumer) { refreshConsumer_ = std::move(consumer); }
  void onSamples(sound::SpeakerSynth* synth, SampleConsumer consumer);
  // The player stands at these holds (before the run).
  void holdAt(contract::ScheduledHolds holds) { holds_ = std::move(holds); }
  const contract::ScheduledHolds& holds() const { return holds_; }
  // Asks the run to stop at the next refresh (the consumer has all it wants).
  void stop() { stopWanted_ = true; }
  // Renders the sound up to end_ns (the end of the output, on its timeline): floor(end_ns * rate)
  // samples in all.
  void finishSound(hw::Nanos end_ns);
  std::int64_t refreshesSeen() const { return refreshes_; }

  bool wantsRefreshes() const override { return static_cast<bool>(refreshConsumer_); }
  void refreshEnded(const hw::RefreshView& view) override;
  void speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) override;
  void clockReached(hw::Nanos t_ns) override;
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override;
  std::optional<hw::Nanos> nextKeyAt() const override { return keys_.nextAt(); }
  bool moreKeysPossible() const override;
  void standardOutput(std::uint8_t c) override;
  bool stopRequested() const override;
  // The render's run reports the script's ends here (the host is the run's observer).
  void scriptEnded() override { ++scriptEnds_; }
  std::uint64_t scriptEndsSeen() const { return scriptEnds_; }

 private:
  void renderSound(hw::Nanos t_ns);
  void emitSound(std::span<float> samples);
  void emitSilence(std::int64_t count);

  contract::ScheduledKeys keys_;
  std::optional<std::uint64_t> keyAfterScriptEnds_;
  bool scriptKeyGiven_ = false;
  std::uint64_t scriptEnds_ = 0;
  ProgressLine* progress_;
  RefreshConsumer refreshConsumer_;
  sound::SpeakerSynth* synth_ = nullptr;
  SampleConsumer sampleConsumer_;
  std::vector<float> samples_;
  hw::Nanos soundDone_ns_ = 0;
  std::size_t latencyToSkip_ = sound::SpeakerSynth::kLatencySamples;
  std::int64_t samplesLimit_ = INT64_MAX;  // set by finishSound: the samples the file takes in all
  std::int64_t samplesWritten_ = 0;
  contract::ScheduledHolds holds_;
  // The silences of holds the run has reached, not yet written: where they go among the show's
  // own samples (after the lag) and how many samples each takes.
  struct Silence {
    std::int64_t atShowSample;
    std::int64_t samples;
  };
  std::vector<Silence> silences_;
  std::size_t nextSilence_ = 0;
  std::int64_t heldSamples_ = 0;  // the samples of every silence
  std::int64_t showSamples_ = 0;  // the show's own samples written so far
  sound::SoundSplice splice_;
  std::int64_t refreshes_ = 0;
  bool stopWanted_ = false;
};

// Ctrl+C, termination requests and a closed terminal stop a render cleanly while this is alive
// (files/interrupts.h); a video encoder that quits shows as a failed write, not as SIGPIPE.
class RenderSignalGuard {
 public:
  RenderSignalGuard();
  ~RenderSignalGuard();
  RenderSignalGuard(const RenderSignalGuard&) = delete;
  RenderSignalGuard& operator=(const RenderSignalGuard&) = delete;
  static bool interrupted() { return files::interrupted(); }

 private:
  files::InterruptGuard signals_;
  struct sigaction previousPipe_ {};
};

}  // namespace intro::render
