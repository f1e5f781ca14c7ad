#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

// The page's side (intro_page.js installs these on the module before the show starts).
EM_JS(void, intro_present_frame, (const std::uint32_t* rgba, int width, int height),
      { Module.introPage.presentFrame(HEAPU8.buffer, rgba, width, height); });
EM_JS(void, intro_play_samples, (const float* samples, int count),
      { Module.introPage.playSamples(HEAPF32.subarray(samples >> 2, (samples >> 2) + count)); });
EM_JS(void, intro_held_refresh, (double n), { Module.introPage.heldRefresh(n); });
EM_JS(void, intro_player_held, (int held), { Module.introPage.playerHeld(!!held); });
EM_JS(void, intro_pause_changed, (int paused), { Module.introPage.pauseChanged(!!paused); });

namespace intro::web {

namespace {
// Samples are handed to the page in pieces of at least this many (about 21 ms at 48 kHz).
constexpr std::size_t kAudioChunk = 1024;
// While a hold lasts, the show looks for its release this often.
constexpr int kHoldPoll_ms = 16;
// While the player is held, it looks for the end of the hold this often.
constexpr int kHeldPoll_ms = 50;
}  // namespace

WebHost::WebHost() { pacer_.anchor(0, emscripten_get_now()); }

void WebHost::refreshEnded(const hw::RefreshView& view) {
  if (shown_.update(view)) drawPending_ = true;

  if (view.n == holdAt_) {
    held_.n = view.n;
    held_.mode = view.mode;
    hw::copyDisplayedBytes(view, held_.display);
    held_.dac.assign(view.dac.begin(), view.dac.end());
    holding_ = true;
  }
}

// Draws the last refresh taken, if it looks different from the one drawn before. Called only
// before the page gets the processor back: a refresh the browser could never show costs nothing.
void WebHost::present() {
  if (!drawPending_) return;
  drawPending_ = false;
  // Canvas pixels are R, G, B, A bytes: one 32-bit word per DAC entry, little-endian.
  media::refreshToIndexed(shown_.view(), indexed_);
  std::array<std::uint32_t, 256> rgba{};
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    const std::uint8_t* c = indexed_.palette.data() + 3 * i;
    rgba[i] = 0xFF000000u | std::uint32_t{c[2]} << 16 | std::uint32_t{c[1]} << 8 | c[0];
  }
  rgba_.resize(indexed_.pixels.size());
  std::transform(indexed_.pixels.begin(), indexed_.pixels.end(), rgba_.begin(),
                 [&](std::uint8_t index) { return rgba[index]; });
  intro_present_frame(rgba_.data(), indexed_.width, indexed_.height);
}

void WebHost::speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) {
  synth_.push({t_ns, on, divisor});
}

void WebHost::flushAudio() {
  if (samples_.empty()) return;
  intro_play_samples(samples_.data(), static_cast<int>(samples_.size()));
  samples_.clear();
}

void WebHost::clockReached(hw::Nanos t_ns) {
  now_ns_ = t_ns;
  synth_.renderUntil(t_ns, samples_);
  if (samples_.size() >= kAudioChunk) flushAudio();

  if (playerHeld_) {
    standStill(t_ns);
    return;
  }

  if (holding_) {
    present();
    flushAudio();
    intro_held_refresh(static_cast<double>(held_.n));
    while (holdAt_ == held_.n && !stop_) emscripten_sleep(kHoldPoll_ms);
    holding_ = false;
    pacer_.anchor(t_ns, emscripten_get_now());
    return;
  }

  const double now_ms = emscripten_get_now();
  const double sleep_ms = pacer_.sleepFor_ms(t_ns, now_ms);
  if (sleep_ms < 0) return;
  present();
  emscripten_sleep(static_cast<unsigned>(sleep_ms));
  pacer_.yielded(emscripten_get_now());
}

// The whole player stands: the picture as it is, the sound faded out where it was (the page's
// worklet keeps what it had queued), the clock still, until the hold ends; then the show goes on
// where it stood, as if no time had passed.
void WebHost::standStill(hw::Nanos t_ns) {
  present();
  flushAudio();
  intro_player_held(1);
  while (playerHeld_ && !stop_) emscripten_sleep(kHeldPoll_ms);
  intro_player_held(0);
  pacer_.anchor(t_ns, emscripten_get_now());
}

void WebHost::pauseChanged(hw::Nanos /*t_ns*/, bool paused) { intro_pause_changed(paused ? 1 : 0); }

std::optional<hw::KeyArrival> WebHost::takeKey(hw::Nanos t_ns) {
  if (keys_.empty() || keys_.front().t_ns > t_ns) return std::nullopt;
  const hw::KeyArrival key = keys_.front();
  keys_.pop_front();
  return key;
}

void WebHost::programExited(hw::Nanos t_ns, int /*code*/) {
  synth_.renderUntil(t_ns, samples_);
  flushAudio();
  present();
}

}  // namespace intro::web
