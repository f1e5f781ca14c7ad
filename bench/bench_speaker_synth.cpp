// Synthesis speed: one second of a busy tune (a note on every timer tick, legato and staccato,
// tones from 262 Hz to 15.8 kHz), from the tune player's own speaker events, and the first ten
// seconds of the built-in show's sound, with either speaker filter. The "x_realtime" counter is
// the seconds of sound made per second of work on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "builtin_show/builtin_show.h"
#include "driver/show_run.h"
#include "hw/start_screen.h"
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
  payload::PayloadImage image = payload::makeShippedPayload();
  // Octave and semitone change from note to note, so one second already spans the whole range.
  std::vector<payload::NoteBytes> notes;
  for (int i = 0; i < 72; ++i) {
    const int octave = 3 + i % 6, semitone = (5 * i) % 12;
    const int articulation = i % 3 == 2 ? 5 : 0;
    notes.push_back({static_cast<std::uint8_t>(octave),
                     static_cast<std::uint8_t>(((semitone + 1) << 4) | articulation), 48});
  }
  payload::setTune(image, notes);
  image.setU8(payload::field::musicOn, 1);
  EventRecorder host;
  hw::VirtualPC pc(host);
  context::ShowContext ctx{image, pc};
  tune::loadTuneLength(ctx);
  pc.setTickVector(
      {[](void* c) { tune::timerTick(*static_cast<context::ShowContext*>(c)); }, &ctx});
  pc.advanceTo(span_ns);
  return host.events;
}

// The speaker events of a headless run of the built-in show, up to span_ns.
std::vector<sound::SpeakerEvent> builtinShowEvents(hw::Nanos span_ns) {
  EventRecorder host;
  driver::ShowRun run(builtin_show::builtinShow(), host, hw::makeDosPromptScreen("intro"));
  run.setTimeLimit(span_ns);
  run.run();
  return host.events;
}

// Renders the events' first span_ns, in pieces of about 10 ms as the live player's audio
// callback asks for them.
void synthesise(benchmark::State& state, const std::vector<sound::SpeakerEvent>& events,
                hw::Nanos span_ns, sound::SpeakerFilter filter) {
  std::vector<float> samples;
  samples.reserve(static_cast<std::size_t>(48000 * span_ns / hw::kNanosPerSecond) + 16);
  for (auto _ : state) {
    sound::SpeakerSynth synth(48000, filter);
    samples.clear();
    for (const auto& e : events)
      if (e.t_ns < span_ns) synth.push(e);
    for (hw::Nanos t = 0; t < span_ns;) {
      t = std::min(span_ns, t + 10'000'000);
      synth.renderUntil(t, samples);
    }
    benchmark::DoNotOptimize(samples.data());
  }
  const double seconds = static_cast<double>(span_ns) / 1e9;
  state.counters["x_realtime"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * seconds, benchmark::Counter::kIsRate);
  state.counters["events"] = static_cast<double>(
      std::count_if(events.begin(), events.end(), [&](const auto& e) { return e.t_ns < span_ns; }));
  state.SetLabel(filter == sound::SpeakerFilter::Cone ? "cone" : "flat");
}

void BM_SynthesiseBusyTune(benchmark::State& state) {
  const hw::Nanos second_ns = hw::kNanosPerSecond;
  synthesise(state, busyTuneEvents(second_ns), second_ns, sound::SpeakerFilter::Cone);
}
BENCHMARK(BM_SynthesiseBusyTune)->Unit(benchmark::kMillisecond);

void BM_SynthesiseBuiltinShow(benchmark::State& state) {
  const auto filter = state.range(0) == 0 ? sound::SpeakerFilter::Cone : sound::SpeakerFilter::Flat;
  const hw::Nanos span_ns = 10 * hw::kNanosPerSecond;
  synthesise(state, builtinShowEvents(span_ns), span_ns, filter);
}
BENCHMARK(BM_SynthesiseBuiltinShow)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
