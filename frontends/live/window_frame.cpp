#include "live/window_frame.h"

#include <SDL.h>

#include <chrono>
#include <thread>

// INTRO_WATCH_X11: the build links the X11 library.
#if defined(SDL_VIDEO_DRIVER_X11) && defined(INTRO_WATCH_X11)
#define ASK_X11 1
#include <X11/Xatom.h>

#include "live/x11_window.h"
#else
#define ASK_X11 0
#endif

namespace intro::live {

namespace {

// A window manager answers within milliseconds; this is how long one that does not is given.
constexpr auto kAnswerTimeLimit = std::chrono::milliseconds(150);

#if ASK_X11
// The CARDINAL values of a window's property, if it has at least `count`.
bool cardinals(Display* d, Window w, Atom property, long* out, long count) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(d, w, property, 0, count, False, XA_CARDINAL, &type, &format,
                                       &items, &after, &data) == Success &&
                    type == XA_CARDINAL && format == 32 &&
                    items >= static_cast<unsigned long>(count);
  if (read)
    for (long i = 0; i < count; ++i) out[i] = reinterpret_cast<long*>(data)[i];
  if (data) XFree(data);
  return read;
}

// An EWMH window manager names its check window on the root window (and the check window names
// itself) in _NET_SUPPORTING_WM_CHECK, as extended window manager hints define it.
bool windowManagerRuns(Display* d, Window root) {
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool named = XGetWindowProperty(d, root, check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &items, &after, &data) == Success &&
                     type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return named;
}
#endif

}  // namespace

std::optional<FrameExtents> askFrameExtents(SDL_Window* window) {
#if ASK_X11
  const auto x = x11WindowOf(window);
  if (!x) return std::nullopt;
  Display* d = x->display;
  const Window w = x->window;
  const Window root = DefaultRootWindow(d);
  if (!windowManagerRuns(d, root)) return FrameExtents{};
  const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
  // _NET_REQUEST_FRAME_EXTENTS: the manager sets _NET_FRAME_EXTENTS on a window not yet mapped.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = w;
  request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XFlush(d);
  const auto giveUp = std::chrono::steady_clock::now() + kAnswerTimeLimit;
  long v[4] = {};
  while (!cardinals(d, w, extents, v, 4)) {
    if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  SDL_PumpEvents();  // SDL reads the same property when it hears of it, for placing the window
  return FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                      static_cast<int>(v[3])};
#else
  (void)window;
  return std::nullopt;
#endif
}

std::optional<PictureRect> pictureAreaOnDesktop(SDL_Window* window) {
#if ASK_X11
  const auto xw = x11WindowOf(window);
  if (!xw) return std::nullopt;
  Display* d = xw->display;
  int x = 0, y = 0;
  Window child = None;
  if (!XTranslateCoordinates(d, xw->window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
    return std::nullopt;
  PictureRect r{x, y, 0, 0};
  SDL_GetWindowSize(window, &r.width, &r.height);
  return r;
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace intro::live
