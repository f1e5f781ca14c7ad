// How the audio callback keeps the sound in step with the show: each buffer should end a fixed
// time ahead of the virtual time that is due, so that it plays about when due after waiting in
// the device's and the sound server's buffers; the show's thread runs further ahead still
// (live_host.cpp), so every speaker event of that stretch has already been queued. Small drift
// between the sound card's clock and the system's is absorbed; a large gap is closed at once.
#pragma once

#include <algorithm>

#include "hw/timing.h"

namespace intro::live {

// Each buffer ends this far ahead of the virtual time due when the device asks for it. A buffer
// starts playing after what the sound server already holds, so the sound of a moment trails the
// picture by the buffer's length (2,048 samples, 43 ms: audio_output.cpp) less this lead, plus
// the server's share and the sink's (up to about 20 ms). The server holds about 30 to 45 ms when
// left to itself, and 60 to 65 ms with the 85 ms stream buffer the player asks of PulseAudio
// (kPulseAudioLead_ns): the sound trails by about 20 to 55 ms. Ending each buffer at the time
// due, as before, made it 80 to 90 ms.
inline constexpr hw::Nanos kAudioLead_ns = 40'000'000;
inline constexpr hw::Nanos kPulseAudioLead_ns = 80'000'000;
// Tolerated distance between where a buffer would end and where it should end.
inline constexpr hw::Nanos kAudioAheadLimit_ns = 40'000'000;
inline constexpr hw::Nanos kAudioBehindLimit_ns = 80'000'000;
// How far the sound may run past the show's own progress, on the speaker as it stands. On a
// busy machine the show's thread can be held up for tens of milliseconds; the note it was
// playing then goes on (a later change comes a little late) where silence would be a gap.
inline constexpr hw::Nanos kAudioPastShowLimit_ns = 120'000'000;
// A catch-up renders and drops at most this much sound per buffer.
inline constexpr hw::Nanos kAudioMaxSkip_ns = 1'000'000'000;

enum class AudioAction {
  Render,          // play the next stretch of the tune
  Silence,         // the show has not got this far yet: play silence, keep the position
  SkipThenRender,  // the sound fell behind: drop sound up to skipTo_ns, then play
};

struct AudioPlan {
  AudioAction action = AudioAction::Render;
  hw::Nanos skipTo_ns = 0;  // SkipThenRender: where the buffer starts after the skip
};

// position_ns: where the sound stands (start of this buffer); buffer_ns: the buffer's length;
// dueNow_ns: the virtual time due now; showReached_ns: how far the show has run; lead_ns: how far
// ahead of the time due a buffer should end.
inline AudioPlan planAudioBuffer(hw::Nanos position_ns, hw::Nanos buffer_ns, hw::Nanos dueNow_ns,
                                 hw::Nanos showReached_ns, hw::Nanos lead_ns = kAudioLead_ns) {
  const hw::Nanos due_end = dueNow_ns + lead_ns;
  const hw::Nanos end = position_ns + buffer_ns;
  // Ahead of real time (the device asked for several buffers at once, as after its own underrun)
  // is fine while the show has got that far: silence there would be a gap.
  if (end - showReached_ns > kAudioPastShowLimit_ns ||
      (end - due_end > kAudioAheadLimit_ns && end > showReached_ns))
    return {AudioAction::Silence, 0};
  const hw::Nanos target_end = std::min(due_end, showReached_ns);
  if (target_end - end > kAudioBehindLimit_ns) {
    const hw::Nanos start = std::min(target_end - buffer_ns, position_ns + kAudioMaxSkip_ns);
    return {AudioAction::SkipThenRender, start};
  }
  return {AudioAction::Render, 0};
}

}  // namespace intro::live
