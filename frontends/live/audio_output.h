// The live player's sound: the speaker events of the show go through a lock-free queue to the
// audio device's callback, which runs the speaker synthesiser a little behind real time.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "live/live_clock.h"
#include "sound/speaker_synth.h"

namespace intro::live {

class AudioOutput {
 public:
  // Opens the default audio device and starts it, or says why there is none (the show then plays
  // silently). volume: 0 to 1.
  static std::variant<std::unique_ptr<AudioOutput>, std::string> open(const LiveClock& clock,
                                                                      double volume,
                                                                      sound::SpeakerFilter filter);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // From the show's thread: the speaker's gate or divisor changed at virtual time t_ns.
  void speakerChanged(const sound::SpeakerEvent& event);
  // From the show's thread: the volume from now on, 0 to 1 (0: muted).
  void setVolume(double volume);
  // While held (Alt+Pause) the sound fades out and stands where it is; it goes on from there.
  void setHeld(bool held);
  // How far ahead of the time due the sound is rendered (audio_pacing.h): the show's speaker
  // changes must be queued by then.
  hw::Nanos lead_ns() const;

  struct State;

 private:
  AudioOutput(std::unique_ptr<State> state, std::shared_ptr<void> slot);
  std::unique_ptr<State> state_;
  std::shared_ptr<void> slot_;  // what the device's callback holds on to
};

}  // namespace intro::live
