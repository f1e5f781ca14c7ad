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
constexpr int kTaps = SpeakerSynth::kKernelSamples;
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

}  // namespace

struct SpeakerSynth::StepTable {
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

namespace {

constexpr double kLevel = 0.45;  // the square's amplitude: filtered peaks stay below 1
constexpr double kFadeSeconds = 0.001;
constexpr double kHighPass_hz = 120;
constexpr double kLowPass_hz = 4500;
constexpr double kTiny = 1e-15;  // filter states below this are silence (no denormals)

std::uint32_t counterDivisor(std::uint16_t d) { return d == 0 ? 65536u : d; }

float toSample(double y) { return static_cast<float>(std::clamp(y, -1.0, 1.0)); }

// One step's kernel, interpolated between two phases, onto the kTaps samples from `ahead`: a
// loop of known length over arrays that do not overlap, which the compiler vectorises.
void accumulate(double* __restrict ahead, const double* __restrict lo, const double* __restrict hi,
                double w, double delta) {
  for (int k = 0; k < kTaps; ++k) ahead[k] += delta * (lo[k] + w * (hi[k] - lo[k]));
}

}  // namespace

SpeakerSynth::SpeakerSynth(int sampleRate_hz, SpeakerFilter filter)
    : sampleRate_hz_(std::max(sampleRate_hz, 1000)),
      samplesPerClock_(static_cast<double>(sampleRate_hz_) / hw::kPitClock_hz),
      fadeSamples_(std::max(1, static_cast<int>(std::lround(sampleRate_hz_ * kFadeSeconds)))),
      filter_(filter) {
  static const StepTable steps;
  steps_ = &steps;
  pending_.reserve(256);
  // Bilinear-transform designs, prewarped: a first-order high-pass and a Butterworth low-pass
  // (kept below half the rate for low sample rates).
  const double rate = sampleRate_hz_;
  const double kh = std::tan(std::numbers::pi * kHighPass_hz / rate);
  cone_.hpB0 = 1 / (1 + kh);
  cone_.hpA1 = (kh - 1) / (kh + 1);
  const double kl = std::tan(std::numbers::pi * std::min(kLowPass_hz, 0.45 * rate) / rate);
  const double q = std::numbers::sqrt2 / 2;
  const double norm = 1 / (1 + kl / q + kl * kl);
  cone_.lpB0 = kl * kl * norm;
  cone_.lpB1 = 2 * cone_.lpB0;
  cone_.lpA1 = 2 * (kl * kl - 1) * norm;
  cone_.lpA2 = (1 - kl / q + kl * kl) * norm;
}

void SpeakerSynth::push(const SpeakerEvent& event) {
  if (pendingHead_ == pending_.size()) {
    pending_.clear();
    pendingHead_ = 0;
    headTime_ = eventTime(event.t_ns);
  }
  pending_.push_back(event);
}

double SpeakerSynth::eventTime(hw::Nanos t_ns) const {
  return static_cast<double>(t_ns) * sampleRate_hz_ / hw::kNanosPerSecond;
}

void SpeakerSynth::addStep(double t, double delta) {
  if (delta == 0) return;
  // The step lies in [n - 1, n) for the first sample n that it reaches: the sample being made.
  double first = now_;
  if (!(t >= first - 1 && t < first)) first = std::floor(t) + 1;  // (not met: only a safeguard)
  const auto n = static_cast<std::int64_t>(first);
  const double phase = (first - t) * kPhases;  // 0 < phase <= kPhases
  const int p = std::min(static_cast<int>(phase), kPhases - 1);
  const double w = phase - p;
  const double* lo = steps_->rows[static_cast<std::size_t>(p)].data();
  const double* hi = steps_->rows[static_cast<std::size_t>(p) + 1].data();
  settled_ += delta;
  // n is the sample being made (the step comes within the sample before it), so n .. n + kTaps - 1
  // lie in the block's window; the bound only keeps that visible here.
  const auto at = std::min(static_cast<std::size_t>(n - aheadStart_), kBlockSamples - 1);
  accumulate(ahead_.data() + at, lo, hi, w, delta);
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

// Everything before sample n's instant, in time order: events before edges at one time. Returns
// the first sample after n before which an event or an edge falls, or `end`: the samples up to
// it take nothing new.
std::int64_t SpeakerSynth::takeDueChanges(std::int64_t n, std::int64_t end) {
  const double now = static_cast<double>(n);
  now_ = now;
  while (true) {
    double te = std::numeric_limits<double>::infinity();
    if (pendingHead_ < pending_.size()) te = std::max(headTime_, now - 1);
    if (running_ && nextEdge_ >= stopAt_) running_ = false;
    const double tx = running_ ? nextEdge_ : std::numeric_limits<double>::infinity();
    if (te >= now && tx >= now) {
      // Sample k takes nothing while k <= te and k <= tx (te is the event's own time here).
      const double next = std::min(te, tx);
      return next < static_cast<double>(end) ? static_cast<std::int64_t>(next) + 1 : end;
    }
    if (te <= tx) {
      applyEvent(pending_[pendingHead_++], te);
      if (pendingHead_ < pending_.size()) headTime_ = eventTime(pending_[pendingHead_].t_ns);
    } else {
      takeEdge();
    }
  }
}

// True when the fade stays where it is at sample n: it has settled, and no gate change is due.
bool SpeakerSynth::fadeHolds(std::int64_t n) const {
  if (fadeTarget_ ? fadePosition_ < 1 : fadePosition_ > 0) return false;
  return gateCount_ == 0 || gateQueue_[gateHead_].t >= static_cast<double>(n - kLatencySamples);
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

template <bool kGuarded>
inline double SpeakerSynth::Cone::step(double x, double& smallest) {
  const double hp = hpB0 * (x - hpX1) - hpA1 * hpY1;
  hpX1 = x;
  hpY1 = kGuarded && std::abs(hp) < kTiny ? 0 : hp;
  const double lp = lpB0 * hp + lpB1 * lpX1 + lpB0 * lpX2 - lpA1 * lpY1 - lpA2 * lpY2;
  lpX2 = lpX1;
  lpX1 = hpY1;
  lpY2 = lpY1;
  lpY1 = kGuarded && std::abs(lp) < kTiny ? 0 : lp;
  if constexpr (!kGuarded) smallest = std::min(smallest, std::min(std::abs(hp), std::abs(lp)));
  return lpY1;
}

// The guard against tiny states sits in the filters' feedback, where it costs a few cycles a
// sample; while no state comes near it, the filters give the same samples without it.
bool SpeakerSynth::Cone::runUnguarded(const double* x, std::size_t count, float* out) {
  Cone c = *this;  // in registers for the loop
  double smallest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < count; ++i) out[i] = toSample(c.step<false>(x[i], smallest));
  if (!(smallest >= kTiny)) return false;
  *this = c;
  return true;
}

// The speaker's input x (the band-limited wave under the fade) for samples from .. to - 1. True
// when the fade is 0 throughout, so that every x is a zero.
bool SpeakerSynth::renderInput(std::int64_t from, std::int64_t to, double* x) {
  bool silent = true;
  const double* ahead = ahead_.data();  // from `from` on
  for (std::int64_t n = from; n < to;) {
    const std::int64_t quietEnd = takeDueChanges(n, to);
    while (n < quietEnd) {
      if (!fadeHolds(n)) {  // the fade moves: one sample the full way
        const double wave = settled_ + ahead[n - from];
        const double fade = fadeLevel(n);
        silent = silent && fade == 0;
        x[n++ - from] = wave * fade * kLevel;
        continue;
      }
      // The fade holds until the next gate change is due: the loop the sound spends its time in.
      std::int64_t until = quietEnd;
      if (gateCount_ > 0)
        until = std::min(until, static_cast<std::int64_t>(std::floor(gateQueue_[gateHead_].t)) +
                                    kLatencySamples + 1);
      const double settled = settled_, fade = fadePosition_;
      silent = silent && fade == 0;
      for (; n < until; ++n) x[n - from] = (settled + ahead[n - from]) * fade * kLevel;
    }
  }
  return silent;
}

void SpeakerSynth::setFilter(SpeakerFilter filter) {
  if (filter == filter_) return;
  filter_ = filter;
  cone_.hpX1 = cone_.hpY1 = cone_.lpX1 = cone_.lpX2 = cone_.lpY1 = cone_.lpY2 = 0;
}

void SpeakerSynth::renderSpeaker(const double* x, std::size_t count, bool silent, float* out) {
  if (filter_ == SpeakerFilter::Flat) {
    for (std::size_t i = 0; i < count; ++i) out[i] = toSample(x[i]);
  } else if (silent && cone_.atRest()) {
    // The gate has been off so long that the cone's states are all 0: with only zeros coming in,
    // every sample is exactly +0 (each product and sum of the filter is a zero, and the guard
    // against tiny states turns -0 into +0), and of the states only the input's zero moves.
    cone_.hpX1 = x[count - 1];
    cone_.hpY1 = cone_.lpX1 = cone_.lpX2 = cone_.lpY1 = cone_.lpY2 = 0;
    std::fill(out, out + count, 0.0f);
  } else if (!cone_.runUnguarded(x, count, out)) {
    Cone cone = cone_;  // in registers for the loop
    double unused = 0;
    for (std::size_t i = 0; i < count; ++i) out[i] = toSample(cone.step<true>(x[i], unused));
    cone_ = cone;
  }
}

void SpeakerSynth::renderUntil(hw::Nanos t_ns, std::vector<float>& out) {
  const std::int64_t end =
      static_cast<std::int64_t>(static_cast<__int128>(t_ns) * sampleRate_hz_ / hw::kNanosPerSecond);
  if (end > samplesDone_) {
    const std::size_t first = out.size();
    out.resize(first + static_cast<std::size_t>(end - samplesDone_));
    float* next = out.data() + first;
    std::array<double, kBlockSamples> x;
    while (samplesDone_ < end) {
      const std::int64_t blockEnd =
          std::min(end, samplesDone_ + static_cast<std::int64_t>(kBlockSamples));
      const auto count = static_cast<std::size_t>(blockEnd - samplesDone_);
      const bool silent = renderInput(samplesDone_, blockEnd, x.data());
      renderSpeaker(x.data(), count, silent, next);
      // The window moves on: what the steps left for the samples ahead comes to its start.
      std::copy(ahead_.begin() + count, ahead_.begin() + count + kTaps, ahead_.begin());
      std::fill(ahead_.begin() + kTaps, ahead_.begin() + count + kTaps, 0.0);
      aheadStart_ = blockEnd;
      next += count;
      samplesDone_ = blockEnd;
    }
  }
  if (pendingHead_ == pending_.size()) {
    pending_.clear();
    pendingHead_ = 0;
  }
}

}  // namespace intro::sound
