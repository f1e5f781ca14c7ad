// Waiting for the display: the live player's thread sleeps until a time or until the display
// server sends something, whichever comes first, and reads the window's events only when some
// may have come. Reading them costs a round of calls into the display library each time (about
// 0.1 % of a core when it is done at every wakeup of a 60 Hz present), and almost always finds
// none.
//
// Only an X11 display's connection can be watched; elsewhere sleeping is plain and events are
// always worth reading.
#pragma once

#include <cstdint>

struct SDL_Window;

namespace intro::live {

class DisplayWait {
 public:
  explicit DisplayWait(SDL_Window* window);
  ~DisplayWait();
  DisplayWait(const DisplayWait&) = delete;
  DisplayWait& operator=(const DisplayWait&) = delete;

  // Sleeps until the steady clock reaches until_ns, or less when the display sends something.
  void sleepUntil(std::int64_t until_ns);
  // The display may have sent events that are not read yet (always so when its connection is
  // not watched).
  bool eventsMayWait();

 private:
  void* display_ = nullptr;  // the X11 Display
  int fd_ = -1;              // its connection
};

}  // namespace intro::live
