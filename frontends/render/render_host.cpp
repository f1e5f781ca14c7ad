#include "render/render_host.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <csignal>

namespace intro::render {

RenderHost::RenderHost(contract::ScheduledKeys keys,
                       std::optional<std::uint64_t> keyAfterScriptEnds, ProgressLine* progress)
    : keys_(std::move(keys)), keyAfterScriptEnds_(keyAfterScriptEnds), progress_(progress) {}

void RenderHost::onSamples(sound::SpeakerSynth* synth, SampleConsumer consumer) {
  synth_ = synth;
  sampleConsumer_ = std::move(consumer);
  if (synth_) splice_ = sound::SoundSplice::atRate(synth_->sampleRate());
}

void RenderHost::refreshEnded(const hw::RefreshView& view) {
  ++refreshes_;
  if (holds_.empty()) {
    refreshConsumer_(view);
    return;
  }
  // On the output's timeline the refresh comes later by the refreshes held before it.
  hw::RefreshView shown = view;
  auto show = [&](std::int64_t n) {
    shown.n = n;
    shown.start_ns = hw::refreshStart_ns(n);
    shown.end_ns = hw::refreshStart_ns(n + 1);
    refreshConsumer_(shown);
  };
  const std::int64_t n = view.n + holds_.heldThrough(view.n);
  show(n);
  // The player stands at the pulse that ends this refresh: the monitor shows the same picture
  // for every refresh of the hold (the spans are still the display's, unchanged). A long hold
  // stops at Ctrl+C too.
  if (const contract::PlayerHold* hold = holds_.beginningAt(view.n + 1)) {
    shown.changes = {};
    for (std::int64_t i = 1; i <= hold->refreshes && !stopRequested(); ++i) show(n + i);
  }
}

void RenderHost::speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) {
  // The synthesiser takes no event before what it has rendered; the clock never goes back, so
  // this only guards the order.
  if (synth_) synth_->push({std::max(t_ns, soundDone_ns_), on, divisor});
}

namespace {

std::int64_t sampleAt(hw::Nanos t_ns, std::int64_t rate) {
  return static_cast<std::int64_t>(static_cast<__int128>(t_ns) * rate / hw::kNanosPerSecond);
}

}  // namespace

// The synthesiser's sound lags its events by kLatencySamples; those first samples are dropped so
// that every note starts in the file exactly when the speaker switched. The silence of a hold
// goes in where its hold began.
void RenderHost::renderSound(hw::Nanos t_ns) {
  if (!synth_ || t_ns <= soundDone_ns_) return;
  samples_.clear();
  synth_->renderUntil(t_ns, samples_);
  soundDone_ns_ = t_ns;
  std::span<float> fresh(samples_);
  const std::size_t skip = std::min(latencyToSkip_, fresh.size());
  latencyToSkip_ -= skip;
  fresh = fresh.subspan(skip);
  while (nextSilence_ < silences_.size()) {
    const Silence& silence = silences_[nextSilence_];
    const auto before =
        static_cast<std::size_t>(std::max<std::int64_t>(0, silence.atShowSample - showSamples_));
    if (before > fresh.size()) break;
    emitSound(fresh.first(before));
    fresh = fresh.subspan(before);
    emitSilence(silence.samples);
    ++nextSilence_;
  }
  emitSound(fresh);
}

void RenderHost::emitSound(std::span<float> samples) {
  showSamples_ += static_cast<std::int64_t>(samples.size());
  samples = samples.first(
      std::min(samples.size(), static_cast<std::size_t>(samplesLimit_ - samplesWritten_)));
  if (samples.empty()) return;
  splice_.play(samples.data(), static_cast<int>(samples.size()));
  samplesWritten_ += static_cast<std::int64_t>(samples.size());
  sampleConsumer_(samples);
}

// The sound fades out from the last sample played, as the live player's does when held; the
// show's sound after it fades in (sound/sound_splice.h).
void RenderHost::emitSilence(std::int64_t count) {
  std::array<float, 1024> buffer{};
  count = std::min(count, samplesLimit_ - samplesWritten_);
  while (count > 0 && !RenderSignalGuard::interrupted()) {  // a long hold stops at Ctrl+C too
    const auto n = static_cast<int>(std::min<std::int64_t>(count, buffer.size()));
    splice_.silence(buffer.data(), n);
    samplesWritten_ += n;
    count -= n;
    sampleConsumer_(std::span<const float>(buffer.data(), static_cast<std::size_t>(n)));
  }
}

void RenderHost::clockReached(hw::Nanos t_ns) {
  renderSound(t_ns);
  hw::Nanos output_ns = t_ns;
  if (!holds_.empty()) {
    if (const contract::PlayerHold* hold = holds_.beginningAt(hw::refreshAt(t_ns));
        hold && synth_) {
      const std::int64_t rate = synth_->sampleRate();
      const std::int64_t samples =
          sampleAt(hold->outputEnd_ns(), rate) - sampleAt(hold->outputStart_ns(), rate);
      silences_.push_back({sampleAt(t_ns, rate), samples});
      heldSamples_ += samples;
    }
    output_ns = holds_.outputTime(t_ns);
  }
  if (progress_) progress_->update(output_ns, hw::refreshAt(output_ns));
}

void RenderHost::finishSound(hw::Nanos end_ns) {
  if (!synth_) return;
  const std::int64_t rate = synth_->sampleRate();
  // Exactly the samples that start before the end, after the lag has been taken away, and
  // those of the holds.
  const hw::Nanos showEnd_ns = holds_.virtualTime(end_ns);
  const std::int64_t total = sampleAt(showEnd_ns, rate) + heldSamples_;
  const hw::Nanos lag_ns =
      (sound::SpeakerSynth::kLatencySamples * hw::kNanosPerSecond + rate - 1) / rate;
  samplesLimit_ = std::max(total, samplesWritten_);
  renderSound(showEnd_ns + lag_ns + 1);
}

std::optional<hw::KeyArrival> RenderHost::takeKey(hw::Nanos t_ns) {
  if (auto key = keys_.take(t_ns)) return key;
  if (keyAfterScriptEnds_ && !scriptKeyGiven_ && scriptEnds_ >= *keyAfterScriptEnds_) {
    scriptKeyGiven_ = true;
    return hw::KeyArrival{t_ns};
  }
  return std::nullopt;
}

bool RenderHost::moreKeysPossible() const {
  return keys_.more() || (keyAfterScriptEnds_ && !scriptKeyGiven_);
}

// The show's one carriage return is not part of what a person saw or heard: a render's own
// standard output stays empty.
void RenderHost::standardOutput(std::uint8_t) {}

bool RenderHost::stopRequested() const { return stopWanted_ || RenderSignalGuard::interrupted(); }

RenderSignalGuard::RenderSignalGuard() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

RenderSignalGuard::~RenderSignalGuard() { sigaction(SIGPIPE, &previousPipe_, nullptr); }

}  // namespace intro::render
