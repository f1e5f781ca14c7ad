// The speaker synthesiser's samples, pinned bit for bit: exported WAVs and videos must not change
// when the synthesiser is made faster. Each case renders an event stream made here (a busy tune,
// gate changes at odd times, very long silences, events that come late) at one rate and through
// one of the speaker's filters, in one call, in many uneven pieces and as the live player hands
// events over; every way must give the same samples, whose hash (FNV-1a of the floats' bits, so
// that even -0 against +0 counts) was recorded from the synthesiser as first written.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "hw/timing.h"
#include "sound/speaker_synth.h"

namespace intro::sound {
namespace {

constexpr hw::Nanos kMs = 1'000'000;

// A small deterministic generator, so that the streams are the same on every machine.
struct Lcg {
  std::uint64_t state;
  std::uint32_t next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 33);
  }
  std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(next() % n); }
};

std::uint16_t divisorOf(double tone_hz) {
  return static_cast<std::uint16_t>(static_cast<double>(hw::kPitClock_hz) / tone_hz + 0.5);
}

// A note on every timer tick for two seconds, as the tune player makes them: legato notes join
// in one instant (off, new divisor, on), every third is cut short, and octave and semitone
// change from note to note, from 262 Hz to 15.8 kHz.
std::vector<SpeakerEvent> busyTune() {
  std::vector<SpeakerEvent> events;
  std::uint16_t last = 0;
  for (int i = 0; i < 36; ++i) {
    const hw::Nanos t = hw::tickTime_ns(i + 1);
    const double tone_hz = 261.63 * std::exp2(i % 6 + ((5 * i) % 12) / 12.0);
    const std::uint16_t d = divisorOf(tone_hz);
    events.push_back({t, false, last});
    events.push_back({t, false, d});
    events.push_back({t, true, d});
    if (i % 3 == 2) events.push_back({t + (hw::tickTime_ns(i + 2) - t) * 3 / 4, false, d});
    last = d;
  }
  events.push_back({hw::tickTime_ns(38), false, last});
  return events;
}

// Gate changes and new divisors at odd nanoseconds: divisors changing mid-note, changes while
// the gate is off, several changes in one instant, tones above half the rate (and near it for
// the lower rates), divisor 0, gaps from a microsecond to 30 ms.
std::vector<SpeakerEvent> oddChanges() {
  Lcg rng{12345};
  std::vector<SpeakerEvent> events;
  hw::Nanos t = 7 * kMs + 333;
  bool on = false;
  for (int i = 0; i < 400; ++i) {
    const std::int64_t kind = rng.below(10);
    std::uint16_t d = 0;
    if (kind < 2)
      d = static_cast<std::uint16_t>(1 + rng.below(200));  // at or near half the rate
    else if (kind == 2)
      d = 0;  // 65,536
    else
      d = static_cast<std::uint16_t>(200 + rng.below(40000));
    const std::int64_t what = rng.below(6);
    if (what < 2) on = !on;  // a gate change
    // otherwise a new divisor on the gate as it is
    events.push_back({t, on, d});
    if (rng.below(8) == 0) {  // and back again in the same instant
      events.push_back({t, !on, d});
      events.push_back({t, on, d});
    }
    t += rng.below(8) == 0 ? 1 + rng.below(2000) : 1000 + rng.below(30 * kMs);
  }
  events.push_back({t, false, 0});
  return events;
}

// Notes between silences long enough for the speaker's filter to die away to nothing.
std::vector<SpeakerEvent> longSilences() {
  return {{100 * kMs + 17, true, 2711},        {400 * kMs + 3, false, 2711},
          {3400 * kMs, true, 36156},           {3400 * kMs + 999, true, 75},
          {3700 * kMs + 1, false, 75},         {13700 * kMs + 77, true, 1356},
          {13700 * kMs + 20'001, false, 1356}, {15 * 1000 * kMs, false, 0}};
}

enum class Stream { BusyTune, OddChanges, LongSilences };

std::vector<SpeakerEvent> eventsOf(Stream s) {
  switch (s) {
    case Stream::BusyTune:
      return busyTune();
    case Stream::OddChanges:
      return oddChanges();
    case Stream::LongSilences:
      return longSilences();
  }
  return {};
}

hw::Nanos endOf(const std::vector<SpeakerEvent>& events) {
  return events.back().t_ns + 200 * kMs + 12'345;
}

std::vector<float> inOneCall(const std::vector<SpeakerEvent>& events, int rate,
                             SpeakerFilter filter) {
  SpeakerSynth synth(rate, filter);
  for (const auto& e : events) synth.push(e);
  std::vector<float> out;
  synth.renderUntil(endOf(events), out);
  return out;
}

// Pieces from nothing to about 40 ms, many of a sample or two; all events pushed first.
std::vector<float> inPieces(const std::vector<SpeakerEvent>& events, int rate,
                            SpeakerFilter filter) {
  SpeakerSynth synth(rate, filter);
  for (const auto& e : events) synth.push(e);
  std::vector<float> out;
  Lcg rng{99};
  const hw::Nanos end = endOf(events);
  for (hw::Nanos t = 0; t < end;) {
    const std::int64_t k = rng.below(4);
    t = std::min(end, t + (k == 0 ? rng.below(50'000) : k == 1 ? 0 : rng.below(40 * kMs)));
    synth.renderUntil(t, out);
  }
  return out;
}

// In pieces of piece_ns, each piece's events handed over just before it is rendered, as the live
// player does, or just after, so that they come late (and take effect at once).
enum class Handover { Before, After };
std::vector<float> handedOver(const std::vector<SpeakerEvent>& events, int rate,
                              SpeakerFilter filter, hw::Nanos piece_ns, Handover when) {
  SpeakerSynth synth(rate, filter);
  std::vector<float> out;
  std::size_t next = 0;
  const hw::Nanos end = endOf(events);
  for (hw::Nanos t = 0; t < end;) {
    t = std::min(end, t + piece_ns);
    if (when == Handover::After) synth.renderUntil(t, out);
    while (next < events.size() && events[next].t_ns < t) synth.push(events[next++]);
    if (when == Handover::Before) synth.renderUntil(t, out);
  }
  return out;
}

std::uint64_t fnv1a(const std::vector<float>& samples) {
  std::uint64_t h = 14695981039346656037ull;
  for (float v : samples) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xff;
      h *= 1099511628211ull;
    }
  }
  return h;
}

struct SamplesCase {
  Stream stream;
  int rate_hz;
  SpeakerFilter filter;
  std::size_t count;
  std::uint64_t hash;      // of every way but the late events'
  std::uint64_t lateHash;  // of the late events'
};

std::string nameOf(const ::testing::TestParamInfo<SamplesCase>& info) {
  const SamplesCase& c = info.param;
  const char* stream = c.stream == Stream::BusyTune     ? "BusyTune"
                       : c.stream == Stream::OddChanges ? "OddChanges"
                                                        : "LongSilences";
  return std::string(stream) + "_" + std::to_string(c.rate_hz) +
         (c.filter == SpeakerFilter::Cone ? "_Cone" : "_Flat");
}

class PinnedSamples : public ::testing::TestWithParam<SamplesCase> {};

TEST_P(PinnedSamples, EveryWayOfRenderingGivesTheRecordedSamples) {
  const SamplesCase c = GetParam();
  const auto events = eventsOf(c.stream);
  const auto whole = inOneCall(events, c.rate_hz, c.filter);
  EXPECT_EQ(whole.size(), c.count);
  EXPECT_EQ(fnv1a(whole), c.hash) << std::hex << "0x" << fnv1a(whole);
  EXPECT_TRUE(inPieces(events, c.rate_hz, c.filter) == whole);
  EXPECT_TRUE(handedOver(events, c.rate_hz, c.filter, 10'666'667, Handover::Before) == whole);
  const auto late = handedOver(events, c.rate_hz, c.filter, 7'000'001, Handover::After);
  EXPECT_EQ(late.size(), c.count);
  EXPECT_EQ(fnv1a(late), c.lateHash) << std::hex << "0x" << fnv1a(late);
}

constexpr SpeakerFilter kCone = SpeakerFilter::Cone, kFlat = SpeakerFilter::Flat;

INSTANTIATE_TEST_SUITE_P(
    Cases, PinnedSamples,
    ::testing::Values(
        SamplesCase{Stream::BusyTune, 48000, kCone, 109784, 0xff5acedc5a69af89, 0x7a279a4167026a5a},
        SamplesCase{Stream::BusyTune, 48000, kFlat, 109784, 0xbe785f112888fa60, 0xe7676e1f60b90a1a},
        SamplesCase{Stream::BusyTune, 44100, kCone, 100864, 0xb355d632e84ae2a4, 0x99077d2087786655},
        SamplesCase{Stream::BusyTune, 44100, kFlat, 100864, 0x945d9252ea0b514f, 0xca9d102b00620249},
        SamplesCase{Stream::BusyTune, 22050, kCone, 50432, 0xb1484327df8b46a3, 0xd0b2994a45d3b004},
        SamplesCase{Stream::BusyTune, 22050, kFlat, 50432, 0x3cf7fbbd6b913916, 0xc863ffc4163ac9d0},
        SamplesCase{Stream::BusyTune, 96000, kCone, 219569, 0xb3e3322ef810be7e, 0x72503c42653c0cdc},
        SamplesCase{Stream::BusyTune, 8000, kFlat, 18297, 0x3da63530954751a0, 0xf9bef155c99507e2},
        SamplesCase{Stream::OddChanges, 48000, kCone, 262978, 0xca306dccbd8b17f0,
                    0xb9fcaab9313f93a5},
        SamplesCase{Stream::OddChanges, 48000, kFlat, 262978, 0xd13ccb97062caf89,
                    0xbff76abc85a68f5f},
        SamplesCase{Stream::OddChanges, 44100, kCone, 241611, 0x28b1844b460d6477,
                    0xf8f8275dfa5acf17},
        SamplesCase{Stream::OddChanges, 44100, kFlat, 241611, 0x642066c78e446335,
                    0xf016a081f2b02842},
        SamplesCase{Stream::OddChanges, 22050, kCone, 120805, 0x9e625bf997bd24f0,
                    0x4cff94e93c8c18bc},
        SamplesCase{Stream::OddChanges, 22050, kFlat, 120805, 0x577140aefd51e4db,
                    0x4c7fd63c4598d5fb},
        SamplesCase{Stream::OddChanges, 8000, kCone, 43829, 0x2017c1fedf895fb3, 0x1231d1d27e64e74c},
        SamplesCase{Stream::LongSilences, 48000, kCone, 729600, 0x2c212f9edb23d7b0,
                    0xe6bcb8f951c95498},
        SamplesCase{Stream::LongSilences, 48000, kFlat, 729600, 0xb6dad0500f1c01b5,
                    0xe2e128b5f6c73a3b},
        SamplesCase{Stream::LongSilences, 44100, kCone, 670320, 0x76e059bbdab18686,
                    0xf59cb6f538679e0e},
        SamplesCase{Stream::LongSilences, 22050, kCone, 335160, 0x2105929a76cee767,
                    0x83c1296619dc0f90},
        SamplesCase{Stream::LongSilences, 22050, kFlat, 335160, 0xe3503948f25514cc,
                    0x8a67ede65d05afe5}),
    nameOf);

}  // namespace
}  // namespace intro::sound
