// What the window manager puts round the window (title bar, borders), asked before the window is
// shown so that the window can be sized to fit the desktop with it.
#pragma once

#include <optional>

#include "live/window_placement.h"

struct SDL_Window;

namespace intro::live {

// The frame the window manager will put round `window` (created hidden): none where no window
// manager runs; nothing where the manager does not say within a short while, or the display is
// not X11 (then kGuessedFrame is a fair guess). Once known, SDL knows it too, so that placing
// the window places its picture area.
std::optional<FrameExtents> askFrameExtents(SDL_Window* window);

// Where the window's picture area stands on the desktop, asked of the display server (SDL's own
// answer, under some window managers, is where the frame stands); nothing where it cannot be
// asked.
std::optional<PictureRect> pictureAreaOnDesktop(SDL_Window* window);

}  // namespace intro::live
