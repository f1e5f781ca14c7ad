// The speaker synthesiser: pitch, band-limiting, silence, gate changes without clicks, and the
// same samples however the sound is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <vector>

#include "sound/speaker_synth.h"

namespace intro::sound {
namespace {

constexpr hw::Nanos kMs = 1'000'000;

std::vector<float> render(const std::vector<SpeakerEvent>& events, hw::Nanos end_ns,
                          int rate_hz = 48000, SpeakerFilter filter = SpeakerFilter::Cone) {
  SpeakerSynth synth(rate_hz, filter);
  for (const auto& e : events) synth.push(e);
  std::vector<float> out;
  synth.renderUntil(end_ns, out);
  return out;
}

// A tone from `on_ns` until `off_ns`.
std::vector<SpeakerEvent> tone(std::uint16_t divisor, hw::Nanos on_ns, hw::Nanos off_ns) {
  return {{on_ns, false, divisor}, {on_ns, true, divisor}, {off_ns, false, divisor}};
}

std::vector<float> stretch(const std::vector<float>& x, int rate_hz, double from_s, double to_s) {
  const auto a = static_cast<std::size_t>(from_s * rate_hz);
  const auto b = std::min(x.size(), static_cast<std::size_t>(to_s * rate_hz));
  return {x.begin() + static_cast<std::ptrdiff_t>(a), x.begin() + static_cast<std::ptrdiff_t>(b)};
}

void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const auto w = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

struct Spectrum {
  double binHz;
  std::vector<double> magnitude;
};

// Blackman-Harris window (sidelobes about 92 dB down), zero-padded to 2^18 points or more.
Spectrum spectrumOf(const std::vector<float>& x, int rate_hz) {
  std::size_t n = 1 << 18;
  while (n < 2 * x.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  const double m = static_cast<double>(x.size() - 1);
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double k = 2 * std::numbers::pi * static_cast<double>(i) / m;
    a[i] = x[i] * (0.35875 - 0.48829 * std::cos(k) + 0.14128 * std::cos(2 * k) -
                   0.01168 * std::cos(3 * k));
  }
  fft(a);
  Spectrum s{static_cast<double>(rate_hz) / static_cast<double>(n), {}};
  for (std::size_t i = 0; i <= n / 2; ++i) s.magnitude.push_back(std::abs(a[i]));
  return s;
}

// The strongest component above 20 Hz, its place refined between bins.
double peakFrequency(const std::vector<float>& x, int rate_hz) {
  const Spectrum s = spectrumOf(x, rate_hz);
  const auto first = static_cast<std::size_t>(20 / s.binHz);
  const auto i = static_cast<std::size_t>(
      std::max_element(s.magnitude.begin() + static_cast<std::ptrdiff_t>(first),
                       s.magnitude.end() - 1) -
      s.magnitude.begin());
  const double a = std::log(s.magnitude[i - 1]), b = std::log(s.magnitude[i]),
               c = std::log(s.magnitude[i + 1]);
  return (static_cast<double>(i) + 0.5 * (a - c) / (a - 2 * b + c)) * s.binHz;
}

// In dB relative to the strongest component: the strongest one that is not a harmonic of the
// tone below half the rate, that is an alias (or noise).
double strongestAliasDb(const std::vector<float>& x, int rate_hz, double tone_hz) {
  const Spectrum s = spectrumOf(x, rate_hz);
  const double top = *std::max_element(s.magnitude.begin(), s.magnitude.end());
  double worst = 0;
  for (std::size_t i = 0; i < s.magnitude.size(); ++i) {
    const double f = static_cast<double>(i) * s.binHz;
    const double nearest = std::max(1.0, std::round(f / tone_hz)) * tone_hz;
    if (f < 5 || std::abs(f - nearest) < 60) continue;
    worst = std::max(worst, s.magnitude[i]);
  }
  return 20 * std::log10(worst / top + 1e-300);
}

double rms(const std::vector<float>& x) {
  double sum = 0;
  for (float v : x) sum += double{v} * v;
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(x.size(), 1)));
}

double maxStep(const std::vector<float>& x) {
  double m = 0;
  for (std::size_t i = 1; i < x.size(); ++i) m = std::max(m, std::abs(double{x[i]} - x[i - 1]));
  return m;
}

// The level of a steady tone against A 440, in dB.
double levelAgainstA440(double tone_hz, SpeakerFilter filter) {
  auto level = [&](double hz) {
    const auto divisor = static_cast<std::uint16_t>(std::lround(hw::kPitClock_hz / hz));
    return rms(
        stretch(render(tone(divisor, 0, 600 * kMs), 600 * kMs, 48000, filter), 48000, 0.1, 0.5));
  };
  return 20 * std::log10(level(tone_hz) / level(440));
}

// Octaves of A from 55 Hz up, and the highest tone a tune is likely to ask for.
TEST(SpeakerSynth, FlatKeepsEveryOctaveAsLoudAsTheConeTakesTheEndsAway) {
  for (double hz : {55.0, 110.0, 220.0, 880.0, 1760.0, 3520.0, 7040.0, 14080.0, 15909.0}) {
    const double flat = levelAgainstA440(hz, SpeakerFilter::Flat);
    EXPECT_GT(flat, -1.5) << hz << " Hz";
    EXPECT_LT(flat, 0.5) << hz << " Hz";
  }
  EXPECT_LT(levelAgainstA440(15909, SpeakerFilter::Cone), -25);
  EXPECT_LT(levelAgainstA440(55, SpeakerFilter::Cone), -3);
  EXPECT_NEAR(levelAgainstA440(880, SpeakerFilter::Cone), 0, 1.5);
}

TEST(SpeakerSynth, WithTheGateOffItIsExactlySilent) {
  const auto quiet = render({{10 * kMs, false, 2711}, {20 * kMs, false, 100}}, 100 * kMs);
  ASSERT_EQ(quiet.size(), 4800u);
  EXPECT_TRUE(std::all_of(quiet.begin(), quiet.end(), [](float v) { return v == 0; }));
}

TEST(SpeakerSynth, RendersOneSamplePerPeriodOfTheRateUpToTheGivenTime) {
  for (int rate : {48000, 44100, 22050, 8000}) {
    SpeakerSynth synth(rate);
    std::vector<float> out;
    synth.renderUntil(250 * kMs, out);
    synth.renderUntil(1000 * kMs, out);
    EXPECT_EQ(out.size(), static_cast<std::size_t>(rate)) << rate;
  }
}

struct PitchCase {
  std::uint16_t divisor;
  int rate_hz;
};

class Pitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(Pitch, TheFundamentalIsTheCounterClockOverTheDivisor) {
  const PitchCase c = GetParam();
  const double expected_hz = 1193180.0 / (c.divisor == 0 ? 65536 : c.divisor);
  const auto y = render(tone(c.divisor, 0, 1500 * kMs), 1500 * kMs, c.rate_hz);
  const double measured_hz = peakFrequency(stretch(y, c.rate_hz, 0.1, 1.4), c.rate_hz);
  EXPECT_NEAR(measured_hz, expected_hz, expected_hz * 0.005);
}

INSTANTIATE_TEST_SUITE_P(Cases, Pitch,
                         ::testing::Values(PitchCase{36156, 48000},  // 33 Hz, the lowest note
                                           PitchCase{2711, 48000},   // 440 Hz
                                           PitchCase{1139, 48000},   // 1,047 Hz
                                           PitchCase{119, 48000},    // about 10 kHz
                                           PitchCase{75, 48000},     // the highest note
                                           PitchCase{2711, 44100},   //
                                           PitchCase{570, 22050}));  // 2,093 Hz

// The times at which y rises through half its peak, refined between samples.
std::vector<double> risingEdges_s(const std::vector<float>& y, int rate_hz) {
  float peak = 0;
  for (float v : y) peak = std::max(peak, v);
  std::vector<double> out;
  for (std::size_t i = 1; i < y.size(); ++i)
    if (y[i - 1] < peak / 2 && y[i] >= peak / 2)
      out.push_back((static_cast<double>(i - 1) + (peak / 2 - y[i - 1]) / (y[i] - y[i - 1])) /
                    rate_hz);
  return out;
}

TEST(SpeakerSynth, DivisorZeroIsTheCountersLongestPeriod) {
  const auto edges = risingEdges_s(render(tone(0, 0, 2000 * kMs), 2000 * kMs), 48000);
  ASSERT_GE(edges.size(), 30u);
  const double period_s = (edges.back() - edges.front()) / static_cast<double>(edges.size() - 1);
  EXPECT_NEAR(period_s, 65536.0 / 1193180, 1e-6);
}

struct AliasCase {
  std::uint16_t divisor;
  int rate_hz;
};

class NoAliases : public ::testing::TestWithParam<AliasCase> {};

TEST_P(NoAliases, NothingBesideTheHarmonicsComesWithin60dBOfTheTone) {
  const AliasCase c = GetParam();
  const auto y = render(tone(c.divisor, 0, 1200 * kMs), 1200 * kMs, c.rate_hz);
  EXPECT_LT(strongestAliasDb(stretch(y, c.rate_hz, 0.1, 1.1), c.rate_hz, 1193180.0 / c.divisor),
            -60);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoAliases,
                         ::testing::Values(AliasCase{119, 48000},  // 10,027 Hz
                                           AliasCase{75, 48000},   // 15,909 Hz
                                           AliasCase{239, 48000},  // 4,992 Hz
                                           AliasCase{119, 44100}));

TEST(SpeakerSynth, TonesAtOrAboveHalfTheRateAreSilent) {
  const double reference = rms(render(tone(2711, 0, 300 * kMs), 300 * kMs));
  for (const int d : {1, 2, 3, 18, 24, 49}) {
    const auto divisor = static_cast<std::uint16_t>(d);
    const auto y = render(tone(divisor, 0, 300 * kMs), 300 * kMs);
    EXPECT_LT(rms(y), reference * 1e-3) << divisor;
  }
}

TEST(SpeakerSynth, HasNoDcOffsetAndComesBackToZeroAfterTheTone) {
  const auto y = render(tone(4554, 0, 1000 * kMs), 1200 * kMs);
  const auto sounding = stretch(y, 48000, 0.1, 0.95);
  const double mean =
      std::accumulate(sounding.begin(), sounding.end(), 0.0) / static_cast<double>(sounding.size());
  EXPECT_LT(std::abs(mean), 1e-3);
  const auto after = stretch(y, 48000, 1.1, 1.2);
  EXPECT_LT(*std::max_element(after.begin(), after.end(),
                              [](float a, float b) { return std::abs(a) < std::abs(b); }),
            1e-6);
}

TEST(SpeakerSynth, StaysWithinFullScaleWithoutClippingAtTheLowestTones) {
  for (const int d : {0, 36156, 18078, 4554}) {
    const auto divisor = static_cast<std::uint16_t>(d);
    const auto y = render(tone(divisor, 0, 600 * kMs), 700 * kMs);
    const float peak = std::abs(*std::max_element(
        y.begin(), y.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    EXPECT_LT(peak, 0.98f) << divisor;
    EXPECT_GT(peak, 0.2f) << divisor;
  }
}

TEST(SpeakerSynth, GateChangesDoNotClick) {
  // A 200 Hz tone (half-waves of 2.5 ms) switched on, and off in the middle of a half-wave. Around
  // each change, before the tone's next edge, the sound moves far more gently than at the tone's
  // own edges; a hard gate would jump by half an edge.
  const hw::Nanos on_ns = 101'234'567;
  const hw::Nanos off_ns = on_ns + 303'750'000;
  const auto y = render({{on_ns, true, 5966}, {off_ns, false, 5966}}, 600 * kMs);
  const double edgeStep = maxStep(stretch(y, 48000, 0.2, 0.38));
  const double on_s = on_ns * 1e-9, off_s = off_ns * 1e-9;
  EXPECT_LT(maxStep(stretch(y, 48000, on_s - 0.0005, on_s + 0.0023)), 0.25 * edgeStep);
  EXPECT_LT(maxStep(stretch(y, 48000, off_s, off_s + 0.0015)), 0.25 * edgeStep);
}

TEST(SpeakerSynth, ASoundBeginsWithinAMillisecondOfItsEvent) {
  for (hw::Nanos on_ns : std::vector<hw::Nanos>{50 * kMs, 54'925'493, 109'850'993}) {
    const auto y = render(tone(2711, on_ns, on_ns + 100 * kMs), on_ns + 150 * kMs);
    float peak = 0;
    for (float v : y) peak = std::max(peak, std::abs(v));
    std::size_t first = 0;
    while (std::abs(y[first]) < 0.1f * peak) ++first;
    const double delay_ms =
        (static_cast<double>(first) / 48000 - static_cast<double>(on_ns) * 1e-9) * 1e3;
    EXPECT_GE(delay_ms, 0) << on_ns;
    EXPECT_LT(delay_ms, 1.0) << on_ns;
  }
}

TEST(SpeakerSynth, NotesThatJoinInOneInstantDoNotFade) {
  // Off, new divisor and on again at one instant (legato notes), against a 10 ms gap.
  const hw::Nanos joint = 300 * kMs;
  std::vector<SpeakerEvent> legato = tone(2711, 0, joint);
  for (const auto& e : tone(2415, joint, 600 * kMs)) legato.push_back(e);
  std::vector<SpeakerEvent> gap = tone(2711, 0, joint);
  for (const auto& e : tone(2415, joint + 20 * kMs, 600 * kMs)) gap.push_back(e);
  const double steady = rms(stretch(render(legato, 600 * kMs), 48000, 0.1, 0.25));
  const double atJoint = rms(stretch(render(legato, 600 * kMs), 48000, 0.299, 0.303));
  const double inGap = rms(stretch(render(gap, 600 * kMs), 48000, 0.306, 0.318));
  EXPECT_GT(atJoint, 0.7 * steady);
  EXPECT_LT(inGap, 0.05 * steady);
}

TEST(SpeakerSynth, ANewDivisorOnASoundingSpeakerChangesThePitch) {
  const std::vector<SpeakerEvent> events = {
      {0, true, 2711}, {500 * kMs, true, 1356}, {1200 * kMs, false, 1356}};
  const auto y = render(events, 1200 * kMs);
  EXPECT_NEAR(peakFrequency(stretch(y, 48000, 0.55, 1.15), 48000), 1193180.0 / 1356, 2);
}

TEST(SpeakerSynth, RenderingInPiecesGivesTheSameSamples) {
  // As the live player does: events handed over just before the piece they fall in, pieces of
  // uneven length.
  std::vector<SpeakerEvent> events;
  for (int k = 1; k < 40; ++k) {
    const hw::Nanos t = hw::tickTime_ns(k);
    const auto divisor = static_cast<std::uint16_t>(k % 7 == 0 ? 30 : 500 + 97 * k);
    events.push_back({t, false, events.empty() ? divisor : events.back().divisor});
    if (k % 5 != 0) events.push_back({t, true, divisor});
  }
  const hw::Nanos end = hw::tickTime_ns(41);
  const auto whole = render(events, end);

  SpeakerSynth synth;
  std::vector<float> pieces;
  std::size_t next = 0;
  hw::Nanos t = 0;
  for (int i = 0; t < end; ++i) {
    t = std::min(end, t + (i % 3 + 1) * 3'333'333);
    while (next < events.size() && events[next].t_ns < t) synth.push(events[next++]);
    synth.renderUntil(t, pieces);
  }
  ASSERT_EQ(pieces.size(), whole.size());
  EXPECT_TRUE(pieces == whole);
}

TEST(SpeakerSynth, AChangedFilterTakesOverFromTheNextSample) {
  // Two tones with a long silence between them: the flat speaker takes over in the middle of the
  // first, the cone comes back in the silence (at rest, as the cone of a fresh synthesiser).
  auto events = tone(1356, 10 * kMs, 300 * kMs);
  for (const auto& e : tone(2711, 600 * kMs, 800 * kMs)) events.push_back(e);
  const hw::Nanos end = 900 * kMs;
  const auto cone = render(events, end, 48000, SpeakerFilter::Cone);
  const auto flat = render(events, end, 48000, SpeakerFilter::Flat);

  SpeakerSynth synth(48000, SpeakerFilter::Cone);
  for (const auto& e : events) synth.push(e);
  std::vector<float> out;
  synth.renderUntil(150 * kMs, out);
  const std::size_t flatFrom = out.size();
  synth.setFilter(SpeakerFilter::Flat);
  synth.renderUntil(500 * kMs, out);
  const std::size_t coneFrom = out.size();
  synth.setFilter(SpeakerFilter::Cone);
  synth.renderUntil(end, out);

  ASSERT_EQ(out.size(), cone.size());
  const auto part = [](const std::vector<float>& x, std::size_t a, std::size_t b) {
    return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(a),
                              x.begin() + static_cast<std::ptrdiff_t>(b));
  };
  EXPECT_TRUE(part(out, 0, flatFrom) == part(cone, 0, flatFrom));
  EXPECT_TRUE(part(out, flatFrom, coneFrom) == part(flat, flatFrom, coneFrom));
  EXPECT_TRUE(part(out, coneFrom, out.size()) == part(cone, coneFrom, cone.size()));
}

TEST(SpeakerSynth, AnEventBeforeTheRenderedTimeTakesEffectAtOnce) {
  SpeakerSynth synth;
  std::vector<float> out;
  synth.renderUntil(100 * kMs, out);
  synth.push({10 * kMs, true, 2711});
  synth.renderUntil(300 * kMs, out);
  ASSERT_EQ(out.size(), 14400u);
  EXPECT_GT(rms(stretch(out, 48000, 0.15, 0.3)), 0.1);
}

// Whatever a payload makes the speaker do (changes in one instant, out of order, late, far
// apart, any divisor), every sample is a number within full scale, one per period of the rate.
TEST(SpeakerSynth, AnyEventsGiveOneBoundedSamplePerPeriod) {
  std::uint64_t state = 7;
  auto next = [&state](std::uint64_t n) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return (state >> 33) % n;
  };
  for (const SpeakerFilter filter : {SpeakerFilter::Cone, SpeakerFilter::Flat}) {
    SpeakerSynth synth(44100, filter);
    std::vector<float> out;
    hw::Nanos t = 0, rendered = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::uint64_t kind = next(10);
      if (kind == 0)
        t -= static_cast<hw::Nanos>(next(5 * kMs));  // out of order
      else if (kind == 1 && next(10) == 0)
        t += static_cast<hw::Nanos>(next(3000) * kMs);  // long apart
      else if (kind < 5)
        t += static_cast<hw::Nanos>(next(2 * kMs));
      synth.push(
          {std::max<hw::Nanos>(t, 0), next(3) != 0, static_cast<std::uint16_t>(next(65536))});
      if (next(2) == 0) {  // the sound made so far, sometimes past the events (they come late)
        rendered += static_cast<hw::Nanos>(next(60 * kMs));
        synth.renderUntil(rendered, out);
      }
    }
    rendered += 5000 * kMs;
    synth.renderUntil(rendered, out);
    const auto expected = static_cast<__int128>(rendered) * 44100 / hw::kNanosPerSecond;
    EXPECT_EQ(out.size(), static_cast<std::size_t>(expected));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(),
                            [](float v) { return std::isfinite(v) && std::abs(v) <= 1.0f; }));
  }
}

}  // namespace
}  // namespace intro::sound
