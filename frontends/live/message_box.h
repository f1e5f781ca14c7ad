// A message box of its own, with no player window: how a refusal reaches a person who opened a
// file from the desktop, where nobody reads standard error.
#pragma once

#include <string>

namespace intro::live {

// Shows `text` under `title` with one OK button and returns when it is closed (OK, Return or
// Escape). False: no box could be shown (no display, or a build without SDL).
bool showMessageBox(const std::string& title, const std::string& text);

}  // namespace intro::live
