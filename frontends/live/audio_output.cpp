#include "live/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "live/audio_pacing.h"
#include "live/spsc_queue.h"
#include "sound/sound_splice.h"

namespace intro::live {

struct AudioOutput::State {
  State(const LiveClock& c, int rate_hz, sound::SpeakerFilter filter, float g, hw::Nanos lead)
      : clock(c), synth(rate_hz, filter), gain(g), wantedGain(g), lead_ns(lead) {
    samples.reserve(static_cast<std::size_t>(rate_hz) + 16);  // one second: no allocation later
  }

  const LiveClock& clock;
  SpscQueue<sound::SpeakerEvent, 4096> events;
  sound::SpeakerSynth synth;
  float gain;                     // as played last
  std::atomic<float> wantedGain;  // set by the show's thread; reached within one buffer
  hw::Nanos lead_ns;              // how far ahead of the time due each buffer ends (audio_pacing.h)
  SDL_AudioDeviceID device = 0;
  std::int64_t position_samples = 0;  // the sound played so far
  hw::Nanos rendered_ns = 0;          // the time handed to the synthesiser so far
  std::vector<float> samples;
  sound::SoundSplice splice;
  std::atomic<hw::Nanos> played_ns{0};  // the end of the sound handed to the device so far
  std::atomic<bool> held{false};        // Alt+Pause: the sound fades out and stands (setHeld)

  hw::Nanos timeOf(std::int64_t sample) const {
    // Rounded up, so the synthesiser's own rounding down lands on this very sample.
    const __int128 rate = synth.sampleRate();
    return static_cast<hw::Nanos>((sample * __int128{hw::kNanosPerSecond} + rate - 1) / rate);
  }
  std::int64_t sampleAt(hw::Nanos t_ns) const {
    return static_cast<std::int64_t>(__int128{t_ns} * synth.sampleRate() / hw::kNanosPerSecond);
  }

  // Renders the sound up to the given sample into `samples`.
  void renderTo(std::int64_t end_sample) {
    const hw::Nanos end_ns = timeOf(end_sample);
    // Hand over the events of this stretch. One that comes later than the sound already played
    // (the show fell behind) takes effect at once.
    while (auto e = events.peek()) {
      if (e->t_ns >= end_ns) break;
      sound::SpeakerEvent event = *e;
      event.t_ns = std::max(event.t_ns, rendered_ns);
      synth.push(event);
      events.pop();
    }
    samples.clear();
    if (end_ns > rendered_ns) {
      synth.renderUntil(end_ns, samples);
      rendered_ns = end_ns;
    }
    position_samples = end_sample;
  }

  void fill(float* out, int count) {
    const hw::Nanos position_ns = timeOf(position_samples);
    const hw::Nanos buffer_ns = timeOf(position_samples + count) - position_ns;
    const AudioPlan plan = planAudioBuffer(position_ns, buffer_ns, clock.virtualNow_ns(),
                                           clock.showReached_ns(), lead_ns);
    if (plan.action == AudioAction::Silence || held.load(std::memory_order_acquire)) {
      splice.silence(out, count);
      return;
    }
    if (plan.action == AudioAction::SkipThenRender) {
      splice.breakHere();
      const std::int64_t skipTo = sampleAt(plan.skipTo_ns);
      // Dropped in pieces of at most the reserved size, so nothing is allocated here.
      const auto piece = static_cast<std::int64_t>(samples.capacity()) - 8;
      while (position_samples + piece < skipTo) renderTo(position_samples + piece);
      if (position_samples < skipTo) renderTo(skipTo);
    }
    renderTo(position_samples + count);
    const std::size_t n = std::min<std::size_t>(samples.size(), static_cast<std::size_t>(count));
    // A change of volume glides over the buffer (43 ms), with no click.
    const float wanted = wantedGain.load(std::memory_order_relaxed);
    const float glide = (wanted - gain) / static_cast<float>(std::max<std::size_t>(n, 1));
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = std::clamp(samples[i] * (gain + glide * static_cast<float>(i)), -1.0f, 1.0f);
    }
    gain = wanted;
    std::fill(out + n, out + count, n > 0 ? out[n - 1] : 0.0f);
    splice.play(out, count);
    played_ns.store(rendered_ns, std::memory_order_release);
  }
};

namespace {

// What the device calls: the state once it exists (it is made after the device tells its rate).
struct CallbackSlot {
  std::atomic<AudioOutput::State*> state{nullptr};
};

void audioCallback(void* userdata, Uint8* stream, int len) {
  auto* out = reinterpret_cast<float*>(stream);
  const int count = len / static_cast<int>(sizeof(float));
  if (auto* state = static_cast<CallbackSlot*>(userdata)->state.load(std::memory_order_acquire))
    state->fill(out, count);
  else
    std::fill(out, out + count, 0.0f);
}

// PulseAudio asks for more sound each quarter of its stream buffer, which SDL makes as long as
// its own: 94 times a second with 2,048 samples, and each wakes SDL's audio thread (most of that
// thread's CPU). libpulse takes the stream buffer from PULSE_LATENCY_MSEC when the stream opens:
// 85 ms halves the wakeups, while the device buffer (and so each callback's stretch) stays the
// same. A person's own setting is kept. True when the 85 ms are what PulseAudio will be asked for.
bool askLongerPulseAudioBuffer() {
  constexpr const char* kServerBuffer_ms = "85";
  setenv("PULSE_LATENCY_MSEC", kServerBuffer_ms, 0);
  const char* asked = std::getenv("PULSE_LATENCY_MSEC");
  return asked && std::strcmp(asked, kServerBuffer_ms) == 0;
}

}  // namespace

std::variant<std::unique_ptr<AudioOutput>, std::string> AudioOutput::open(
    const LiveClock& clock, double volume, sound::SpeakerFilter filter) {
  const bool longerPulseAudioBuffer = askLongerPulseAudioBuffer();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string(SDL_GetError());
  auto slot = std::make_shared<CallbackSlot>();
  SDL_AudioSpec want{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  // About 43 ms a buffer: with the sound server's own, enough that a busy machine does not
  // starve the device (512 and 1,024 did, beside 30 busy processes), and the sound still trails
  // the picture by less than 60 ms (docs/performance.md).
  want.samples = 2048;
  want.callback = audioCallback;
  want.userdata = slot.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return why;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  const bool pulseAudio =
      longerPulseAudioBuffer && driver && std::strcmp(driver, "pulseaudio") == 0;
  auto state = std::make_unique<State>(clock, have.freq, filter, static_cast<float>(volume),
                                       pulseAudio ? kPulseAudioLead_ns : kAudioLead_ns);
  state->splice = sound::SoundSplice::atRate(have.freq);
  state->device = device;
  slot->state.store(state.get(), std::memory_order_release);
  std::unique_ptr<AudioOutput> out(new AudioOutput(std::move(state), std::move(slot)));
  SDL_PauseAudioDevice(device, 0);
  return out;
}

AudioOutput::AudioOutput(std::unique_ptr<State> state, std::shared_ptr<void> slot)
    : state_(std::move(state)), slot_(std::move(slot)) {}

AudioOutput::~AudioOutput() {
  // The show's last sound (its exit) is played out before the device closes, for at most the
  // time it needs when the device keeps going.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (state_->played_ns.load(std::memory_order_acquire) < state_->clock.showReached_ns() &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (state_->played_ns.load(std::memory_order_acquire) >= state_->clock.showReached_ns())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the device's own buffers
  SDL_CloseAudioDevice(state_->device);  // waits for a running callback; none comes after
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::setVolume(double volume) {
  state_->wantedGain.store(static_cast<float>(volume), std::memory_order_relaxed);
}

void AudioOutput::setHeld(bool held) { state_->held.store(held, std::memory_order_release); }

hw::Nanos AudioOutput::lead_ns() const { return state_->lead_ns; }

void AudioOutput::speakerChanged(const sound::SpeakerEvent& event) {
  // A full queue means the callback has not run for seconds; the change is then dropped.
  state_->events.push(event);
}

}  // namespace intro::live
