// The sound probe: plays a built test tune through the tune player on a virtual PC, renders it
// with the speaker synthesiser and writes
//   <out>.wav  the sound, 32-bit float mono at 48 kHz;
//   <out>.csv  every speaker change: time in ns, the tick it came at, gate, divisor.
// measure_tune_wav.py then checks each note's pitch and start against them.
//
// The tune: a C major scale from octave 1 to octave 7, first staccato (half sounding), then
// legato (notes joining), each note 8 ticks; then two long high notes, D sharp 8 (about 10 kHz)
// and B 8 (the highest the tables give, 15.8 kHz), with a rest between.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "hw/virtual_pc.h"
#include "payload/payload_builder.h"
#include "sound/speaker_synth.h"
#include "tune/tune_player.h"

namespace {

using namespace intro;

struct Probe : hw::NullHost {
  std::vector<sound::SpeakerEvent> events;
  std::vector<std::uint32_t> ticks;
  const hw::VirtualPC* pc = nullptr;
  void speakerChanged(hw::Nanos t, bool on, std::uint16_t divisor) override {
    events.push_back({t, on, divisor});
    ticks.push_back(pc->readTicks());
  }
};

std::uint8_t tone(int semitone, int articulation) {
  return static_cast<std::uint8_t>(((semitone + 1) << 4) | articulation);
}

void writeLe(std::ofstream& f, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void writeFloatWav(const std::string& path, const std::vector<float>& samples, int rate) {
  std::ofstream f(path, std::ios::binary);
  const auto data = static_cast<std::uint32_t>(samples.size() * 4);
  f.write("RIFF", 4);
  writeLe(f, 36 + data, 4);
  f.write("WAVEfmt ", 8);
  writeLe(f, 16, 4);
  writeLe(f, 3, 2);  // IEEE float
  writeLe(f, 1, 2);
  writeLe(f, static_cast<std::uint32_t>(rate), 4);
  writeLe(f, static_cast<std::uint32_t>(rate) * 4, 4);
  writeLe(f, 4, 2);
  writeLe(f, 32, 2);
  f.write("data", 4);
  writeLe(f, data, 4);
  f.write(reinterpret_cast<const char*>(samples.data()), data);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "tune_probe";
  payload::PayloadImage image = payload::makeShippedPayload();
  std::vector<payload::NoteBytes> notes;
  constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11};
  for (int articulation : {5, 0})
    for (int octave = 0; octave <= 6; ++octave)
      for (int s : kScale)
        notes.push_back({static_cast<std::uint8_t>(octave), tone(s, articulation), 8 * 48});
  notes.push_back({0, 0, 8 * 48});             // rest
  notes.push_back({8, tone(3, 0), 40 * 48});   // D sharp 8
  notes.push_back({0, 0, 8 * 48});             // rest
  notes.push_back({8, tone(11, 0), 40 * 48});  // B 8
  notes.push_back({0, 0, 8 * 48});             // rest
  payload::setTune(image, notes);
  image.setU8(payload::field::musicOn, 1);

  Probe host;
  hw::VirtualPC pc(host);
  host.pc = &pc;
  context::ShowContext ctx{image, pc};
  tune::loadTuneLength(ctx);
  pc.setTickVector(
      {[](void* c) { tune::timerTick(*static_cast<context::ShowContext*>(c)); }, &ctx});
  std::uint32_t tuneTicks = 0;
  for (const auto& n : notes) tuneTicks += n.length / 48;
  const hw::Nanos end_ns = hw::tickTime_ns(tuneTicks + 2);
  pc.advanceTo(end_ns);

  sound::SpeakerSynth synth(48000);
  std::vector<float> samples;
  for (const auto& e : host.events) synth.push(e);
  synth.renderUntil(end_ns, samples);
  writeFloatWav(out + ".wav", samples, synth.sampleRate());

  std::ofstream csv(out + ".csv");
  csv << "t_ns,tick,on,divisor\n";
  for (std::size_t i = 0; i < host.events.size(); ++i)
    csv << host.events[i].t_ns << ',' << host.ticks[i] << ',' << host.events[i].on << ','
        << host.events[i].divisor << '\n';
  std::printf("%s.wav: %zu samples; %s.csv: %zu speaker changes; latency %d samples\n", out.c_str(),
              samples.size(), out.c_str(), host.events.size(),
              sound::SpeakerSynth::kLatencySamples);
  return 0;
}
