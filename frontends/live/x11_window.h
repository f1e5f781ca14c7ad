// The X11 connection and window behind an SDL window, for what the player does beside SDL on X11:
// watching the connection, hearing that it is lost, asking the window manager for the frame, and
// presenting through shared memory. Include it only where the build links the X11 library
// (INTRO_WATCH_X11) and SDL has its X11 driver.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <optional>

namespace intro::live {

struct X11Window {
  Display* display;
  Window window;
};

// Nothing where the window is not drawn through X11 (another video driver, or no window).
inline std::optional<X11Window> x11WindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return std::nullopt;
  return X11Window{info.info.x11.display, info.info.x11.window};
}

}  // namespace intro::live
