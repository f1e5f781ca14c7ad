// When the display goes away under the window (the X server stops, or the connection is killed),
// the display library cannot go on and ends the program. This lets the player say so in its own
// words and with its own exit code first.
#pragma once

#include <functional>

struct SDL_Window;

namespace intro::live {

// From now on, a lost connection of `window`'s display calls `lost`, which must not return (it
// ends the program). Without X11 it does nothing: other displays' libraries report their own.
void whenDisplayLost(SDL_Window* window, std::function<void()> lost);

}  // namespace intro::live
