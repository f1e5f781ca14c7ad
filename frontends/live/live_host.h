// The live player's host: paces the virtual clock by real time, shows the newest refresh in the
// window, hands speaker changes to the audio output and keystrokes from the window to the show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;

#include "contract/scheduled_keys.h"
#include "files/interrupts.h"
#include "hw/host.h"
#include "live/audio_output.h"
#include "live/live_clock.h"
#include "live/overlay.h"
#include "live/volume_control.h"
#include "live/window_view.h"
#include "media/refresh_image.h"

namespace intro::live {

struct ScreenshotRequest {
  hw::Nanos t_ns = 0;  // the refresh showing at this virtual time
  std::string path;
};

struct LiveHostOptions {
  std::vector<hw::Nanos> scheduledKeys_ns;     // keystrokes at virtual times, besides the keyboard
  std::vector<hw::Nanos> scheduledPauses_ns;   // presses of the Pause key at virtual times
  std::vector<ScreenshotRequest> screenshots;  // saved from the window as it was drawn
  std::string screenshotFolder = ".";          // where F12 saves
  bool screenshotAtWindowSize = false;         // F12: the window's picture, not the show's own
  std::string title = "intro";                 // the window's title when not paused
  bool replaceFiles = false;                   // --force: screenshots replace existing files
  SoundLevel sound;                            // the volume to start with (keys change it)
  std::string noSoundWhy;  // why there is no sound device (--mute, none found); empty: there is
  std::FILE* standardOutput = nullptr;  // the show's standard output; null: nowhere
  // A line for the person (a screenshot saved, or why not).
  std::function<void(const std::string&)> tell = [](const std::string&) {};
  // A fault that stays on the picture (a watched show that does not build); empty: none.
  std::string fault;
  // --watch: asked a few times a second; restart stops the run so that it can start again, a
  // title replaces the window's and a fault the one on the picture (a show that no longer builds
  // says why there, paused or not).
  struct RestartPoll {
    bool restart = false;
    std::optional<std::string> title;
    std::optional<std::string> fault;
  };
  std::function<RestartPoll()> restartWanted;
};

class LiveHost : public hw::Host {
 public:
  // audio may be null (muted, or no device). A signal (files/interrupts.h) ends the show.
  LiveHost(WindowView& view, AudioOutput* audio, LiveClock& clock, LiveHostOptions options);

  void refreshEnded(const hw::RefreshView& view) override;
  void speakerChanged(hw::Nanos t_ns, bool on, std::uint16_t divisor) override;
  void clockReached(hw::Nanos t_ns) override;
  std::optional<hw::KeyArrival> takeKey(hw::Nanos t_ns) override;
  std::optional<hw::Nanos> nextKeyAt() const override;
  bool moreKeysPossible() const override { return true; }  // a person can always press a key
  void standardOutput(std::uint8_t c) override;
  bool stopRequested() const override { return closed_ || files::interrupted() || restart_; }
  // The run was stopped because restartWanted said so (and not by the person).
  bool restartRequested() const { return restart_ && !closed_ && !files::interrupted(); }
  void pauseChanged(hw::Nanos t_ns, bool paused) override;

  // After the show's end: the refreshes not yet on screen go there at their times.
  void playOut();

  bool wroteCarriageReturn() const { return wroteCarriageReturn_; }
  // What the window says over the picture (drawn at the next present).
  Overlay& overlay() { return overlay_; }
  // The sound level as the person left it.
  SoundLevel soundLevel() const { return volume_.level(); }
  // Screenshots asked for with a time that were not saved (the show ended first, or writing
  // failed).
  std::size_t screenshotsMissing() const { return screenshots_.size() + failedScreenshots_; }

 private:
  // The display state of one refresh, kept until it is shown.
  struct Refresh {
    hw::VideoMode mode = hw::VideoMode::Text;
    bool blank = false;
    std::vector<std::uint8_t> display;  // hw::copyDisplayedBytes: frame, or text then font
    std::vector<std::uint8_t> dac;
    // The same picture on screen (when and for which screenshots do not count). The colours
    // first: a cycling palette changes them at most refreshes, and they are 768 bytes, not 64,000.
    bool operator==(const Refresh& o) const {
      return mode == o.mode && blank == o.blank && dac == o.dac && display == o.display;
    }
    hw::Nanos start_ns = 0;
    std::vector<std::string> captures;  // screenshots asked for of this refresh
  };

  void pumpEvents(hw::Nanos t_ns);
  void handleEvent(const SDL_Event& e, hw::Nanos t_ns);
  void handleKey(const SDL_Event& e, hw::Nanos t_ns);
  void changeVolume(int steps, bool toggleMute);
  void holdPlayer(hw::Nanos t_ns);
  void showTitle();
  void presentDue(std::int64_t now_ns);
  // When the thread should wake for the next present (steady clock), if nothing else comes.
  std::int64_t nextPresentWake(std::int64_t now_ns) const;
  void pollRestart();
  void present();
  void saveScreenshot(const media::RgbImage& shot, const std::string& path);

  WindowView& view_;
  AudioOutput* audio_;
  LiveClock& clock_;
  bool closed_ = false;
  std::function<LiveHostOptions::RestartPoll()> restartWanted_;
  std::int64_t lastRestartPoll_ns_ = 0;  // steady clock
  bool restart_ = false;
  std::string title_;
  bool paused_ = false;      // the show is held by the PC's Pause key
  bool held_ = false;        // the whole player is held (Alt+Pause)
  bool holdWanted_ = false;  // Alt+Pause came in; the hold begins once the events are read

  std::deque<Refresh> pending_;  // handed over, not yet due on screen
  std::vector<Refresh> spare_;   // storage to reuse
  Refresh newest_, shown_;
  bool haveNewest_ = false;
  bool newestIsShown_ = false;  // the newest refresh was shown and is shown_ (newest_: storage)
  bool newestUnshown_ = false;  // newest_ looks different from shown_
  bool mustPresent_ = false;    // the window needs drawing again (resized, uncovered)
  // Presents come at most once a display refresh: a monitor shows no more, and each costs.
  std::int64_t minPresentInterval_ns_ = 0;
  std::int64_t nextPresentAt_ns_ = 0;  // steady clock
  std::int64_t lastEvents_ns_ = 0;     // steady clock: when the window's events were last read
  SourcePicture picture_;
  media::IndexedImage indexedScratch_;

  std::deque<hw::KeyArrival> typed_;
  contract::ScheduledKeys scheduled_;
  std::deque<ScreenshotRequest> screenshots_;  // by time
  std::vector<std::string> captureTo_;         // the next present is saved to these ("": F12)
  std::size_t failedScreenshots_ = 0;
  std::string screenshotFolder_;
  bool screenshotAtWindowSize_ = false;
  bool replaceFiles_ = false;
  std::FILE* standardOutput_ = nullptr;
  std::function<void(const std::string&)> tell_;
  bool wroteCarriageReturn_ = false;
  std::int64_t showLead_ns_;  // how far the show runs ahead of the picture on screen
  Overlay overlay_;
  VolumeControl volume_;
  std::string noSoundWhy_;
};

}  // namespace intro::live
