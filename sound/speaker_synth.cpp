#include "sound/speaker_synth.h"

namespace intro::sound {

// Placeholder until the synthesiser is built: silence of the right length.
SpeakerSynth::SpeakerSynth(int sampleRate_hz) : sampleRate_hz_(sampleRate_hz) {}

void SpeakerSynth::push(const SpeakerEvent& event) { pending_.push_back(event); }

void SpeakerSynth::renderUntil(hw::Nanos t_ns, std::vector<float>& out) {
  const std::int64_t end =
      static_cast<std::int64_t>(static_cast<__int128>(t_ns) * sampleRate_hz_ / hw::kNanosPerSecond);
  for (; samplesDone_ < end; ++samplesDone_) out.push_back(0.0f);
  pending_.clear();
}

}  // namespace intro::sound
