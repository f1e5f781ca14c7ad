// The live player: plays a show in a window with its sound until a key ends it (or the window is
// closed, or Ctrl+C comes in the terminal).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "contract/loaded_show.h"
#include "contract/outcome.h"
#include "live/live_host.h"
#include "live/live_settings.h"
#include "live/window_view.h"
#include "sound/speaker_synth.h"

namespace intro::live {

// What a watched show description gives when it is saved again (--watch).
struct ShowUpdate {
  bool changed = false;                        // false: nothing was saved since the last question
  std::optional<payload::PayloadImage> image;  // the show built anew; none when it does not build
  std::string title;                           // the window's title from now on
  std::string fault;                           // the line on the picture from now on; empty: none
};

struct LivePlayerOptions {
  WindowOptions window;  // the title is the one before the show is paused or rebuilt
  LiveHostOptions host;  // keystrokes at virtual times, screenshots, the show's standard output
  bool mute = false;     // --mute: no sound device at all
  SoundLevel sound;      // the volume (or muted) to start with; the keys change it
  sound::SpeakerFilter speakerFilter = sound::SpeakerFilter::Cone;
  // A line for the person that does not stop the show (a window made smaller, no sound, a
  // screenshot saved).
  std::function<void(const std::string&)> tell = [](const std::string&) {};
  // Called when the display goes away under the window; it must end the program (a lost
  // display cannot be drawn on again). Empty: the display library ends it.
  std::function<void()> displayLost;
  // Told, as the window closes, how the person left it (to be remembered). Empty: nothing is.
  std::function<void(const LiveSettings&)> remember;
  // Asked while the show runs; a new show restarts the run in the same window. Empty: the show
  // never changes.
  std::function<ShowUpdate()> showUpdate;
  // A fault shown on the picture from the start (a watched show that does not build yet).
  std::string fault;
};

contract::Outcome playLive(const contract::LoadedShow& show, const LivePlayerOptions& options);

}  // namespace intro::live
