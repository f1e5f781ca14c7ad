// Where the sound has to stop or jump (the live show stalled, or its sound was brought back in
// step with it; the whole player was held), the last sample played goes over to what comes next
// over a millisecond or two instead of jumping, which a listener hears as a click.
#pragma once

#include <algorithm>

namespace intro::sound {

class SoundSplice {
 public:
  explicit SoundSplice(int fadeSamples = 72) : fade_(std::max(1, fadeSamples)) {}
  // The fade the players use: 1.5 ms, short enough to keep a note's start, long enough not to
  // click.
  static SoundSplice atRate(int rate_hz) { return SoundSplice(rate_hz * 3 / 2000); }

  // A buffer of silence in place of the sound: fades out from the last sample played.
  void silence(float* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = last_ * oldWeight(i);
    last_ = 0.0f;
    broken_ = true;
  }
  // The sound about to be played does not continue what was played (some was dropped).
  void breakHere() { broken_ = true; }
  // A buffer of sound: after a break it starts from the last sample played.
  void play(float* out, int count) {
    if (broken_)
      for (int i = 0; i < std::min(count, fade_); ++i)
        out[i] = last_ * oldWeight(i) + out[i] * (1.0f - oldWeight(i));
    broken_ = false;
    if (count > 0) last_ = out[count - 1];
  }

 private:
  float oldWeight(int i) const {
    return std::max(0.0f, 1.0f - static_cast<float>(i + 1) / static_cast<float>(fade_));
  }
  int fade_;
  float last_ = 0.0f;
  bool broken_ = false;
};

}  // namespace intro::sound
