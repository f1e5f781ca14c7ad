#include "render/render_host.h"

#include <signal.h>

#include <algorithm>
#include <csignal>

namespace intro::render {

RenderHost::RenderHost(hw::ScheduledKeys keys, std::optional<std::uint64_t> keyAfterScriptEnds,
                       ProgressLine* progress)
    : keys_(std::move(keys)), keyAfterScriptEnds_(keyAfterScriptEnds), progress_(progress) {}

void RenderHost::onSamples(sound::SpeakerSynth* synth, SampleConsumer consumer) {
  synth_ = synth;
  sampleConsumer_ = std::move(consumer);
}

void RenderHost::refreshEnded(const hw::RefreshView& view) {
  ++refreshes_;
  refreshConsumer_(view);
}

void RenderHost::speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) {
  // The synthesiser takes no event before what it has rendered; the clock never goes back, so
  // this only guards the order.
  if (synth_) synth_->push({std::max(t_ns, soundDone_ns_), on, divisor});
}

// The synthesiser's sound lags its events by kLatencySamples; those first samples are dropped so
// that every note starts in the file exactly when the speaker switched.
void RenderHost::renderSound(hw::Nanos t_ns) {
  if (!synth_ || t_ns <= soundDone_ns_) return;
  samples_.clear();
  synth_->renderUntil(t_ns, samples_);
  soundDone_ns_ = t_ns;
  std::span<const float> fresh(samples_);
  const std::size_t skip = std::min(latencyToSkip_, fresh.size());
  latencyToSkip_ -= skip;
  fresh = fresh.subspan(skip);
  fresh = fresh.first(
      std::min(fresh.size(), static_cast<std::size_t>(samplesLimit_ - samplesWritten_)));
  samplesWritten_ += static_cast<std::int64_t>(fresh.size());
  if (!fresh.empty()) sampleConsumer_(fresh);
}

void RenderHost::clockReached(hw::Nanos t_ns) {
  renderSound(t_ns);
  if (progress_) progress_->update(t_ns, hw::refreshAt(t_ns));
}

void RenderHost::finishSound(hw::Nanos end_ns) {
  if (!synth_) return;
  const std::int64_t rate = synth_->sampleRate();
  // Exactly the samples that start before end_ns, after the lag has been taken away.
  const std::int64_t total =
      static_cast<std::int64_t>(static_cast<__int128>(end_ns) * rate / hw::kNanosPerSecond);
  const hw::Nanos lag_ns =
      (sound::SpeakerSynth::kLatencySamples * hw::kNanosPerSecond + rate - 1) / rate;
  samplesLimit_ = std::max(total, samplesWritten_);
  renderSound(end_ns + lag_ns + 1);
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

bool RenderHost::stopRequested() const { return stopWanted_ || InterruptGuard::interrupted(); }

InterruptGuard::InterruptGuard() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

InterruptGuard::~InterruptGuard() { sigaction(SIGPIPE, &previousPipe_, nullptr); }

}  // namespace intro::render
