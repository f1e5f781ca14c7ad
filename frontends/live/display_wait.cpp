#include "live/display_wait.h"

#include <SDL.h>
#include <poll.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "live/live_clock.h"

// INTRO_WATCH_X11: the build links the X11 library.
#if defined(SDL_VIDEO_DRIVER_X11) && defined(INTRO_WATCH_X11)
#define WATCH_X11 1
#include "live/x11_window.h"
#else
#define WATCH_X11 0
#endif

namespace intro::live {

DisplayWait::DisplayWait(SDL_Window* window) {
#if WATCH_X11
  if (const auto x = x11WindowOf(window)) {
    display_ = x->display;
    fd_ = XConnectionNumber(x->display);
  }
#else
  (void)window;
#endif
}

DisplayWait::~DisplayWait() = default;

void DisplayWait::sleepUntil(std::int64_t until_ns) {
  const std::int64_t wait_ns = until_ns - LiveClock::steadyNow_ns();
  if (wait_ns <= 0) return;
  if (fd_ < 0 || eventsMayWait()) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(wait_ns));
    return;
  }
  pollfd watched{fd_, POLLIN, 0};
  const timespec timeout{static_cast<std::time_t>(wait_ns / 1'000'000'000),
                         static_cast<long>(wait_ns % 1'000'000'000)};
  ppoll(&watched, 1, &timeout, nullptr);
}

bool DisplayWait::eventsMayWait() {
#if WATCH_X11
  if (fd_ < 0) return true;
  // Events the library has already read (with the reply to a request) wait in its queue, with
  // nothing left on the connection.
  if (XEventsQueued(static_cast<Display*>(display_), QueuedAlready) > 0) return true;
  pollfd watched{fd_, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
#else
  return true;
#endif
}

}  // namespace intro::live
