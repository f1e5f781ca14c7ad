// The PC speaker's sound: turns the speaker events of a run (gate and tone divisor changes at
// virtual times) into PCM samples. Shared by the live player, the WAV and video export and the
// web page.
#pragma once

#include <cstdint>
#include <vector>

#include "hw/timing.h"

namespace intro::sound {

struct SpeakerEvent {
  hw::Nanos t_ns = 0;
  bool on = false;
  std::uint16_t divisor = 0;  // 0 stands for 65,536
};

class SpeakerSynth {
 public:
  explicit SpeakerSynth(int sampleRate_hz = 48000);
  int sampleRate() const { return sampleRate_hz_; }

  // Events must come in non-decreasing time order, and not before the time rendered so far.
  void push(const SpeakerEvent& event);

  // Appends the samples (mono, -1 to 1) for the time from the end of the last call up to t_ns.
  void renderUntil(hw::Nanos t_ns, std::vector<float>& out);

 private:
  int sampleRate_hz_;
  std::vector<SpeakerEvent> pending_;
  std::int64_t samplesDone_ = 0;
  bool on_ = false;
  std::uint16_t divisor_ = 0;
};

}  // namespace intro::sound
