// What the live window remembers from one run to the next: the window's size and place, full
// screen, the volume and mute, and the drawing path. One small text file of "key = value"
// lines in the XDG config folder, written whole (a temporary file renamed into place) when the
// window closes. A file that does not read as this player's settings is ignored, with one
// warning, and written anew.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "live/picture_layout.h"
#include "live/volume_control.h"
#include "live/window_view.h"

namespace intro::live {

struct LiveSettings {
  std::optional<PictureRect> window;  // the window's picture area, not in full screen
  bool fullScreen = false;
  SoundLevel sound;
  DrawingPath drawing = DrawingPath::Automatic;
  bool operator==(const LiveSettings&) const = default;
};

// $XDG_CONFIG_HOME/intro/live-window.conf, or ~/.config/intro/live-window.conf; empty when
// neither folder is known.
std::string settingsPath(const std::function<const char*(const char*)>& environment);

std::string formatSettings(const LiveSettings& settings);
// The settings a file holds, or nothing with why it is not this player's settings file.
std::optional<LiveSettings> parseSettings(std::string_view text, std::string& why);

struct SettingsRead {
  LiveSettings settings;  // the defaults where the file is missing or not read
  std::string warning;    // empty, or one line naming the file and why it was ignored
};
SettingsRead readSettings(const std::string& path);
// Writes the file, making its folder where needed. Returns an empty string or what went wrong.
std::string writeSettings(const std::string& path, const LiveSettings& settings);

}  // namespace intro::live
