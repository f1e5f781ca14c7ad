// The web page's front end: the host that the virtual PC of one run talks to. It paces the
// virtual clock against the page's clock (sleeping through Asyncify, so the browser keeps
// running between refreshes), hands each refresh that looks different to the page's canvas,
// synthesises the speaker for the page's audio worklet and feeds the page's key presses to the
// keyboard queue.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "hw/host.h"
#include "media/refresh_image.h"
#include "sound/speaker_synth.h"
#include "web/pacer.h"
#include "web/shown_picture.h"

namespace intro::web {

// Sample rate of the page's audio: the page asks its AudioContext for this rate.
inline constexpr int kAudioRate_hz = 48000;

// What the monitor showed at one refresh, kept for the page's self-check: the raw display state
// (frame buffer, or text screen then font plane) and the DAC.
struct HeldRefresh {
  std::int64_t n = -1;
  hw::VideoMode mode = hw::VideoMode::Text;
  std::vector<std::uint8_t> display;
  std::vector<std::uint8_t> dac;
};

class WebHost : public hw::Host {
 public:
  WebHost();

  void refreshEnded(const hw::RefreshView& view) override;
  void speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) override;
  void clockReached(hw::Nanos t_ns) override;
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override;
  std::optional<hw::Nanos> nextKeyAt() const override {
    if (keys_.empty()) return std::nullopt;
    return keys_.front().t_ns;
  }
  bool moreKeysPossible() const override { return true; }
  void programExited(hw::Nanos t_ns, int code) override;
  bool stopRequested() const override { return stop_; }
  void pauseChanged(hw::Nanos t_ns, bool paused) override;

  // A keystroke from the page, arriving at the virtual time the show has reached; none arrives
  // while the player is held.
  void pressKey(std::uint16_t code) {
    if (!playerHeld_) keys_.push_back({now_ns_, code});
  }
  // The PC's Pause key: the show stands where it is, the tune goes on, until the next key.
  void pressPause() {
    if (!playerHeld_) keys_.push_back({now_ns_, 0, true});
  }
  // Holds the whole player (clock, picture and sound) from the next retrace pulse on, until
  // holdPlayer(false): Alt+Pause, as in the window.
  void holdPlayer(bool held) { playerHeld_ = held; }
  void requestStop() { stop_ = true; }
  // Stops the show at refresh n (shown on the canvas) until release().
  void holdAtRefresh(std::int64_t n) { holdAt_ = n; }
  void release() { holdAt_ = -1; }
  const HeldRefresh& held() const { return held_; }

 private:
  void flushAudio();
  void present();
  void standStill(hw::Nanos t_ns);

  Pacer pacer_;
  hw::Nanos now_ns_ = 0;
  bool stop_ = false;
  bool playerHeld_ = false;
  std::deque<hw::KeyArrival> keys_;
  std::int64_t holdAt_ = -1;
  bool holding_ = false;
  HeldRefresh held_;
  ShownPicture shown_;
  bool drawPending_ = false;
  media::IndexedImage indexed_;
  std::vector<std::uint32_t> rgba_;  // the canvas's pixels
  sound::SpeakerSynth synth_{kAudioRate_hz};
  std::vector<float> samples_;
};

}  // namespace intro::web
