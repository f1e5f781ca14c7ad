// Synthesis speed: one second of a busy tune (a note on every timer tick, legato and staccato,
// tones from 262 Hz to 15.8 kHz), from the tune player's own speaker events. The "x_realtime"
// counter is the seconds of sound made per second of work on one core.
#include <benchmark/benchmark.h>

#include <vector>

#include "hw/virtual_pc.h"
#include "payload/payload_builder.h"
#include "sound/speaker_synth.h"
#include "tune/tune_player.h"

namespace {

using namespace intro;

struct EventRecorder : hw::NullHost {
  std::vector<sound::SpeakerEvent> events;
  void speakerChanged(hw::Nanos t, bool on, std::uint16_t divisor) override {
    events.push_back({t, on, divisor});
  }
};

std::vector<sound::SpeakerEvent> busyTuneEvents(hw::Nanos span_ns) {
  PayloadImage image = makeShippedPayload();
  // Octave and semitone change from note to note, so one second already spans the whole range.
  std::vector<NoteBytes> notes;
  for (int i = 0; i < 72; ++i) {
    const int octave = 3 + i % 6, semitone = (5 * i) % 12;
    const int articulation = i % 3 == 2 ? 5 : 0;
    notes.push_back({static_cast<std::uint8_t>(octave),
                     static_cast<std::uint8_t>(((semitone + 1) << 4) | articulation), 48});
  }
  setTune(image, notes);
  image.setU8(field::musicOn, 1);
  EventRecorder host;
  hw::VirtualPC pc(host);
  ShowContext ctx{image, pc};
  tune::loadTuneLength(ctx);
  pc.setTickVector({[](void* c) { tune::timerTick(*static_cast<ShowContext*>(c)); }, &ctx});
  pc.advanceTo(span_ns);
  return host.events;
}

void BM_SynthesiseBusyTune(benchmark::State& state) {
  const hw::Nanos second_ns = hw::kNanosPerSecond;
  const auto events = busyTuneEvents(second_ns);
  std::vector<float> samples;
  samples.reserve(48000 + 16);
  for (auto _ : state) {
    sound::SpeakerSynth synth(48000);
    samples.clear();
    for (const auto& e : events) synth.push(e);
    // In pieces of about 10 ms, as the live player's audio callback asks for them.
    for (hw::Nanos t = 0; t < second_ns;) {
      t = std::min(second_ns, t + 10'000'000);
      synth.renderUntil(t, samples);
    }
    benchmark::DoNotOptimize(samples.data());
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_SynthesiseBusyTune)->Unit(benchmark::kMillisecond);

}  // namespace
