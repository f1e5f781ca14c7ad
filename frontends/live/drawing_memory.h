// The drawing path the player found for a display, remembered in the user's cache folder
// ($XDG_CACHE_HOME/intro/drawing, else ~/.cache/intro/drawing), so that a window opens without
// waiting for the check. One line for each display: its key, a tab, "gpu" or "cpu".
#pragma once

#include <optional>
#include <string>

namespace intro::live {

// The file, or an empty string when neither XDG_CACHE_HOME nor HOME names a folder.
std::string drawingMemoryFile();

// The display a window would open on, as SDL picks it: SDL_VIDEODRIVER, WAYLAND_DISPLAY, DISPLAY.
std::string displayKey();

// Whether the graphics processor draws for key, as last found; nothing when not known (no file,
// no line for key, or a line that is not one of this file's).
std::optional<bool> rememberedGraphicsProcessor(const std::string& file, const std::string& key);

// Writes the answer for key, keeping the other displays' lines (a new file replaces the old one
// whole). Returns false when it could not be written.
bool rememberGraphicsProcessor(const std::string& file, const std::string& key, bool available);

}  // namespace intro::live
