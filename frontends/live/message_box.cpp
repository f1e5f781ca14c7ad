#include "live/message_box.h"

#include <SDL.h>

#include "live/quiet_stderr.h"

namespace intro::live {

namespace {

// SDL's box on X11 draws each line as it is, however wide: a long message is broken into lines
// at spaces so that the box fits a small screen. A word longer than a line (a path) stays whole.
std::string brokenIntoLines(const std::string& text, std::size_t width = 72) {
  std::string lines, line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines += line + '\n';
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  return lines + line;
}

}  // namespace

bool showMessageBox(const std::string& title, const std::string& text) {
  // SDL needs no SDL_Init for a box with no parent window. The libraries under it keep their
  // complaints (no display, a missing font) to themselves: the line is on standard error already.
  QuietStandardError quiet;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(),
                                  brokenIntoLines(text).c_str(), nullptr) == 0;
}

}  // namespace intro::live
