// The PC speaker's sound: turns the speaker events of a run (gate and tone divisor changes at
// virtual times) into PCM samples. Shared by the live player, the WAV and video export and the
// web page.
//
// The model: while the gate is on, timer counter 2 runs in its square-wave mode, high for
// (divisor + 1) / 2 input clocks and low for divisor / 2, restarting high each time the gate comes
// on; a new divisor on a sounding speaker takes over at the next half-wave, as the counter reloads
// it there. While the gate is off the speaker rests at the square's mean level, so no DC step
// thumps at a gate change, and a 1 ms raised-cosine fade in and out keeps gate changes from
// clicking. Every edge is placed as a band-limited step (a Kaiser-windowed sinc, integrated), so
// tones up to the highest the tune can play do not alias; a tone at or above half the sample
// rate is silent. A small speaker's response follows (SpeakerFilter::Cone): a first-order
// high-pass at 120 Hz and a second-order low-pass at 4.5 kHz.
//
// Exported sound must not change from one build to the next, so every operation on a sample's way
// keeps its order and precision, however the work is arranged for speed
// (tests/test_synth_samples.cpp pins the samples bit for bit).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hw/timing.h"

namespace intro::sound {

// The speaker's own response. Cone: a small PC speaker's, which takes the lows and the highs away
// (a 15.9 kHz tone is about 30 dB below A 440). Flat: none, only the band limiting, so every
// octave the tune can play is about as loud as the rest.
enum class SpeakerFilter { Cone, Flat };

struct SpeakerEvent {
  hw::Nanos t_ns = 0;
  bool on = false;
  std::uint16_t divisor = 0;  // 0 stands for 65,536
};

class SpeakerSynth {
 public:
  // Rates below 1,000 Hz are taken as 1,000 Hz.
  explicit SpeakerSynth(int sampleRate_hz = 48000, SpeakerFilter filter = SpeakerFilter::Cone);
  int sampleRate() const { return sampleRate_hz_; }
  // The speaker's response from the next sample rendered on (a core option that changes while
  // the show plays). A cone taken up again starts at rest, as a fresh synthesiser's does.
  void setFilter(SpeakerFilter filter);

  // The sound lags the events by this many samples (half the band-limiting kernel, 1/3 ms at
  // 48 kHz); a front end that lines sound up with pictures may shift it back.
  static constexpr int kLatencySamples = 16;
  // The band-limiting kernel's length: each step reaches this many samples.
  static constexpr int kKernelSamples = 2 * kLatencySamples;

  // Events must come in non-decreasing time order, and not before the time rendered so far; one
  // that comes earlier takes effect at the time rendered so far.
  void push(const SpeakerEvent& event);

  // Appends the samples (mono, -1 to 1) for the time from the end of the last call up to t_ns.
  // Rendering in one call or in many gives the same samples.
  void renderUntil(hw::Nanos t_ns, std::vector<float>& out);

 private:
  struct GateChange {  // a fade target, at an event time in samples
    double t = 0;
    bool on = false;
  };

  // The cone's high-pass and low-pass: their coefficients and the state they carry from sample
  // to sample (states below a tiny level are held at exactly +0, so silence has no denormals).
  struct Cone {
    double hpB0 = 0, hpA1 = 0, lpB0 = 0, lpB1 = 0, lpA1 = 0, lpA2 = 0;
    double hpX1 = 0, hpY1 = 0, lpX1 = 0, lpX2 = 0, lpY1 = 0, lpY2 = 0;
    // One sample through both filters. Guarded, states below the tiny level become +0;
    // unguarded, they do not, and `smallest` keeps the nearest any came to 0.
    template <bool kGuarded>
    double step(double x, double& smallest);
    // Runs `count` samples through as the guarded step would, faster, if no state comes near the
    // tiny level on the way; otherwise changes nothing and returns false.
    bool runUnguarded(const double* x, std::size_t count, float* out);
    // Every state is 0, so a silent input gives exactly +0 from here on.
    bool atRest() const {
      return hpX1 == 0 && hpY1 == 0 && lpX1 == 0 && lpX2 == 0 && lpY1 == 0 && lpY2 == 0;
    }
  };

  struct StepTable;

  // The sound is made in blocks: first the speaker's input (the faded wave), then the speaker.
  static constexpr std::size_t kBlockSamples = 256;

  double eventTime(hw::Nanos t_ns) const;
  std::int64_t takeDueChanges(std::int64_t n, std::int64_t end);
  bool renderInput(std::int64_t from, std::int64_t to, double* x);
  void renderSpeaker(const double* x, std::size_t count, bool silent, float* out);
  void applyEvent(const SpeakerEvent& event, double t);
  void restartWave(double t);
  void takeEdge();
  void addStep(double t, double delta);
  void queueGate(double t, bool on);
  bool fadeHolds(std::int64_t n) const;
  double fadeLevel(std::int64_t n);

  int sampleRate_hz_;
  double samplesPerClock_;
  int fadeSamples_;
  const StepTable* steps_;

  std::vector<SpeakerEvent> pending_;
  std::size_t pendingHead_ = 0;
  double headTime_ = 0;  // the event time of pending_[pendingHead_], when there is one
  std::int64_t samplesDone_ = 0;
  double now_ = 0;  // the sample whose changes are being taken

  // The counter and gate, in event time (samples).
  bool on_ = false;
  std::uint16_t divisor_ = 0;
  bool running_ = false;  // edges are still produced (the gate is on, or fading out)
  bool high_ = true;      // the half-wave in progress
  std::uint32_t waveDivisor_ = 65536;
  std::uint32_t nextDivisor_ = 65536;
  double waveStart_ = 0;        // where the wave last restarted
  std::int64_t edgeClock_ = 0;  // input clocks from waveStart_ to the next edge
  double nextEdge_ = 0;
  double stopAt_ = 0;  // a fading wave stops producing edges here
  double wave_ = 0;    // the square's present level, -1 to 1 (its mean when silent)

  // Band-limited sum of the steps: the settled level plus the kernel's remainder ahead, for the
  // block from aheadStart_ on and the kernel's length after it.
  double settled_ = 0;
  std::int64_t aheadStart_ = 0;
  std::array<double, kBlockSamples + kKernelSamples> ahead_{};

  // The fade, in output time (event time minus the latency).
  std::array<GateChange, 16> gateQueue_{};
  std::size_t gateHead_ = 0, gateCount_ = 0;
  bool fadeTarget_ = false;
  double fadePosition_ = 0;  // 0 silent to 1 full, before shaping

  // The speaker's filters.
  SpeakerFilter filter_;
  Cone cone_;
};

}  // namespace intro::sound
