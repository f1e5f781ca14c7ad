#include "live/display_lost.h"

#include <SDL.h>

#include <cstdlib>
#include <utility>

// INTRO_WATCH_X11: the build links the X11 library.
#if defined(SDL_VIDEO_DRIVER_X11) && defined(INTRO_WATCH_X11)
#define LOST_X11 1
#include "live/x11_window.h"
#else
#define LOST_X11 0
#endif

namespace intro::live {

namespace {

std::function<void()>& lostHandler() {
  static std::function<void()> handler;
  return handler;
}

#if LOST_X11
// Xlib ends the program when this returns; the handler ends it first, its own way.
extern "C" int onLostConnection(Display*) {
  if (lostHandler()) lostHandler()();
  std::_Exit(1);
}
#endif

}  // namespace

void whenDisplayLost(SDL_Window* window, std::function<void()> lost) {
#if LOST_X11
  if (!x11WindowOf(window)) return;
  lostHandler() = std::move(lost);
  XSetIOErrorHandler(onLostConnection);
#else
  (void)window;
  (void)lost;
#endif
}

}  // namespace intro::live
