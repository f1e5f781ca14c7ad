#include "render/render_host.h"

#include <algorithm>
#include <csignal>

namespace intro::render {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
void onInterrupt(int) { gInterrupted = 1; }

}  // namespace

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

void RenderHost::renderSound(hw::Nanos t_ns) {
  if (!synth_ || t_ns <= soundDone_ns_) return;
  samples_.clear();
  synth_->renderUntil(t_ns, samples_);
  soundDone_ns_ = t_ns;
  if (!samples_.empty()) sampleConsumer_(samples_);
}

void RenderHost::clockReached(hw::Nanos t_ns) {
  renderSound(t_ns);
  if (progress_) progress_->update(t_ns, hw::refreshAt(t_ns));
}

void RenderHost::finishSound(hw::Nanos end_ns) { renderSound(end_ns); }

std::optional<hw::KeyArrival> RenderHost::takeKey(hw::Nanos t_ns) {
  if (auto key = keys_.take(t_ns)) return key;
  if (keyAfterScriptEnds_ && !scriptKeyGiven_ && ctx_ &&
      ctx_->scriptEndsMet >= *keyAfterScriptEnds_) {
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
  gInterrupted = 0;
  std::signal(SIGINT, onInterrupt);
  std::signal(SIGTERM, onInterrupt);
  std::signal(SIGPIPE, SIG_IGN);  // a video encoder that quits shows as a failed write
}

InterruptGuard::~InterruptGuard() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGPIPE, SIG_DFL);
}

bool InterruptGuard::interrupted() { return gInterrupted != 0; }

}  // namespace intro::render
