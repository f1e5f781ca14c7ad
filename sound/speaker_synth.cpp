#include "sound/speaker_synth.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace intro::sound {

namespace {

// The band-limited step, sampled: kPhases + 1 rows of kTaps values. Row p holds, for a step that
// lies p / kPhases of a sample before output sample n, what samples n .. n + kTaps - 1 get on top
// of the full step (so the values run from about -1 to about 0). The kernel is a sinc cut off at
// 0.4 of the sample rate under a Kaiser window (beta 7, about 70 dB down in its stopband, which
// begins near 0.47 of the rate), centred kTaps / 2 samples after the step.
constexpr int kTaps = 2 * SpeakerSynth::kLatencySamples;
constexpr int kPhases = 128;
constexpr double kCutoff = 0.40;  // of the sample rate
constexpr double kKaiserBeta = 7.0;

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The windowed sinc at x samples from its centre.
double kernel(double x) {
  const double half = kTaps / 2.0;
  if (std::abs(x) >= half) return 0;
  const double r = x / half;
  const double window = besselI0(kKaiserBeta * std::sqrt(1 - r * r)) / besselI0(kKaiserBeta);
  const double a = 2 * std::numbers::pi * kCutoff * x;
  const double sinc = x == 0 ? 1 : std::sin(a) / a;
  return 2 * kCutoff * sinc * window;
}

struct StepTable {
  std::array<std::array<double, kTaps>, kPhases + 1> rows{};
  StepTable() {
    // The integral of the kernel on a grid of 1 / kPhases samples, by Simpson's rule.
    constexpr int points = kTaps * kPhases;
    std::vector<double> integral(points + 1, 0.0);
    constexpr int sub = 8;
    const double h = 1.0 / (kPhases * sub);
    for (int j = 0; j < points; ++j) {
      const double x0 = static_cast<double>(j) / kPhases - kTaps / 2.0;
      double s = kernel(x0) + kernel(x0 + sub * h);
      for (int i = 1; i < sub; ++i) s += (i % 2 ? 4 : 2) * kernel(x0 + i * h);
      integral[j + 1] = integral[j] + s * h / 3;
    }
    const double total = integral[points];
    // Sample n + k lies k + p / kPhases samples after the step.
    for (int p = 0; p <= kPhases; ++p)
      for (int k = 0; k < kTaps; ++k) {
        const int j = k * kPhases + p;
        rows[p][k] = (j <= points ? integral[j] / total : 1.0) - 1.0;
      }
  }
};

const StepTable& stepTable() {
  static const StepTable table;
  return table;
}

constexpr double kLevel = 0.45;  // the square's amplitude: filtered peaks stay below 1
constexpr double kFadeSeconds = 0.001;
constexpr double kHighPass_hz = 120;
constexpr double kLowPass_hz = 4500;
constexpr double kTiny = 1e-15;  // filter states below this are silence (no denormals)

std::uint32_t counterDivisor(std::uint16_t d) { return d == 0 ? 65536u : d; }

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate_hz, SpeakerFilter filter)
    : sampleRate_hz_(std::max(sampleRate_hz, 1000)),
      samplesPerClock_(static_cast<double>(sampleRate_hz_) / hw::kPitClock_hz),
      fadeSamples_(std::max(1, static_cast<int>(std::lround(sampleRate_hz_ * kFadeSeconds)))),
      filter_(filter) {
  stepTable();
  pending_.reserve(256);
  // Bilinear-transform designs, prewarped: a first-order high-pass and a Butterworth low-pass
  // (kept below half the rate for low sample rates).
  const double rate = sampleRate_hz_;
  const double kh = std::tan(std::numbers::pi * kHighPass_hz / rate);
  hpB0_ = 1 / (1 + kh);
  hpA1_ = (kh - 1) / (kh + 1);
  const double kl = std::tan(std::numbers::pi * std::min(kLowPass_hz, 0.45 * rate) / rate);
  const double q = std::numbers::sqrt2 / 2;
  const double norm = 1 / (1 + kl / q + kl * kl);
  lpB0_ = kl * kl * norm;
  lpB1_ = 2 * lpB0_;
  lpA1_ = 2 * (kl * kl - 1) * norm;
  lpA2_ = (1 - kl / q + kl * kl) * norm;
}

void SpeakerSynth::push(const SpeakerEvent& event) {
  if (pendingHead_ == pending_.size()) {
    pending_.clear();
    pendingHead_ = 0;
  }
  pending_.push_back(event);
}

double SpeakerSynth::eventTime(hw::Nanos t_ns) const {
  return static_cast<double>(t_ns) * sampleRate_hz_ / hw::kNanosPerSecond;
}

void SpeakerSynth::addStep(double t, double delta) {
  if (delta == 0) return;
  // The step lies in [n - 1, n) for the first sample n that it reaches.
  const double first = std::floor(t) + 1;
  const auto n = static_cast<std::int64_t>(first);
  const double phase = (first - t) * kPhases;  // 0 < phase <= kPhases
  const int p = std::min(static_cast<int>(phase), kPhases - 1);
  const double w = phase - p;
  const auto& lo = stepTable().rows[p];
  const auto& hi = stepTable().rows[p + 1];
  settled_ += delta;
  for (int k = 0; k < kTaps; ++k)
    ahead_[static_cast<std::size_t>(n + k) & (kRingSize - 1)] +=
        delta * (lo[k] + w * (hi[k] - lo[k]));
}

void SpeakerSynth::restartWave(double t) {
  waveDivisor_ = nextDivisor_ = counterDivisor(divisor_);
  const double tone_hz = static_cast<double>(hw::kPitClock_hz) / waveDivisor_;
  if (tone_hz >= sampleRate_hz_ / 2.0) {
    // Nothing of such a tone is left below half the rate: the speaker rests. (An odd divisor's
    // longer high half would leave a mean of 1 / divisor, a DC offset the speaker does not play.)
    addStep(t, -wave_);
    wave_ = 0;
    running_ = false;
    return;
  }
  addStep(t, 1 - wave_);
  wave_ = 1;
  high_ = true;
  running_ = true;
  waveStart_ = t;
  edgeClock_ = (waveDivisor_ + 1) / 2;
  nextEdge_ = waveStart_ + static_cast<double>(edgeClock_) * samplesPerClock_;
  stopAt_ = std::numeric_limits<double>::infinity();
}

void SpeakerSynth::takeEdge() {
  const double level = high_ ? -1.0 : 1.0;
  addStep(nextEdge_, level - wave_);
  wave_ = level;
  high_ = !high_;
  waveDivisor_ = nextDivisor_;  // the counter reloads at the half-wave
  edgeClock_ += high_ ? (waveDivisor_ + 1) / 2 : waveDivisor_ / 2;
  nextEdge_ = waveStart_ + static_cast<double>(edgeClock_) * samplesPerClock_;
}

void SpeakerSynth::queueGate(double t, bool on) {
  // Changes at one instant count as their last one: an off and on again in the same instant
  // (one note joining the next) does not fade.
  if (gateCount_ > 0) {
    GateChange& last = gateQueue_[(gateHead_ + gateCount_ - 1) % gateQueue_.size()];
    if (last.t >= t || gateCount_ == gateQueue_.size()) {
      last.on = on;
      return;
    }
  }
  gateQueue_[(gateHead_ + gateCount_) % gateQueue_.size()] = {t, on};
  ++gateCount_;
}

void SpeakerSynth::applyEvent(const SpeakerEvent& event, double t) {
  if (event.on && !on_) {
    on_ = true;
    divisor_ = event.divisor;
    restartWave(t);
    queueGate(t, true);
  } else if (event.on) {
    if (event.divisor == divisor_) return;
    divisor_ = event.divisor;
    nextDivisor_ = counterDivisor(divisor_);
    const double limit = 2.0 * hw::kPitClock_hz / sampleRate_hz_;
    if (!running_ || nextDivisor_ <= limit) restartWave(t);  // into or out of the mean
  } else {
    divisor_ = event.divisor;
    if (!on_) return;
    on_ = false;
    queueGate(t, false);
    // The wave goes on under the fade, and as long as the kernel reaches into it.
    stopAt_ = t + fadeSamples_ + kLatencySamples;
  }
}

double SpeakerSynth::fadeLevel(std::int64_t n) {
  const double outputTime = static_cast<double>(n - kLatencySamples);
  while (gateCount_ > 0 && gateQueue_[gateHead_].t < outputTime) {
    fadeTarget_ = gateQueue_[gateHead_].on;
    gateHead_ = (gateHead_ + 1) % gateQueue_.size();
    --gateCount_;
  }
  const double step = 1.0 / fadeSamples_;
  if (fadeTarget_)
    fadePosition_ = std::min(1.0, fadePosition_ + step);
  else
    fadePosition_ = std::max(0.0, fadePosition_ - step);
  if (fadePosition_ <= 0 || fadePosition_ >= 1) return fadePosition_;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * fadePosition_);
}

double SpeakerSynth::speakerFilter(double x) {
  if (filter_ == SpeakerFilter::Flat) return x;
  const double hp = hpB0_ * (x - hpX1_) - hpA1_ * hpY1_;
  hpX1_ = x;
  hpY1_ = std::abs(hp) < kTiny ? 0 : hp;
  const double lp = lpB0_ * hp + lpB1_ * lpX1_ + lpB0_ * lpX2_ - lpA1_ * lpY1_ - lpA2_ * lpY2_;
  lpX2_ = lpX1_;
  lpX1_ = hpY1_;
  lpY2_ = lpY1_;
  lpY1_ = std::abs(lp) < kTiny ? 0 : lp;
  return lpY1_;
}

void SpeakerSynth::renderUntil(hw::Nanos t_ns, std::vector<float>& out) {
  const std::int64_t end =
      static_cast<std::int64_t>(static_cast<__int128>(t_ns) * sampleRate_hz_ / hw::kNanosPerSecond);
  for (; samplesDone_ < end; ++samplesDone_) {
    const std::int64_t n = samplesDone_;
    const double now = static_cast<double>(n);
    // Everything before this sample's instant, in time order: events before edges at one time.
    while (true) {
      double te = std::numeric_limits<double>::infinity();
      if (pendingHead_ < pending_.size())
        te = std::max(eventTime(pending_[pendingHead_].t_ns), now - 1);
      if (running_ && nextEdge_ >= stopAt_) running_ = false;
      const double tx = running_ ? nextEdge_ : std::numeric_limits<double>::infinity();
      if (te >= now && tx >= now) break;
      if (te <= tx) {
        applyEvent(pending_[pendingHead_++], te);
      } else {
        takeEdge();
      }
    }
    double& ahead = ahead_[static_cast<std::size_t>(n) & (kRingSize - 1)];
    const double wave = settled_ + ahead;
    ahead = 0;
    const double x = wave * fadeLevel(n) * kLevel;
    out.push_back(static_cast<float>(std::clamp(speakerFilter(x), -1.0, 1.0)));
  }
  if (pendingHead_ == pending_.size()) {
    pending_.clear();
    pendingHead_ = 0;
  }
}

}  // namespace intro::sound
